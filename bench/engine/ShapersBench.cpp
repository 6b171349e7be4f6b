// The transient shaper, gate, de-esser, limiter, three-band and filter engines alone: ns per
// stereo frame at 48 kHz on a program-like signal, with the parameters a host would send
// (each product's defaults). ID 0, the pass-through, shows what the common frame costs alone.

#include "engines/dynamics/DynamicsEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <vector>

static void ShaperAndFilterProduct (benchmark::State& state)
{
    const int id = (int) state.range (0);
    constexpr int frames = 48000;
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::DynamicsEngine engine (id);
    engine.prepare (48000.0);
    std::vector<float> params ((size_t) vendrelsuite::maxParameters, 0.0f);
    for (int i = 0; i < engine.descriptor.parameterCount; ++i)
        params[(size_t) i] = engine.descriptor.parameters[i].defaultValue;

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            engine.process (&l, &r, params.data());
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    state.SetLabel (engine.descriptor.name);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (ShaperAndFilterProduct)->Arg (0)->Arg (6)->Arg (7)->Arg (8)->Arg (9)->Arg (10)->Arg (19)->Arg (20)->Unit (benchmark::kMillisecond);

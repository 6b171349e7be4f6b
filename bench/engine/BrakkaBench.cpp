// The parallel-crush engine alone: ns per stereo frame at 48 kHz on a program-like signal,
// with the parameters a host would send (default settings).

#include "engines/dynamics/DynamicsEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

static void BrakkaEngine (benchmark::State& state)
{
    constexpr int frames = 48000;
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::DynamicsEngine engine (5);
    engine.prepare (48000.0);
    const float params[6] = { 60.0f, 3.0f, 250.0f, 50.0f, 8000.0f, 0.0f };

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            engine.process (&l, &r, params);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BrakkaEngine)->Unit (benchmark::kMillisecond);


// Every modelled product of the colour family, engine alone: ns per stereo frame at 48 kHz on a
// program-like signal, in host-sized blocks of 512 frames, at the product's default settings.
// The argument is the catalog ID; ID 50 has no model yet and measures the shared frame (sanitising,
// clock, pass-through). UmbrinFullResponse runs the cabinet with a 2048-tap loaded response.

#include "engines/colour/ColourEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void runColour (benchmark::State& state, vendrelsuite::ColourEngine& engine)
{
    constexpr int frames = 48000;
    constexpr int block = 512;
    const vendrelbench::ProgramSignal signal (frames);
    engine.prepare (48000.0);

    float params[vendrelsuite::maxParameters] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += block)
        {
            const int end = start + block < frames ? start + block : frames;
            for (int i = start; i < end; ++i)
            {
                float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
                engine.process (&l, &r, params);
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
        }
    }
    state.SetLabel (engine.descriptor.name);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

static void ColourProduct (benchmark::State& state)
{
    vendrelsuite::ColourEngine engine ((int) state.range (0));
    runColour (state, engine);
}
BENCHMARK (ColourProduct)->Arg (50)->DenseRange (21, 30)->Arg (49)->Arg (52)->Arg (53)->Arg (54)->Unit (benchmark::kMillisecond);

static void UmbrinFullResponse (benchmark::State& state)
{
    vendrelsuite::ColourEngine engine (53);
    std::vector<float> response (2048);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = (float) (std::exp (-0.003 * (double) i) * std::sin (0.37 * (double) i));
    engine.loadImpulseResponse (response);
    runColour (state, engine);
}
BENCHMARK (UmbrinFullResponse)->Unit (benchmark::kMillisecond);

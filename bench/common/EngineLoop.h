#pragma once
// The measured loop every engine benchmark shares: one second of the program-like signal at
// 48 kHz, fed frame by frame in host-sized blocks of 512, every parameter at its default. The
// counter ns_per_frame is the cost of one stereo frame; the label names the product.

#include "ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace vendrelbench
{

// The same loop over any 48 kHz stereo signal with left and right sample vectors. With
// `wholeBlocks` each block goes to the engine's processBlock in one call (the path the processor
// takes once the parameters have settled) instead of frame by frame.
template <bool wholeBlocks = false, typename Engine, typename Signal>
void runEngineLoop (benchmark::State& state, Engine& engine, const Signal& signal)
{
    const int frames = (int) signal.left.size();
    constexpr int block = 512;
    engine.prepare (48000.0);

    float params[32] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += block)
        {
            const int end = start + block < frames ? start + block : frames;
            if constexpr (wholeBlocks)
            {
                float l[block], r[block];
                std::copy (signal.left.begin() + start, signal.left.begin() + end, l);
                std::copy (signal.right.begin() + start, signal.right.begin() + end, r);
                engine.processBlock (l, r, end - start, params);
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
            else
            {
                for (int i = start; i < end; ++i)
                {
                    float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
                    engine.process (&l, &r, params);
                    benchmark::DoNotOptimize (l);
                    benchmark::DoNotOptimize (r);
                }
            }
        }
    }
    state.SetLabel (engine.descriptor.name);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <bool wholeBlocks = false, typename Engine>
void runEngineLoop (benchmark::State& state, Engine& engine)
{
    runEngineLoop<wholeBlocks> (state, engine, ProgramSignal (48000));
}

} // namespace vendrelbench

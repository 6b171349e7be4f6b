#pragma once
// The measured loop every engine benchmark shares: one second of the program-like signal at
// 48 kHz, fed frame by frame in host-sized blocks of 512, every parameter at its default. The
// counter ns_per_frame is the cost of one stereo frame; the label names the product.

#include "ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace vendrelbench
{

// One pass of a 48 kHz stereo signal through the engine in host-sized blocks of 512. With
// `wholeBlocks` each block goes to the engine's processBlock in one call (the path the processor
// takes once the parameters have settled) instead of frame by frame.
template <bool wholeBlocks, typename Engine, typename Samples>
void feedBlocks (Engine& engine, const Samples& left, const Samples& right, const float* params)
{
    const int frames = (int) left.size();
    constexpr int block = 512;
    for (int start = 0; start < frames; start += block)
    {
        const int end = start + block < frames ? start + block : frames;
        if constexpr (wholeBlocks)
        {
            float l[block], r[block];
            std::copy (left.begin() + start, left.begin() + end, l);
            std::copy (right.begin() + start, right.begin() + end, r);
            engine.processBlock (l, r, end - start, params);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
        else
        {
            for (int i = start; i < end; ++i)
            {
                float l = left[(size_t) i], r = right[(size_t) i];
                engine.process (&l, &r, params);
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
        }
    }
}

// The measured loop over any 48 kHz stereo signal with left and right sample vectors, every
// parameter at its default. `before` runs once after preparation, untimed, with the parameters
// (a warm-up: what the engine has heard before the timed signal).
template <bool wholeBlocks = false, typename Engine, typename Signal, typename Before>
void runEngineLoop (benchmark::State& state, Engine& engine, const Signal& signal, Before before)
{
    engine.prepare (48000.0);

    float params[32] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;
    before (params);

    for (auto _ : state)
        feedBlocks<wholeBlocks> (engine, signal.left, signal.right, params);
    state.SetLabel (engine.descriptor.name);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) signal.left.size() * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <bool wholeBlocks = false, typename Engine, typename Signal>
void runEngineLoop (benchmark::State& state, Engine& engine, const Signal& signal)
{
    runEngineLoop<wholeBlocks> (state, engine, signal, [] (const float*) {});
}

template <bool wholeBlocks = false, typename Engine>
void runEngineLoop (benchmark::State& state, Engine& engine)
{
    runEngineLoop<wholeBlocks> (state, engine, ProgramSignal (48000));
}

} // namespace vendrelbench

// Every product of the dynamics family (catalog IDs 2 to 20), engine alone: ns per stereo frame at
// 48 kHz on a program-like signal, in host-sized blocks of 512 frames, at the product's default
// settings. The argument is the catalog ID; the label names the product. ID 0 has no model and
// passes audio through: it measures the frame every model shares (intake, dispatch, output stage).
// DynamicsProduct calls process per frame; DynamicsProductBlock hands each block to processBlock
// (the path the processor takes once the parameters have settled).

#include "engines/dynamics/DynamicsEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

template <bool wholeBlocks>
static void runProduct (benchmark::State& state)
{
    constexpr int frames = 48000;
    constexpr int block = 512;
    const int id = (int) state.range (0);
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::DynamicsEngine engine (id);
    engine.prepare (48000.0);

    float params[vendrelsuite::maxParameters] {};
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
static void DynamicsProduct (benchmark::State& state) { runProduct<false> (state); }
static void DynamicsProductBlock (benchmark::State& state) { runProduct<true> (state); }
BENCHMARK (DynamicsProduct)->Arg (0)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);
BENCHMARK (DynamicsProductBlock)->Arg (0)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);

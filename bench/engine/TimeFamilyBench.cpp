// Every product of the time family (catalog IDs 31 to 48), engine alone: ns per stereo frame at
// 48 kHz on a program-like signal, in host-sized blocks of 512 frames, at the product's default
// settings. TimeProduct runs the signal; TimeTail runs digital silence after one second of the
// signal (the reverbs' and echoes' decaying tails, the cost a host pays after the music stops).
// The plain ones call process per frame; the Block ones hand each block to processBlock (the
// path the processor takes once the parameters have settled).

#include "engines/time/TimeEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

template <bool wholeBlocks>
void runTimeProduct (benchmark::State& state, bool tail)
{
    constexpr int frames = 48000;
    constexpr int block = 512;
    const int id = (int) state.range (0);
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::TimeEngine engine (id);
    engine.prepare (48000.0);

    float params[vendrelsuite::maxParameters] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;

    if (tail)
        for (int i = 0; i < frames; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            engine.process (&l, &r, params);
        }

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += block)
        {
            const int end = start + block < frames ? start + block : frames;
            if constexpr (wholeBlocks)
            {
                float l[block] {}, r[block] {};
                if (! tail)
                {
                    std::copy (signal.left.begin() + start, signal.left.begin() + end, l);
                    std::copy (signal.right.begin() + start, signal.right.begin() + end, r);
                }
                engine.processBlock (l, r, end - start, params);
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
            else
            {
                for (int i = start; i < end; ++i)
                {
                    float l = tail ? 0.0f : signal.left[(size_t) i], r = tail ? 0.0f : signal.right[(size_t) i];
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

void TimeProduct (benchmark::State& state) { runTimeProduct<false> (state, false); }
void TimeTail (benchmark::State& state) { runTimeProduct<false> (state, true); }
void TimeProductBlock (benchmark::State& state) { runTimeProduct<true> (state, false); }
void TimeTailBlock (benchmark::State& state) { runTimeProduct<true> (state, true); }

} // namespace

BENCHMARK (TimeProduct)->DenseRange (31, 48)->Unit (benchmark::kMillisecond);
BENCHMARK (TimeTail)->DenseRange (31, 48)->Unit (benchmark::kMillisecond);
BENCHMARK (TimeProductBlock)->DenseRange (31, 48)->Unit (benchmark::kMillisecond);
BENCHMARK (TimeTailBlock)->DenseRange (31, 48)->Unit (benchmark::kMillisecond);

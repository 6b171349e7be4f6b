// The whole processBlock of the Brakka processor at 48 kHz: smoothing, dry ring, the engine's
// runs, bypass crossfade, guard, meters. BrakkaProcessBlock: block 512 on programme material;
// BrakkaProcessBlockAt/<block>/<silent>: another block size, or digital silence from the start.

#include "shell/Processor.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

static void runBrakka (benchmark::State& state, int block, bool silent)
{
    const int blocks = 48128 / block; // about one second at 48 kHz
    vendrelbench::ProgramSignal signal (block * blocks);
    if (silent)
    {
        std::fill (signal.left.begin(), signal.left.end(), 0.0f);
        std::fill (signal.right.begin(), signal.right.end(), 0.0f);
    }
    vendrel::Processor processor (5);
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.copyFrom (0, 0, signal.left.data() + b * block, block);
            buffer.copyFrom (1, 0, signal.right.data() + b * block, block);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) block * blocks * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
static void BrakkaProcessBlock (benchmark::State& state) { runBrakka (state, 512, false); }
static void BrakkaProcessBlockAt (benchmark::State& state) { runBrakka (state, (int) state.range (0), state.range (1) != 0); }
BENCHMARK (BrakkaProcessBlock)->Unit (benchmark::kMillisecond);
BENCHMARK (BrakkaProcessBlockAt)->Args ({ 512, 1 })->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 16, 0 })->Args ({ 16, 1 })->Unit (benchmark::kMillisecond);

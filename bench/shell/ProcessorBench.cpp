// The whole processBlock of the Brakka processor at 48 kHz, block 512: smoothing, dry ring,
// one virtual engine call per frame, bypass crossfade, guard, meters.

#include "shell/Processor.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

static void BrakkaProcessBlock (benchmark::State& state)
{
    constexpr int block = 512;
    constexpr int blocks = 94; // about one second at 48 kHz
    const vendrelbench::ProgramSignal signal (block * blocks);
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
BENCHMARK (BrakkaProcessBlock)->Unit (benchmark::kMillisecond);

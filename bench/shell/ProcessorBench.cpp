// The whole processBlock of the Brakka processor at 48 kHz: smoothing, dry ring, the engine's
// runs, bypass crossfade, guard, meters. BrakkaProcessBlock: block 512 on programme material;
// BrakkaProcessBlockAt/<block>/<silent>: another block size, or digital silence from the start.
// ShellFloor/<latency>: the same routine around an engine that leaves the frames as they are, on
// digital silence in blocks of 512: what the shell itself costs a product whose engine is idle
// (latency 0: a one-frame dry ring; 240: a lookahead's ring, as the limiter keeps).
// HaskeldProcessBlockSilent: the limiter's whole processBlock on digital silence.
// ProductProcessBlockAt/<id>/<block>/<silent>: any product's whole processBlock at defaults; the
// fixed cost per block is (ns_per_frame at 64 - at 512) x 64 x 512 / 448.
// ShellFloorAt/<latency>/<block>: ShellFloor at another block size.

#include "shell/Processor.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Leaves every frame as it is: the block routine's own work is all that is measured.
class IdleEngine final : public vendrel::Engine
{
public:
    explicit IdleEngine (int latencyToReport) : latency (latencyToReport) {}
    void prepare (double) override {}
    void process (float*, float*, const float*) override {}
    void processBlock (float*, float*, int, const float*) override {}
    float meterValue (int) override { return 0.0f; }
    int latencySamples() override { return latency; }
    float gainReduction() override { return 0.0f; }
    void noteOn (int, float) override {}
    void noteOff (int) override {}
    void allNotesOff() override {}
    void pitchBend (float) override {}
    void loadImpulseResponse (const std::vector<float>&) override {}

private:
    const int latency;
};
} // namespace

static void runProcessor (benchmark::State& state, vendrel::Processor& processor, int block, bool silent)
{
    const int blocks = 48128 / block; // about one second at 48 kHz
    vendrelbench::ProgramSignal signal (block * blocks);
    if (silent)
    {
        std::fill (signal.left.begin(), signal.left.end(), 0.0f);
        std::fill (signal.right.begin(), signal.right.end(), 0.0f);
    }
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
static void runBrakka (benchmark::State& state, int block, bool silent)
{
    vendrel::Processor processor (5);
    runProcessor (state, processor, block, silent);
}
static void BrakkaProcessBlock (benchmark::State& state) { runBrakka (state, 512, false); }
static void BrakkaProcessBlockAt (benchmark::State& state) { runBrakka (state, (int) state.range (0), state.range (1) != 0); }
static void ShellFloor (benchmark::State& state)
{
    vendrel::Processor processor (5, std::make_unique<IdleEngine> ((int) state.range (0)));
    runProcessor (state, processor, 512, true);
}
static void HaskeldProcessBlockSilent (benchmark::State& state)
{
    vendrel::Processor processor (9);
    runProcessor (state, processor, 512, true);
}
static void ProductProcessBlockAt (benchmark::State& state)
{
    vendrel::Processor processor ((int) state.range (0));
    runProcessor (state, processor, (int) state.range (1), state.range (2) != 0);
}
static void ShellFloorAt (benchmark::State& state)
{
    vendrel::Processor processor (5, std::make_unique<IdleEngine> ((int) state.range (0)));
    runProcessor (state, processor, (int) state.range (1), true);
}
BENCHMARK (ShellFloor)->Arg (0)->Arg (240)->Unit (benchmark::kMicrosecond);
BENCHMARK (HaskeldProcessBlockSilent)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProductProcessBlockAt)->ArgsProduct ({ { 9, 15 }, { 64, 512 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (ShellFloorAt)->ArgsProduct ({ { 0, 480 }, { 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (BrakkaProcessBlock)->Unit (benchmark::kMillisecond);
BENCHMARK (BrakkaProcessBlockAt)->Args ({ 512, 1 })->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 16, 0 })->Args ({ 16, 1 })->Unit (benchmark::kMillisecond);

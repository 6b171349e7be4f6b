// Every product of the dynamics family (catalog IDs 2 to 20), engine alone: ns per stereo frame at
// 48 kHz on a program-like signal, in host-sized blocks of 512 frames, at the product's default
// settings. The argument is the catalog ID; the label names the product. ID 0 has no model and
// passes audio through: it measures the frame every model shares (intake, dispatch, output stage).
// DynamicsProduct calls process per frame; DynamicsProductBlock hands each block to processBlock
// (the path the processor takes once the parameters have settled). DynamicsProductBlockBaseline
// is the block path with the exact lanes held to their SSE2 baseline, the path of a processor
// without AVX2.

#include "engines/FastMathLanes.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "../common/EngineLoop.h"

#include <vector>

template <bool wholeBlocks>
static void runProduct (benchmark::State& state)
{
    vendrelsuite::DynamicsEngine engine ((int) state.range (0));
    vendrelbench::runEngineLoop<wholeBlocks> (state, engine);
}
static void DynamicsProduct (benchmark::State& state) { runProduct<false> (state); }
static void DynamicsProductBlock (benchmark::State& state) { runProduct<true> (state); }
static void DynamicsProductBlockBaseline (benchmark::State& state)
{
    const auto previous = vendrelsuite::fp::lanes::usePath (vendrelsuite::fp::lanes::Path::baseline);
    runProduct<true> (state);
    vendrelsuite::fp::lanes::usePath (previous);
}
BENCHMARK (DynamicsProduct)->Arg (0)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);
BENCHMARK (DynamicsProductBlock)->Arg (0)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);
BENCHMARK (DynamicsProductBlockBaseline)->DenseRange (2, 7)->Arg (17)->Arg (20)->Unit (benchmark::kMillisecond);

// Digital silence once the tail has rung out: one second of the signal, then ten seconds of
// silence (delays emptied, followers released or stalled), then one second of silence timed per
// iteration. DynamicsSilence calls process per frame; DynamicsSilenceBlock hands each block to
// processBlock, where a kernel may find its state fixed and skip the work.
template <bool wholeBlocks>
static void runSilence (benchmark::State& state)
{
    vendrelsuite::DynamicsEngine engine ((int) state.range (0));
    const vendrelbench::ProgramSignal signal (48000);
    struct Silence
    {
        std::vector<float> left = std::vector<float> (48000, 0.0f), right = left;
    } silence;
    vendrelbench::runEngineLoop<wholeBlocks> (state, engine, silence, [&] (const float* params) {
        vendrelbench::feedBlocks<wholeBlocks> (engine, signal.left, signal.right, params);
        for (int second = 0; second < 10; ++second)
            vendrelbench::feedBlocks<wholeBlocks> (engine, silence.left, silence.right, params);
    });
}
static void DynamicsSilence (benchmark::State& state) { runSilence<false> (state); }
static void DynamicsSilenceBlock (benchmark::State& state) { runSilence<true> (state); }
BENCHMARK (DynamicsSilence)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);
BENCHMARK (DynamicsSilenceBlock)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);

// Digital silence while the tail rings out: each iteration prepares the engine and plays one
// second of the signal and then range(1) seconds of silence (untimed), then times the next
// second of silence, where followers are still falling and a kernel may know its output to be
// silent before its state is at rest.
template <bool wholeBlocks>
static void runTail (benchmark::State& state)
{
    vendrelsuite::DynamicsEngine engine ((int) state.range (0));
    const vendrelbench::ProgramSignal signal (48000);
    const std::vector<float> silence (48000, 0.0f);
    float params[32] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.prepare (48000.0);
        vendrelbench::feedBlocks<wholeBlocks> (engine, signal.left, signal.right, params);
        for (int second = 0; second < state.range (1); ++second)
            vendrelbench::feedBlocks<wholeBlocks> (engine, silence, silence, params);
        state.ResumeTiming();
        vendrelbench::feedBlocks<wholeBlocks> (engine, silence, silence, params);
    }
    state.SetLabel (engine.descriptor.name);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) silence.size() * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
static void DynamicsTail (benchmark::State& state) { runTail<false> (state); }
static void DynamicsTailBlock (benchmark::State& state) { runTail<true> (state); }
BENCHMARK (DynamicsTail)->ArgsProduct ({ { 4, 20 }, { 0, 2 } })->Unit (benchmark::kMillisecond);
BENCHMARK (DynamicsTailBlock)->ArgsProduct ({ { 4, 20 }, { 0, 2 } })->Unit (benchmark::kMillisecond);

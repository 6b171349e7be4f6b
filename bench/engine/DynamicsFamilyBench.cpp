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
BENCHMARK (DynamicsProductBlockBaseline)->DenseRange (2, 5)->Unit (benchmark::kMillisecond);

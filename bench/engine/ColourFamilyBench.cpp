// Every modelled product of the colour family, engine alone: ns per stereo frame at 48 kHz on a
// program-like signal, in host-sized blocks of 512 frames, at the product's default settings.
// The argument is the catalog ID (the pitch products 50 and 51 also run on a sung tone in
// ColourPitchBench). UmbrinFullResponse runs the cabinet with a 2048-tap loaded response.
// The Frames variants feed the same blocks frame by frame through process (the path while a
// parameter moves); the others hand each block to processBlock in one call (settled parameters).

#include "engines/colour/ColourEngine.h"
#include "../common/EngineLoop.h"

#include <cmath>
#include <vector>

template <bool wholeBlocks>
static void ColourProduct (benchmark::State& state)
{
    vendrelsuite::ColourEngine engine ((int) state.range (0));
    vendrelbench::runEngineLoop<wholeBlocks> (state, engine);
}
BENCHMARK_TEMPLATE (ColourProduct, true)->Name ("ColourProduct")->DenseRange (21, 30)->DenseRange (49, 52)->Arg (53)->Arg (54)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (ColourProduct, false)->Name ("ColourProductFrames")->DenseRange (21, 30)->DenseRange (49, 52)->Arg (53)->Arg (54)->Unit (benchmark::kMillisecond);

template <bool wholeBlocks>
static void UmbrinFullResponse (benchmark::State& state)
{
    vendrelsuite::ColourEngine engine (53);
    std::vector<float> response (2048);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = (float) (std::exp (-0.003 * (double) i) * std::sin (0.37 * (double) i));
    engine.loadImpulseResponse (response);
    vendrelbench::runEngineLoop<wholeBlocks> (state, engine);
}
BENCHMARK_TEMPLATE (UmbrinFullResponse, true)->Name ("UmbrinFullResponse")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (UmbrinFullResponse, false)->Name ("UmbrinFullResponseFrames")->Unit (benchmark::kMillisecond);

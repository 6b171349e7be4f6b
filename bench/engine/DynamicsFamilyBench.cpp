// Every product of the dynamics family (catalog IDs 2 to 20), engine alone: ns per stereo frame at
// 48 kHz on a program-like signal, in host-sized blocks of 512 frames, at the product's default
// settings. The argument is the catalog ID; the label names the product. ID 0 has no model and
// passes audio through: it measures the frame every model shares (intake, dispatch, output stage).

#include "engines/dynamics/DynamicsEngine.h"
#include "../common/EngineLoop.h"

static void DynamicsProduct (benchmark::State& state)
{
    vendrelsuite::DynamicsEngine engine ((int) state.range (0));
    vendrelbench::runEngineLoop (state, engine);
}
BENCHMARK (DynamicsProduct)->Arg (0)->DenseRange (2, 20)->Unit (benchmark::kMillisecond);

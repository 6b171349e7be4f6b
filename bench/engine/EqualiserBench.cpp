// The static equalisers' run kernels on the signal the LV2 timing tool plays (tones and noise,
// gated loud/quiet), with flush-to-zero and denormals-are-zero set as the plug-in shell sets them
// for every block, so the figure compares with the plug-in's: EqualiserGated/ID/gain, the gain
// in dB of every band (0: the defaults, flat)/path, the lane path (0: the SSE2 baseline, 1: AVX2
// where the processor has it), so both paths alternate in one process.

#include "catalog/DynamicsParameters.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/FastMathLanes.h"
#include "../common/EngineLoop.h"
#include "../common/GatedSignal.h"

#include <xmmintrin.h>

namespace
{
// Runs the benchmark on the lane path of state.range(2) and restores the previous one after.
struct LanePath
{
    using Path = vendrelsuite::fp::lanes::Path;
    Path previous;
    explicit LanePath (const benchmark::State& state)
        : previous (vendrelsuite::fp::lanes::usePath (state.range (2) != 0 ? Path::avx2 : Path::baseline)) {}
    ~LanePath() { vendrelsuite::fp::lanes::usePath (previous); }
};
} // namespace

static void EqualiserGated (benchmark::State& state)
{
    const int id = (int) state.range (0);
    const float gain = (float) state.range (1);
    const LanePath path (state);
    vendrelsuite::DynamicsEngine engine (id);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr (saved | 0x8040u); // FTZ (bit 15) and DAZ (bit 6)
    vendrelbench::runEngineLoop<true> (state, engine, vendrelbench::GatedSignal (48000), [&] (float* params) {
        // The band gains come first: Pelloc's six before the frequency scale, Zantry's twelve
        // before the master level.
        const int bands = id == 15 ? (int) vendrelsuite::pelloc::frequency : (int) vendrelsuite::zantry::master;
        for (int j = 0; j < bands; ++j)
            params[j] = gain;
    });
    _mm_setcsr (saved);
}
BENCHMARK (EqualiserGated)->ArgsProduct ({ { 15, 16 }, { 0, 6 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

// The same run with the caller's stack moved down by state.range(1) bytes: a kernel whose speed
// depends on where its stack lies relative to its constants (a load waiting on a store to an
// address 4 KiB away) shows it here, as a plug-in does from one process to the next. ID/offset/path.
static void EqualiserStackOffset (benchmark::State& state)
{
    const int id = (int) state.range (0);
    const auto offset = (size_t) state.range (1);
    const LanePath path (state);
    vendrelsuite::DynamicsEngine engine (id);
    volatile char* pad = static_cast<volatile char*> (__builtin_alloca (offset + 1));
    pad[0] = 0;
    vendrelbench::runEngineLoop<true> (state, engine, vendrelbench::GatedSignal (48000));
    benchmark::DoNotOptimize (pad[offset]);
}
BENCHMARK (EqualiserStackOffset)->ArgsProduct ({ { 15, 16 }, benchmark::CreateDenseRange (0, 4032, 64), { 0, 1 } })->Unit (benchmark::kMillisecond);

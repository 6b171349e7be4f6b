// The parallel-crush engine alone: ns per stereo frame at 48 kHz on a program-like signal,
// with the parameters a host would send (default settings).

#include "engines/dynamics/DynamicsEngine.h"
#include "../common/ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

static void BrakkaEngine (benchmark::State& state)
{
    constexpr int frames = 48000;
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::DynamicsEngine engine (5);
    engine.prepare (48000.0);
    const float params[6] = { 60.0f, 3.0f, 250.0f, 50.0f, 8000.0f, 0.0f };

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            engine.process (&l, &r, params);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BrakkaEngine)->Unit (benchmark::kMillisecond);


// The run kernel alone over one second in runs of state.range(0) frames (a host block of that
// size once the parameters have settled): the difference from the longest run is the kernel's
// cost per call.
static void BrakkaRun (benchmark::State& state)
{
    const int run = (int) state.range (0);
    const int frames = 48000 / run * run;
    const vendrelbench::ProgramSignal signal (frames);
    vendrelsuite::DynamicsEngine engine (5);
    engine.prepare (48000.0);
    const float params[6] = { 60.0f, 3.0f, 250.0f, 50.0f, 8000.0f, 0.0f };
    std::vector<float> left (signal.left), right (signal.right);

    for (auto _ : state)
    {
        std::copy (signal.left.begin(), signal.left.end(), left.begin());
        std::copy (signal.right.begin(), signal.right.end(), right.begin());
        for (int start = 0; start < frames; start += run)
            engine.processBlock (left.data() + start, right.data() + start, run, params);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BrakkaRun)->Arg (16)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);

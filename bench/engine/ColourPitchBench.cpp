// The pitch products 50 Yarrel and 51 Wyncote at 48 kHz, defaults, blocks of 512, on a sung-like
// tone (six harmonics on 196 Hz with a 5.5 Hz vibrato of half a semitone), so the tracker finds a
// pitch and the shifters move:
// - PitchProduct: ns per stereo frame, averaged over a second, each block in one processBlock
//   call (PitchProductFrames: frame by frame through process).
// - PitchWorstFrame: every frame timed alone. One frame in 768 runs the tracker's analysis; the
//   counters give the median over one-second runs of each 768-frame stretch's slowest frame
//   (analysis_frame_us, the analysis frame without the machine's interruptions) and the slowest
//   frame seen at all (worst_frame_us, interruptions of a shared machine included).
// - CorrelationKernel: one analysis's sums (the energy and 123 lags at 8 kHz) in the vector form
//   and in the portable form, which give the same bits.

#include "engines/colour/ColourEngine.h"
#include "../common/EngineLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

struct SungTone
{
    std::vector<float> left, right;

    explicit SungTone (int frames, double rate = 48000.0) : left ((size_t) frames), right ((size_t) frames)
    {
        double phase = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            double y = 0.0;
            for (int k = 1; k <= 6; ++k)
                y += std::sin (6.283185307179586 * k * phase) / k;
            left[(size_t) i] = (float) (0.3 * y);
            right[(size_t) i] = (float) (0.27 * y);
            phase += 196.0 * std::pow (2.0, 0.5 * std::sin (6.283185307179586 * 5.5 * i / rate) / 12.0) / rate;
            phase -= std::floor (phase);
        }
    }
};

const SungTone& sungTone()
{
    static const SungTone tone (48000);
    return tone;
}

} // namespace

template <bool wholeBlocks>
static void PitchProduct (benchmark::State& state)
{
    vendrelsuite::ColourEngine engine ((int) state.range (0));
    vendrelbench::runEngineLoop<wholeBlocks> (state, engine, sungTone());
}
BENCHMARK_TEMPLATE (PitchProduct, true)->Name ("PitchProduct")->Arg (50)->Arg (51)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (PitchProduct, false)->Name ("PitchProductFrames")->Arg (50)->Arg (51)->Unit (benchmark::kMillisecond);

static void PitchWorstFrame (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    vendrelsuite::ColourEngine engine ((int) state.range (0));
    engine.prepare (48000.0);
    float params[32] {};
    for (int j = 0; j < engine.descriptor.parameterCount; ++j)
        params[j] = engine.descriptor.parameters[j].defaultValue;

    const auto& signal = sungTone();
    const int frames = (int) signal.left.size();
    const int stretch = 128 * engine.tracker.decimationFactor;
    std::vector<double> stretchMaxima;
    double worst = 0.0;
    for (auto _ : state)
    {
        double slowest = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            const auto start = Clock::now();
            engine.process (&l, &r, params);
            const double us = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
            slowest = std::max (slowest, us);
            if ((i + 1) % stretch == 0)
            {
                stretchMaxima.push_back (slowest);
                worst = std::max (worst, slowest);
                slowest = 0.0;
            }
        }
    }
    std::nth_element (stretchMaxima.begin(), stretchMaxima.begin() + (long) stretchMaxima.size() / 2, stretchMaxima.end());
    state.SetLabel (engine.descriptor.name);
    state.counters["analysis_frame_us"] = stretchMaxima[stretchMaxima.size() / 2];
    state.counters["worst_frame_us"] = worst;
}
BENCHMARK (PitchWorstFrame)->Arg (50)->Arg (51)->Unit (benchmark::kMillisecond);

static void CorrelationKernel (benchmark::State& state)
{
    // 1024 values of the tone at 8 kHz; the window is the last 512, lagged back by 8 to 123.
    std::vector<double> values (1024);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (double) sungTone().left[i * 6];
    const double* a = values.data() + 512;
    const bool vector = state.range (0) == 1;
    for (auto _ : state)
    {
        double total = 0.0;
        const auto energy = vector ? vendrelsuite::colour::correlationSums (a, a) : vendrelsuite::colour::correlationSumsPortable (a, a);
        total += energy.bb;
        for (int lag = 8; lag <= 123; ++lag)
        {
            const auto s = vector ? vendrelsuite::colour::correlationSums (a, a - lag) : vendrelsuite::colour::correlationSumsPortable (a, a - lag);
            total += s.ab + s.bb;
        }
        benchmark::DoNotOptimize (total);
    }
    state.SetLabel (vector ? "vector" : "portable");
}
BENCHMARK (CorrelationKernel)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

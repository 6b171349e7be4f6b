// ns per call of the fast tanhf, log10f and powf(10, y) against their libm definitions, on the
// arguments the dynamics engine feeds them (saturator inputs, detector levels, gains in dB),
// and the share of calls that fall back to libm.

#include "engines/Numerics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

namespace fp = vendrelsuite::fp;

constexpr int callsPerIteration = 4096;

// Arguments spread log-uniformly over a magnitude range, with random signs when asked.
std::vector<float> arguments (float smallest, float largest, bool signs)
{
    std::mt19937 random (7u);
    std::uniform_real_distribution<double> exponent (std::log (smallest), std::log (largest));
    std::vector<float> v (callsPerIteration);
    for (auto& x : v)
    {
        x = (float) std::exp (exponent (random));
        if (signs && (random() & 1u))
            x = -x;
    }
    return v;
}

const std::vector<float>& saturatorInputs() { static const auto v = arguments (1e-4f, 8.0f, true); return v; }
const std::vector<float>& detectorLevels() { static const auto v = arguments (1e-6f, 2.0f, false); return v; }

const std::vector<float>& gainExponents()
{
    // (makeup - reduction) * 0.05 for reductions up to 60 dB and makeups up to 24 dB.
    static const auto v = []
    {
        std::mt19937 random (11u);
        std::uniform_real_distribution<float> db (-60.0f, 24.0f);
        std::vector<float> out (callsPerIteration);
        for (auto& y : out)
            y = db (random) * 0.05f;
        return out;
    }();
    return v;
}

template <float (*Function) (float)>
void run (benchmark::State& state, const std::vector<float>& inputs)
{
    for (auto _ : state)
    {
        for (float x : inputs)
        {
            float y = Function (x);
            benchmark::DoNotOptimize (y);
        }
    }
    state.counters["ns_per_call"] = benchmark::Counter ((double) inputs.size() * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

float fastExp10 (float y) { return fp::powf (10.0f, y); }
float libmExp10 (float y) { return fp::libm::powf (10.0f, y); }

void TanhFast (benchmark::State& s) { run<fp::tanhf> (s, saturatorInputs()); }
void TanhLibm (benchmark::State& s) { run<fp::libm::tanhf> (s, saturatorInputs()); }
// Both saturators of a stereo frame in one call, reported per value (two per call).
void TanhPairFast (benchmark::State& state)
{
    const auto& inputs = saturatorInputs();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i + 1 < inputs.size(); i += 2)
        {
            auto pair = fp::tanhf (inputs[i], inputs[i + 1]);
            benchmark::DoNotOptimize (pair);
        }
    }
    state.counters["ns_per_call"] = benchmark::Counter ((double) inputs.size() * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void Log10Fast (benchmark::State& s) { run<fp::log10f> (s, detectorLevels()); }
void Log10Libm (benchmark::State& s) { run<fp::libm::log10f> (s, detectorLevels()); }
void Exp10Fast (benchmark::State& s) { run<fastExp10> (s, gainExponents()); }
void Exp10Libm (benchmark::State& s) { run<libmExp10> (s, gainExponents()); }

// Share of arguments whose approximation lies too near a halfway point, over 2^22 arguments
// of each working range: the fallback rate, reported once as counters.
void FallbackRate (benchmark::State& state)
{
    namespace d = fp::fast::detail;
    double tanhShare = 0, logShare = 0, expShare = 0;
    for (auto _ : state)
    {
        std::mt19937 random (3u);
        std::uniform_real_distribution<float> sat (0.0f, 8.0f), level (1e-6f, 2.0f), gain (-3.0f, 1.2f);
        std::uint64_t t = 0, l = 0, e = 0;
        constexpr int n = 1 << 22;
        for (int i = 0; i < n; ++i)
        {
            t += d::nearHalfway (d::tanhApproximation (sat (random)), d::tanhTolerance);
            l += d::nearHalfway (d::log10Approximation (std::bit_cast<std::uint32_t> (level (random))), d::log10Tolerance);
            e += d::nearHalfway (d::exp10Approximation (gain (random)), d::exp10Tolerance);
        }
        tanhShare = (double) t / n;
        logShare = (double) l / n;
        expShare = (double) e / n;
    }
    state.counters["tanh_fallback"] = tanhShare;
    state.counters["log10_fallback"] = logShare;
    state.counters["exp10_fallback"] = expShare;
}

} // namespace

BENCHMARK (TanhFast);
BENCHMARK (TanhLibm);
BENCHMARK (TanhPairFast);
BENCHMARK (Log10Fast);
BENCHMARK (Log10Libm);
BENCHMARK (Exp10Fast);
BENCHMARK (Exp10Libm);
BENCHMARK (FallbackRate)->Iterations (1)->Unit (benchmark::kMillisecond);

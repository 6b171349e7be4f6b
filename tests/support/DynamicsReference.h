#pragma once
// Building blocks for slow reference models of the dynamics products, written from the
// products' formulas without sharing code with the engine: parameter intake against ranges
// typed in here, the follower coefficient, levels in dB, the soft knee, cookbook sections. Each
// step rounds to single precision where the engine's formulas do, so a reference model that
// follows a product's steps in their order must agree with the engine bit for bit.
// Also a driver that runs an engine and a reference side by side (signals: TestSignals.h).

#include "TestSignals.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace dynref
{

inline float f (double x) { return (float) x; }

struct Range
{
    float lo, hi, def;
};

// Finite values clamped into the range, anything else replaced by the default.
inline std::vector<float> intake (const float* raw, const std::vector<Range>& ranges)
{
    std::vector<float> p (ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        p[i] = std::isfinite (raw[i]) ? std::fmin (ranges[i].hi, std::fmax (ranges[i].lo, raw[i])) : ranges[i].def;
    return p;
}

inline float sanitised (float x) { return std::isfinite (x) ? x : 0.0f; }

// The per-sample fraction of a one-pole follower, as a negative number: expm1(-1 / n).
inline float coefficient (float ms, double rate)
{
    if (ms <= 0.001f)
        ms = 0.001f;
    return f (std::expm1 (-1.0 / ((double) ms * rate * 0.001)));
}

inline float follow (float e, float target, float k, bool flush = true)
{
    float next = e - (target - e) * k;
    if (flush && std::fabs (next) < 1e-25f)
        next = 0.0f;
    return next;
}

inline float dB (float level) { return 20.0f * f (std::log10 ((double) std::fmax (level, 1e-12f))); }
inline float fromDb (float db) { return f (std::pow (10.0, (double) (0.05f * db))); }

inline float knee (float over, float slope, float half)
{
    if (std::isnan (over) || over <= -half)
        return 0.0f;
    if (over < half)
        return slope * ((over + half) * (over + half)) / (4.0f * half);
    return slope * over;
}

// A cookbook band-pass (constant 0 dB peak), transposed direct form II; both states become 0
// together once both are below 1e-25.
struct BandpassSection
{
    double f0 = -1.0, q0 = -1.0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    void design (double frequency, double q, double rate)
    {
        const double fc = std::fmin (0.45 * rate, std::fmax (frequency, 5.0));
        const double Q = std::fmin (20.0, std::fmax (q, 0.2));
        if (fc == f0 && Q == q0)
            return;
        f0 = fc;
        q0 = Q;
        const double w = 2.0 * 3.141592653589793 * fc / rate;
        const double alpha = std::sin (w) / (2.0 * Q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b1 = 0.0 / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    float run (float input)
    {
        const double x = input;
        const double y = b0 * x + z1;
        const double n1 = b1 * x - a1 * y + z2;
        const double n2 = b2 * x - a2 * y;
        const bool settled = std::fabs (n1) < 1e-25 && std::fabs (n2) < 1e-25;
        z1 = settled ? 0.0 : n1;
        z2 = settled ? 0.0 : n2;
        return (float) y;
    }
};

using vendreltest::burstySignal;

// Parameters drawn a tenth of the span beyond either end of every range, NaN now and then.
inline std::vector<float> randomParameters (const std::vector<Range>& ranges, std::mt19937& random, bool withNan)
{
    std::uniform_real_distribution<float> unit (-0.1f, 1.1f);
    std::vector<float> p (ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        p[i] = ranges[i].lo + (ranges[i].hi - ranges[i].lo) * unit (random);
    if (withNan)
        p[(size_t) random() % p.size()] = std::nanf ("");
    return p;
}

// Runs the engine for catalog ID `id` and a reference model side by side over a second of the
// bursty signal at the rate, moving every parameter now and then (also out of range and to NaN)
// and throwing in a non-finite input sample. Every output sample and every reported reduction
// must be identical. `Reference` has step(float& l, float& r, const float* raw) and `reduction`.
template <typename Reference>
void expectSampleExact (int id, const std::vector<Range>& ranges, double rate, unsigned seed, float scale = 1.0f,
                        int length = -1)
{
    vendrelsuite::DynamicsEngine engine (id);
    engine.prepare (rate);
    Reference ref (rate);
    const int n = length > 0 ? length : (int) rate;
    const auto left = burstySignal (n, rate, seed, scale);
    const auto right = burstySignal (n, rate, seed + 100, scale);

    std::mt19937 random (seed);
    std::vector<float> p (ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        p[i] = ranges[i].def;

    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && i % 3000 == 0)
            p = randomParameters (ranges, random, i % 12000 == 0);
        float l = left[(size_t) i], r = right[(size_t) i];
        if (i == 777)
            l = std::numeric_limits<float>::infinity();
        if (i == 778)
            r = std::nanf ("");
        float rl = l, rr = r;
        engine.process (&l, &r, p.data());
        ref.step (rl, rr, p.data());
        ASSERT_EQ (l, rl) << "ID " << id << " rate " << rate << " sample " << i;
        ASSERT_EQ (r, rr) << "ID " << id << " rate " << rate << " sample " << i;
        ASSERT_EQ (engine.gainReduction(), ref.reduction) << "ID " << id << " rate " << rate << " sample " << i;
    }
}

} // namespace dynref

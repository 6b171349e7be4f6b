// Every time product against the independent model of tests/support/TimeReference.h, sample
// for sample, at several rates: at its defaults, with every parameter swept across its whole
// range while the programme runs ("size" and "time" sweeps move the tank and echo lengths), and
// with NaN and far out-of-range values arriving between ordinary ones.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vendrelsuite;

namespace
{

enum class Motion { defaults, sweepUp, sweepDown, hostile };

// The parameters of frame i of n for a motion.
void parametersAt (const ProductDescriptor& d, Motion motion, int i, int n, float* p)
{
    const float t = (float) i / (float) n;
    for (int j = 0; j < d.parameterCount; ++j)
    {
        const auto& s = d.parameters[j];
        switch (motion)
        {
            case Motion::defaults: p[j] = s.defaultValue; break;
            case Motion::sweepUp: p[j] = s.minimum + (s.maximum - s.minimum) * t; break;
            case Motion::sweepDown: p[j] = s.maximum - (s.maximum - s.minimum) * t; break;
            case Motion::hostile:
            {
                const int phase = (i / 97 + j) % 5;
                p[j] = phase == 0 ? std::numeric_limits<float>::quiet_NaN()
                     : phase == 1 ? s.maximum + 1000.0f * (s.maximum - s.minimum)
                     : phase == 2 ? s.minimum - 7.0f
                     : phase == 3 ? -std::numeric_limits<float>::infinity()
                                  : s.minimum + (s.maximum - s.minimum) * t;
                break;
            }
        }
    }
}

void compare (int id, double rate, Motion motion, int frames)
{
    TimeEngine engine (id);
    engine.prepare (rate);
    timeref::Model reference (id, rate);
    const timeref::Programme s (frames, rate);
    float p[32] {};
    // The mid-side product forms its sums in a rearranged order (exact at neutral settings); it
    // is held to the literal double-precision form within a few float roundings.
    const float tolerance = id == 46 ? 1.0e-6f : 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        parametersAt (engine.descriptor, motion, i, frames, p);
        float l = s.left[(size_t) i], r = s.right[(size_t) i];
        if (i % 1000 == 3)
            l = std::numeric_limits<float>::infinity(), r = 1.0e30f * (i % 2000 == 3 ? 1.0f : 0.0f);
        const float scale = 1.0f + std::fabs (std::isfinite (l) ? l : 0.0f) + std::fabs (r);
        const auto want = reference.process (l, r, p);
        engine.process (&l, &r, p);
        if (tolerance == 0.0f)
        {
            ASSERT_EQ (l, want.first) << id << " rate " << rate << " motion " << (int) motion << " frame " << i;
            ASSERT_EQ (r, want.second) << id << " rate " << rate << " motion " << (int) motion << " frame " << i;
        }
        else
        {
            ASSERT_NEAR (l, want.first, tolerance * (scale + std::fabs (want.first))) << id << " frame " << i;
            ASSERT_NEAR (r, want.second, tolerance * (scale + std::fabs (want.second))) << id << " frame " << i;
        }
    }
}

} // namespace

class TimeModels : public ::testing::TestWithParam<int>
{
};

TEST_P (TimeModels, MatchTheReferenceAtDefaultsAtThreeRates)
{
    for (double rate : { 8000.0, 44100.0, 96000.0 })
        compare (GetParam(), rate, Motion::defaults, (int) (0.6 * rate));
}

TEST_P (TimeModels, MatchTheReferenceWhileEveryParameterSweepsItsRange)
{
    for (double rate : { 22050.0, 48000.0 })
    {
        compare (GetParam(), rate, Motion::sweepUp, (int) (1.2 * rate));
        compare (GetParam(), rate, Motion::sweepDown, (int) (1.2 * rate));
    }
}

TEST_P (TimeModels, MatchTheReferenceWithNanAndOutOfRangeParameters)
{
    compare (GetParam(), 48000.0, Motion::hostile, 30000);
}

INSTANTIATE_TEST_SUITE_P (Time, TimeModels, ::testing::ValuesIn (timeref::modelledIds()),
                          [] (const auto& info) { return std::string (describeTime (info.param).name); });

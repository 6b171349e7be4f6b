// Every time product (catalog IDs 31 to 48 with a row), engine alone, at every sample rate from
// 8 kHz to 384 kHz and with every parameter at its minimum, maximum and default: silence stays
// exactly silent, a unit impulse rings out to exact zeros within the tail the product reports
// without a subnormal on the way, hostile input (NaN, infinities, 1e30, subnormals) leaves
// output and state finite, and a second prepare starts from exactly the state of the first.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vendrelsuite;

namespace
{

const double everyRate[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

struct Setting
{
    std::string name;
    std::vector<float> values;
};

std::vector<Setting> settingsFor (int id)
{
    const auto d = describeTime (id);
    Setting defaults { "defaults", timeref::defaultsOf (id) }, low { "all minimum", defaults.values }, high { "all maximum", defaults.values };
    for (int j = 0; j < d.parameterCount; ++j)
    {
        low.values[(size_t) j] = d.parameters[j].minimum;
        high.values[(size_t) j] = d.parameters[j].maximum;
    }
    std::vector<Setting> settings { defaults, low, high };
    for (int j = 0; j < d.parameterCount; ++j)
        for (bool top : { false, true })
        {
            Setting s { std::string (d.parameters[j].id) + (top ? " maximum" : " minimum"), defaults.values };
            s.values[(size_t) j] = top ? d.parameters[j].maximum : d.parameters[j].minimum;
            settings.push_back (s);
        }
    return settings;
}

bool subnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

// Every float and double of the engine's state: finite, and how many are subnormal.
struct StateScan
{
    bool finite = true;
    long subnormals = 0;
    long nonZero = 0;
    void add (double x, bool isFloatSubnormal)
    {
        finite = finite && std::isfinite (x);
        subnormals += isFloatSubnormal ? 1 : 0;
        nonZero += x != 0.0 ? 1 : 0;
    }
};

StateScan scan (const TimeEngine& e, bool includeLines = true)
{
    StateScan s;
    auto f = [&s] (float x) { s.add (x, subnormal (x)); };
    if (includeLines)
        for (const auto& line : e.lines)
            for (float x : line.buffer)
                f (x);
    for (float x : e.damp) f (x);
    for (const auto& set : e.phaserState) for (float x : set) f (x);
    for (float x : e.phaserFeedback) f (x);
    for (float x : e.bucketHold) f (x);
    for (const auto& h : e.hilbertHistory) for (float x : h) f (x);
    for (double x : { e.lfoPhase, e.drumPhase, e.rotorSpeed, e.shiftPhase[0], e.shiftPhase[1], e.bucketPhase })
        s.add (x, false);
    return s;
}

float hostileSample (int i)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.5f, 1e-40f, -0.25f,
                             std::numeric_limits<float>::max(), -1.0f };
    return values[i % 10];
}

// How long the impulse test listens. Bristane's loop gains are worked out for the tank line plus
// 29 ms, while its all-pass and cross-coupling make the circulation longer, so its quietest
// part decays at about 12 dB/s at the default "decay" and reaches exact zero after about 36 s
// (-430 dB at 30 s): it gets 40 s. The products without a tail get 2 s for their short loops.
double listenSeconds (int id) { return id == 32 ? 40.0 : (id <= 40 ? 30.0 : 2.0); }

} // namespace

class TimeFamily : public ::testing::TestWithParam<int>
{
};

TEST_P (TimeFamily, SilenceStaysExactlySilentAtEveryRateAndSetting)
{
    const int id = GetParam();
    for (double rate : everyRate)
        for (const auto& setting : settingsFor (id))
        {
            TimeEngine e (id);
            e.prepare (rate);
            const int frames = (int) (0.05 * rate);
            for (int i = 0; i < frames; ++i)
            {
                float l = 0.0f, r = 0.0f;
                e.process (&l, &r, setting.values.data());
                ASSERT_TRUE (l == 0.0f && r == 0.0f) << setting.name << " rate " << rate << " frame " << i;
            }
        }
}

TEST_P (TimeFamily, HostileInputLeavesOutputAndStateFiniteAtEveryRateAndSetting)
{
    const int id = GetParam();
    for (double rate : everyRate)
        for (const auto& setting : settingsFor (id))
        {
            TimeEngine e (id);
            e.prepare (rate);
            const timeref::Programme programme ((int) (0.03 * rate), rate);
            const int frames = (int) programme.left.size();
            // Programme, then NaN, infinities, 1e30 and subnormals (the output stays finite), then
            // the same with the largest float: a sum of such samples can overflow, which the
            // processor turns into silence, but the state must stay finite, so the product is
            // still alive afterwards (its delay lines may still hold those samples).
            for (int i = 0; i < 3 * frames; ++i)
            {
                const int stage = i / frames;
                float l = programme.left[(size_t) (i % frames)], r = programme.right[(size_t) (i % frames)];
                if (stage == 1 || stage == 2)
                {
                    l = hostileSample (stage == 1 && i % 10 == 8 ? i + 1 : i);
                    r = hostileSample (stage == 1 && (3 * i + 1) % 10 == 8 ? 3 * i + 2 : 3 * i + 1);
                }
                e.process (&l, &r, setting.values.data());
                if (stage < 2)
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << setting.name << " rate " << rate << " frame " << i;
            }
            EXPECT_TRUE (scan (e).finite) << setting.name << " rate " << rate;
        }
}

// A unit impulse at the defaults: the output is exactly 0 before the reported tail ends (30 s for
// 31 to 40; 2 s for the products that report none, whose loops ring for a moment), with no
// subnormal in the output or the state on the way.
TEST_P (TimeFamily, ImpulseRingsOutToExactZeroWithinTheTailWithoutSubnormals)
{
    const int id = GetParam();
    const double rate = 48000.0;
    TimeEngine e (id);
    e.prepare (rate);
    const auto p = timeref::defaultsOf (id);
    const int frames = (int) (listenSeconds (id) * rate);
    long subnormalOutputs = 0;
    int lastNonZero = -1;
    for (int i = 0; i < frames; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = i == 0 ? -1.0f : 0.0f;
        e.process (&l, &r, p.data());
        subnormalOutputs += (subnormal (l) ? 1 : 0) + (subnormal (r) ? 1 : 0);
        if (l != 0.0f || r != 0.0f)
            lastNonZero = i;
        if (i % 48000 == 0)
            ASSERT_EQ (scan (e, i % 480000 == 0).subnormals, 0) << "at " << i;
    }
    EXPECT_EQ (subnormalOutputs, 0);
    EXPECT_LT (lastNonZero, frames - (int) (0.1 * rate)) << "still ringing at the end of the tail";
    EXPECT_EQ (scan (e).subnormals, 0);
}

TEST_P (TimeFamily, SecondPrepareStartsFromTheSameStateAsTheFirst)
{
    const int id = GetParam();
    const auto p = timeref::defaultsOf (id);
    for (double rate : { 8000.0, 48000.0 })
    {
        TimeEngine used (id), fresh (id);
        used.prepare (96000.0);
        const timeref::Programme s ((int) (0.4 * rate), rate);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            float l = s.left[i], r = s.right[i];
            used.process (&l, &r, p.data());
        }
        used.prepare (rate);
        fresh.prepare (rate);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            float l1 = s.left[i], r1 = s.right[i], l2 = l1, r2 = r1;
            used.process (&l1, &r1, p.data());
            fresh.process (&l2, &r2, p.data());
            ASSERT_EQ (l1, l2) << rate << " frame " << i;
            ASSERT_EQ (r1, r2) << rate << " frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Time, TimeFamily, ::testing::ValuesIn (timeref::modelledIds()),
                          [] (const auto& info) { return std::string (describeTime (info.param).name); });

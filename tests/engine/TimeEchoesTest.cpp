// The echoes and taps (36 Gallomy, 37 Hollen, 38 Istrel, 39 Jarrowe) measured against what their
// settings promise: each repeat arrives within one sample of its multiple of the delay time,
// also for times that fall between samples; the taps land at their own times with their pan.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vendrelsuite;

namespace
{

struct Response
{
    std::vector<float> left, right;
};

// A unit impulse on both channels through a product with the given settings (others default).
Response impulse (int id, double rate, int frames, std::vector<std::pair<const char*, float>> settings, bool leftOnly = false)
{
    TimeEngine e (id);
    e.prepare (rate);
    auto p = timeref::defaultsOf (id);
    for (auto [name, value] : settings)
        p[(size_t) timeref::positionOf (id, name)] = value;
    Response out;
    for (int i = 0; i < frames; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = i == 0 && ! leftOnly ? 1.0f : 0.0f;
        e.process (&l, &r, p.data());
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

// The index of the largest magnitude in [from, to).
int peakIn (const std::vector<float>& x, int from, int to)
{
    int best = from;
    for (int i = from; i < to && i < (int) x.size(); ++i)
        if (std::fabs (x[(size_t) i]) > std::fabs (x[(size_t) best]))
            best = i;
    return best;
}

} // namespace

// Repeat n of an echo with delay t ms sits at n t 0.001 sr samples (within one sample), for the
// three echoes, at times on and between samples, at two rates.
TEST (TimeEchoes, RepeatsArriveWithinOneSampleOfTheirTime)
{
    struct Case { int id; const char* timeId; float ms; std::vector<std::pair<const char*, float>> extra; };
    const Case cases[] = {
        { 36, "time", 250.0f, { { "wow", 0.0f }, { "age", 0.0f }, { "tone", 16000.0f } } },
        { 36, "time", 123.37f, { { "wow", 0.0f }, { "age", 0.5f }, { "tone", 16000.0f } } },
        // Hollen's loop low-pass follows its clock, (0.45 - 0.3 colour) C: at short times the
        // clock runs at the rate and the filter barely delays the repeats (at 200 ms it sits near
        // 2.3 kHz and each pass adds a few samples of group delay, by design).
        { 37, "time", 10.0f, { { "colour", 0.0f }, { "tone", 12000.0f } } },
        { 37, "time", 23.33f, { { "colour", 0.0f }, { "tone", 12000.0f } } },
        { 38, "timeL", 301.3f, { { "crossfeed", 0.0f }, { "damping", 18000.0f } } },
        { 38, "timeR", 45.55f, { { "crossfeed", 0.0f }, { "damping", 18000.0f } } },
    };
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            auto settings = c.extra;
            settings.push_back ({ c.timeId, c.ms });
            settings.push_back ({ "feedback", 0.6f });
            settings.push_back ({ "mix", 1.0f });
            settings.push_back ({ "width", 1.0f });
            if (c.id == 38) // the other side far away, so the side under test shows its own repeats
                settings.push_back ({ std::string (c.timeId) == "timeL" ? "timeR" : "timeL", 1999.0f });
            const double d = c.ms * 0.001 * rate;
            const auto out = impulse (c.id, rate, (int) (3.6 * d) + 8, settings);
            const auto& x = std::string (c.timeId) == "timeR" ? out.right : out.left;
            for (int n = 1; n <= 3; ++n)
            {
                const int at = peakIn (x, (int) (n * d - 0.5 * d), (int) (n * d + 0.5 * d));
                EXPECT_LE (std::fabs (at - n * d), 1.0) << c.id << " " << c.ms << " ms repeat " << n << " rate " << rate;
                EXPECT_GT (std::fabs (x[(size_t) at]), 0.01f) << c.id << " repeat " << n;
            }
            // Nothing before the first repeat (the wet path starts silent with mix 1).
            for (int i = 1; i < (int) d - 1; ++i)
                ASSERT_EQ (x[(size_t) i], 0.0f) << c.id << " at " << i;
        }
}

// Istrel's crossfeed sends the left echo to the right loop: with crossfeed 1 and a left-only
// impulse, the first repeat is on the left (line 0 read), the second on the right at timeL + timeR.
TEST (TimeEchoes, IstrelCrossfeedAlternatesTheSides)
{
    const double rate = 48000.0;
    const auto out = impulse (38, rate, 48000, { { "timeL", 100.0f }, { "timeR", 150.0f }, { "crossfeed", 1.0f }, { "feedback", 0.9f },
                                                 { "damping", 18000.0f }, { "mix", 1.0f } }, true);
    EXPECT_EQ (peakIn (out.left, 1, 20000), 4800);
    EXPECT_EQ (out.left[4800], 1.0f);  // width 1: the wet pair itself
    EXPECT_EQ (peakIn (out.right, 1, 20000), 4800 + 7200);
    for (int i = 0; i < 4800 + 7200; ++i)
        ASSERT_EQ (out.right[(size_t) i], 0.0f) << i;
}

// Width 0 makes each echo's wet output mono.
TEST (TimeEchoes, WidthZeroGivesAMonoWetSignal)
{
    for (int id : { 36, 37, 38 })
    {
        const auto out = impulse (id, 48000.0, 40000, { { "width", 0.0f }, { "mix", 1.0f } }, true);
        for (size_t i = 1; i < out.left.size(); ++i)
            ASSERT_EQ (out.left[i], out.right[i]) << id << " at " << i;
    }
}

// Hollen's clock holds the pair between ticks: at the longest time the clock, 1024000 / 1500 Hz,
// is raised to 1000 Hz, so the hold changes only every 48 calls at 48 kHz.
TEST (TimeEchoes, HollenClockHoldsTheEchoBetweenTicks)
{
    TimeEngine e (37);
    e.prepare (48000.0);
    auto p = timeref::defaultsOf (37);
    p[timeparams::hollen::time] = 1500.0f;  // 1024000 / 1500 = 682.7 Hz, raised to 1000 Hz
    p[timeparams::hollen::colour] = 1.0f;
    const timeref::Programme s (150000, 48000.0);
    int ticks = 0;
    float held = 0.0f;
    for (int i = 0; i < 150000; ++i)
    {
        float l = s.left[(size_t) i], r = s.right[(size_t) i];
        e.process (&l, &r, p.data());
        if (e.bucketHold[0] != held)
        {
            ++ticks;
            held = e.bucketHold[0];
            EXPECT_EQ ((i + 1) % 48, 0) << "tick at " << i; // bucketPhase reaches 1 every 48 calls
        }
    }
    EXPECT_GT (ticks, 1500); // (150000 - 72000) / 48 = 1625 ticks once the echo arrives
}

// Jarrowe: each tap lands at its own time with gain/n and a constant-power pan; with every gain
// 0 the wet path is silent (the normaliser stays 1 and nothing recirculates).
TEST (TimeEchoes, JarroweTapsLandAtTheirTimesWithTheirPan)
{
    const double rate = 48000.0;
    const auto out = impulse (39, rate, 40000, { { "feedback", 0.0f }, { "mix", 1.0f } });
    const float n = 1.0f + 0.7f + 0.5f + 0.35f + 0.25f;
    struct Tap { float ms, gain, pan; };
    const Tap taps[] = { { 150, 0.7f, -0.8f }, { 300, 0.5f, 0.8f }, { 450, 0.35f, -0.3f }, { 600, 0.25f, 0.3f } };
    for (const auto& t : taps)
    {
        const auto at = (size_t) std::lround (t.ms * 0.001 * rate);
        // The input is (1 + 1)/2 = 1 into the mono loop.
        EXPECT_FLOAT_EQ (out.left[at], std::sqrt ((1.0f - t.pan) / 2.0f) * (t.gain / n)) << t.ms;
        EXPECT_FLOAT_EQ (out.right[at], std::sqrt ((1.0f + t.pan) / 2.0f) * (t.gain / n)) << t.ms;
    }
    float rest = 0.0f;
    for (size_t i = 1; i < out.left.size(); ++i)
        if (i != 7200 && i != 14400 && i != 21600 && i != 28800)
            rest += std::fabs (out.left[i]) + std::fabs (out.right[i]);
    EXPECT_EQ (rest, 0.0f);

    const auto silent = impulse (39, rate, 40000, { { "gain1", 0.0f }, { "gain2", 0.0f }, { "gain3", 0.0f }, { "gain4", 0.0f },
                                                    { "feedback", 0.95f }, { "mix", 1.0f } });
    for (size_t i = 0; i < silent.left.size(); ++i)
        ASSERT_TRUE (silent.left[i] == 0.0f && silent.right[i] == 0.0f) << i;
}

// The time family's catalog rows and engine core: preparation, the parameter guard, the delay
// line, latency, and the dry/wet mix that every model shares.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace vendrelsuite;

namespace
{
constexpr float nanValue = std::numeric_limits<float>::quiet_NaN();

// Runs the engine over n frames of the programme with fixed parameters and returns both channels.
std::vector<float> render (TimeEngine& e, const std::vector<float>& p, int frames, double rate)
{
    const timeref::Programme s (frames, rate);
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
    {
        float l = s.left[(size_t) i], r = s.right[(size_t) i];
        e.process (&l, &r, p.data());
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}
} // namespace

TEST (TimeCatalog, RowsOfTheFamily)
{
    struct Row { int id; const char* name; const char* description; std::uint32_t colour; int count; const char* first; };
    const Row expected[] = {
        { 31, "Aurnel", "Diffused eight-line chamber", 0xffbba06au, 7, "size" },
        { 32, "Bristane", "Cross-coupled all-pass plate", 0xffb6bbbeu, 7, "decay" },
        { 33, "Colwyth", "Three dispersive waveguides", 0xffb8ab8au, 7, "tension" },
        { 34, "Darnoch", "Image taps and short scattering tank", 0xff727c7bu, 7, "size" },
        { 35, "Elvestra", "Modulated comb bank and diffusion", 0xff4e695fu, 7, "size" },
        { 36, "Gallomy", "Saturating tape echo", 0xff73734du, 7, "time" },
        { 37, "Hollen", "Clocked bucket approximation", 0xffc6bda3u, 7, "time" },
        { 38, "Istrel", "Free-time crossed stereo echo", 0xff445c77u, 7, "timeL" },
        { 39, "Jarrowe", "Four independently placed taps", 0xff777d81u, 15, "time1" },
        { 40, "Kellish", "Pitch-fed scattering reverb", 0xff9eb8c9u, 7, "shift" },
        { 41, "Lorvane", "Six fractional-delay voices", 0xffb7a77fu, 6, "rate" },
        { 42, "Mistrel", "Latency-compensated through-zero flange", 0xff44494eu, 7, "delay" },
        { 43, "Norrick", "Variable two-to-twelve-stage phaser", 0xff75637fu, 7, "stages" },
        { 44, "Ostrevin", "Accelerating split-band rotor", 0xffa78d61u, 7, "fast" },
        { 45, "Parlane", "Harmonic-shaped tremolo and pan", 0xffb8aa8au, 6, "rate" },
        { 46, "Quellin", "Mid-side width and bass fold", 0xffa5afb4u, 6, "width" },
        { 47, "Restow", "Opposed micro-pitch voices", 0xff515b65u, 6, "detune" },
        { 48, "Sallowen", "Hilbert sideband and ring modulation", 0xff6d7977u, 6, "shift" },
    };
    for (const auto& row : expected)
    {
        if (! timeHasRow (row.id))
            continue;
        const auto d = describeTime (row.id);
        EXPECT_STREQ (d.name, row.name);
        EXPECT_STREQ (d.description, row.description);
        EXPECT_EQ (d.accentColour, row.colour) << row.id;
        ASSERT_EQ (d.parameterCount, row.count) << row.id;
        EXPECT_STREQ (d.parameters[0].id, row.first);
        // Every product ends with "mix", 0 to 1 and unitless, defaulting to 0.35 (Quellin: 1).
        const auto& mix = d.parameters[row.count - 1];
        EXPECT_STREQ (mix.id, "mix");
        EXPECT_EQ (mix.minimum, 0.0f);
        EXPECT_EQ (mix.maximum, 1.0f);
        EXPECT_EQ (mix.defaultValue, row.id == 46 ? 1.0f : 0.35f) << row.id;
        EXPECT_STREQ (mix.unit, "");
        for (int j = 0; j < row.count; ++j)
        {
            const auto& p = d.parameters[j];
            EXPECT_LT (p.minimum, p.maximum) << row.id << " " << p.id;
            EXPECT_GE (p.defaultValue, p.minimum) << row.id << " " << p.id;
            EXPECT_LE (p.defaultValue, p.maximum) << row.id << " " << p.id;
        }
    }
    for (int id : { 21, 30, 49, 5 })
        EXPECT_STREQ (describeTime (id).name, "Time / Space") << id;
}

TEST (TimeCore, BanksAreSizedForTheLongestDelayOfTheRate)
{
    TimeEngine e (36);
    e.prepare (48000.0);
    const std::size_t expected[] = { 105856, 14416, 19456, 2896 };
    const int firstOfBank[] = { 0, 2, 4, 12 };
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (e.lines[firstOfBank[b]].buffer.size(), expected[b]);
    EXPECT_EQ (e.lines[23].buffer.size(), 2896u);
    EXPECT_EQ (e.lines[11].buffer.size(), 19456u);

    // Below 8 kHz the rate is prepared as 8 kHz, a non-finite one as 48 kHz, above 384 kHz as 384 kHz.
    const std::pair<double, double> rates[] = { { 4000.0, 8000.0 }, { nanValue, 48000.0 }, { 1.0e6, 384000.0 },
                                                { std::numeric_limits<double>::infinity(), 48000.0 } };
    for (auto [asked, used] : rates)
    {
        e.prepare (asked);
        EXPECT_EQ (e.sampleRate, used) << asked;
        EXPECT_EQ (e.lines[0].buffer.size(), (std::size_t) (2.2 * used) + 256);
    }
}

TEST (TimeCore, DelayLineReadsTheSampleWrittenThatManyCallsEarlierAndInterpolates)
{
    DelayLine line;
    line.reset (16);
    for (int i = 1; i <= 40; ++i)
    {
        // Integer delays return the sample written d calls earlier (here the value i - d)...
        if (i > 15)
            for (int d = 1; d <= 14; ++d)
                ASSERT_EQ (line.read (d), (float) (i - d)) << i << " " << d;
        line.write ((float) i);
    }
    // ...fractions interpolate linearly, and the delay is held in [1, length - 2].
    EXPECT_FLOAT_EQ (line.read (2.25), 38.75f);
    EXPECT_EQ (line.read (0.0), 40.0f);
    EXPECT_EQ (line.read (-5.0), 40.0f);
    EXPECT_EQ (line.read (100.0), 27.0f);
    EXPECT_EQ (line.read (std::nan ("")), line.read (1.0));

    // A delay a hair above the write position wraps to slot 0 (position - d + length rounds to
    // the length itself): the read stays inside the buffer and returns the sample written then.
    DelayLine fresh;
    fresh.reset (16);
    for (int i = 1; i <= 5; ++i)
        fresh.write ((float) i);
    ASSERT_EQ (5.0 - 5.000000000000001 + 16.0, 16.0);
    EXPECT_EQ (fresh.read (5.000000000000001), 1.0f); // a NaN position never indexes outside (clamped as the minimum)
}

TEST (TimeCore, UnpreparedEnginesAndUnsupportedIdsPassTheInputUnchanged)
{
    TimeEngine unprepared (38);
    float l = nanValue, r = 0.25f;
    unprepared.process (&l, &r, nullptr);
    EXPECT_TRUE (std::isnan (l));
    EXPECT_EQ (r, 0.25f);

    for (int id : { 30, 49, 0, -3 })
    {
        TimeEngine e (id);
        e.prepare (48000.0);
        float a = 0.5f, b = -0.75f;
        e.process (&a, &b, nullptr);
        EXPECT_EQ (a, 0.5f) << id;
        EXPECT_EQ (b, -0.75f) << id;
    }
}

TEST (TimeCore, LatencyIsReportedForTheFlangerAndTheShifterOnly)
{
    for (int id : timeref::modelledIds())
    {
        TimeEngine e (id);
        e.prepare (48000.0);
        EXPECT_EQ (e.latencySamples(), id == 42 ? 576 : (id == 48 ? 64 : 0)) << id;
        e.prepare (44100.0);
        EXPECT_EQ (e.latencySamples(), id == 42 ? 530 : (id == 48 ? 64 : 0)) << id;
        e.prepare (4000.0); // prepared as 8 kHz: ceil(96.000...) = 96
        EXPECT_EQ (e.latencySamples(), id == 42 ? 96 : (id == 48 ? 64 : 0)) << id;
        EXPECT_EQ (e.meterValue (0), 0.0f);
        EXPECT_EQ (e.gainReduction(), 0.0f);
    }
}

// A NaN parameter is its default, an out-of-range one the end of its range (a "time" of 5000
// behaves as the maximum); without a snapshot the defaults apply.
TEST (TimeCore, GuardReplacesNonFiniteByDefaultAndClampsIntoRange)
{
    for (int id : timeref::modelledIds())
    {
        const auto d = describeTime (id);
        const auto defaults = timeref::defaultsOf (id);
        auto nanParams = defaults, beyond = defaults, ends = defaults;
        for (int j = 0; j < d.parameterCount; ++j)
        {
            nanParams[(size_t) j] = j % 2 == 0 ? nanValue : std::numeric_limits<float>::infinity() * (j % 3 == 0 ? -1.0f : 1.0f);
            const float span = d.parameters[j].maximum - d.parameters[j].minimum;
            beyond[(size_t) j] = j % 2 == 0 ? d.parameters[j].maximum + 5000.0f * span : d.parameters[j].minimum - 3.0f * span;
            ends[(size_t) j] = j % 2 == 0 ? d.parameters[j].maximum : d.parameters[j].minimum;
        }
        const std::pair<const std::vector<float>*, const std::vector<float>*> cases[] = { { &nanParams, &defaults }, { &beyond, &ends } };
        for (auto [given, meant] : cases)
        {
            TimeEngine a (id), b (id);
            a.prepare (44100.0);
            b.prepare (44100.0);
            EXPECT_EQ (render (a, *given, 6000, 44100.0), render (b, *meant, 6000, 44100.0)) << id;
        }
        TimeEngine a (id), b (id);
        a.prepare (44100.0);
        b.prepare (44100.0);
        const timeref::Programme s (3000, 44100.0);
        for (int i = 0; i < 3000; ++i)
        {
            float l1 = s.left[(size_t) i], r1 = s.right[(size_t) i], l2 = l1, r2 = r1;
            a.process (&l1, &r1, nullptr);
            b.process (&l2, &r2, defaults.data());
            ASSERT_EQ (l1, l2) << id << " at " << i;
            ASSERT_EQ (r1, r2) << id << " at " << i;
        }
    }
}

// With mix 0 every product returns its input, the two latency products delayed by exactly their
// latency (their dry pair is their own delayed copy of the input). Non-finite input is 0.
TEST (TimeCore, MixZeroReturnsTheInputAlignedToTheLatency)
{
    for (double rate : { 8000.0, 48000.0, 96000.0 })
        for (int id : timeref::modelledIds())
        {
            TimeEngine e (id);
            e.prepare (rate);
            auto p = timeref::defaultsOf (id);
            p[(size_t) describeTime (id).parameterCount - 1] = 0.0f;
            const int lat = e.latencySamples();
            const timeref::Programme s (4000, rate);
            for (int i = 0; i < 4000; ++i)
            {
                float l = i == 7 ? nanValue : s.left[(size_t) i], r = s.right[(size_t) i];
                e.process (&l, &r, p.data());
                const int k = i - lat;
                const float wantL = k < 0 || k == 7 ? 0.0f : s.left[(size_t) k];
                const float wantR = k < 0 ? 0.0f : s.right[(size_t) k];
                ASSERT_EQ (l, wantL) << id << " at " << i << " rate " << rate;
                ASSERT_EQ (r, wantR) << id << " at " << i << " rate " << rate;
            }
        }
}

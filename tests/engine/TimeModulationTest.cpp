// The modulation and stereo tools (41 to 48) at the settings where their behaviour is known in
// closed form: neutral settings that reproduce or only delay the input, the tremolo's gain swing,
// the phaser's flat all-pass path, the rotor's acceleration, the single voice of the ensemble.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vendrelsuite;

namespace
{

using timeref::Settings;
constexpr auto parameters = timeref::parametersWith;

// Runs the programme and returns the input and output frames. With `extremes`, some frames pair
// a quiet channel with a loud one (only for products whose claims hold bit for bit there: the
// mix dry + mix (wet - dry) itself rounds at the loud sample's scale otherwise).
struct Run
{
    std::vector<float> inL, inR, outL, outR;
};

Run run (int id, double rate, int frames, const Settings& settings, bool extremes = false)
{
    TimeEngine e (id);
    e.prepare (rate);
    const auto p = parameters (id, settings);
    const timeref::Programme s (frames, rate);
    Run r;
    for (int i = 0; i < frames; ++i)
    {
        float l = s.left[(size_t) i], rr = s.right[(size_t) i];
        if (extremes && i % 101 == 5)
            l = 1.0e-8f, rr = 0.9f;
        if (extremes && i % 101 == 50)
            l = 3.0e5f, rr = -7.0e-9f;
        r.inL.push_back (l);
        r.inR.push_back (rr);
        e.process (&l, &rr, p.data());
        r.outL.push_back (l);
        r.outR.push_back (rr);
    }
    return r;
}

} // namespace

// Quellin at width 1, bass mono 0, balance 0 and 0 dB reproduces the input bit for bit, also a
// quiet channel next to a loud one, at any mix.
TEST (TimeModulation, QuellinNeutralSettingsReproduceTheInputExactly)
{
    for (float mix : { 1.0f, 0.35f })
    {
        const auto r = run (46, 48000.0, 20000, { { "width", 1.0f }, { "bassmono", 0.0f }, { "rotation", 0.0f }, { "output", 0.0f }, { "mix", mix } }, true);
        for (size_t i = 0; i < r.inL.size(); ++i)
        {
            ASSERT_EQ (r.outL[i], r.inL[i]) << i;
            ASSERT_EQ (r.outR[i], r.inR[i]) << i;
        }
    }
}

// Quellin's width 0 collapses to the mid; "bass mono" removes the side below the cutoff (a 40 Hz
// side signal nearly vanishes at a 500 Hz cutoff, a 5 kHz one passes).
TEST (TimeModulation, QuellinWidthAndBassFold)
{
    TimeEngine e (46);
    e.prepare (48000.0);
    auto p = parameters (46, { { "width", 0.0f }, { "bassmono", 0.0f } });
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.5f, r = -0.25f;
        e.process (&l, &r, p.data());
        ASSERT_FLOAT_EQ (l, 0.125f);
        ASSERT_FLOAT_EQ (r, 0.125f);
    }
    for (double f : { 40.0, 5000.0 })
    {
        TimeEngine q (46);
        q.prepare (48000.0);
        const auto pq = parameters (46, { { "bassmono", 1.0f }, { "frequency", f < 100 ? 500.0f : 40.0f } });
        double sideEnergy = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const auto s = (float) std::sin (6.283185307179586 * f * i / 48000.0);
            float l = s, r = -s;
            q.process (&l, &r, pq.data());
            if (i >= 24000)
                sideEnergy += 0.25 * (double) (l - r) * (l - r);
        }
        const double inputSide = 24000 * 0.5;
        if (f < 100)
            EXPECT_LT (sideEnergy / inputSide, 0.02) << f;
        else
            EXPECT_GT (sideEnergy / inputSide, 0.95) << f;
    }
}

// Right after prepare with no shift and 0 dB, Sallowen returns the input delayed by 64 samples
// exactly (the phases stay at 0: cos is 1, sin 0); its mix-0 output is that same delayed input.
TEST (TimeModulation, SallowenAtZeroShiftIsTheInputDelayedBy64)
{
    for (float mix : { 0.35f, 1.0f, 0.0f })
    {
        const auto r = run (48, 48000.0, 4000, { { "shift", 0.0f }, { "fine", 0.0f }, { "stereo", 0.0f }, { "mix", mix } }, true);
        for (size_t i = 0; i < r.inL.size(); ++i)
        {
            ASSERT_EQ (r.outL[i], i < 64 ? 0.0f : r.inL[i - 64]) << i;
            ASSERT_EQ (r.outR[i], i < 64 ? 0.0f : r.inR[i - 64]) << i;
        }
    }
}

// A 1 kHz tone shifted by +300 Hz comes out at 1.3 kHz: almost all of the wet energy sits there
// and almost none at the mirror image, 700 Hz.
TEST (TimeModulation, SallowenShiftsUpwardsOnASingleSideband)
{
    const double rate = 48000.0;
    TimeEngine e (48);
    e.prepare (rate);
    const auto p = parameters (48, { { "shift", 300.0f }, { "mix", 1.0f } });
    std::vector<float> out;
    for (int i = 0; i < 48000; ++i)
    {
        float l = (float) std::sin (6.283185307179586 * 1000.0 * i / rate), r = l;
        e.process (&l, &r, p.data());
        if (i >= 4800)
            out.push_back (l);
    }
    auto power = [&] (double f)
    {
        double re = 0, im = 0;
        for (size_t i = 0; i < out.size(); ++i)
            re += out[i] * std::cos (6.283185307179586 * f * i / rate), im += out[i] * std::sin (6.283185307179586 * f * i / rate);
        return (re * re + im * im) / ((double) out.size() * out.size());
    };
    EXPECT_NEAR (power (1300.0), 0.25, 0.01);
    EXPECT_LT (power (700.0), 1e-5);
    EXPECT_LT (power (1000.0), 1e-5);
}

// Parlane at depth 0 passes the input unchanged; at depth 1 with shape 0 the gain swings between
// 0 and 1 (a constant input shows the gain itself), and "pan mode" puts the sides half a cycle apart.
TEST (TimeModulation, ParlaneDepthSetsTheGainSwing)
{
    const auto still = run (45, 48000.0, 5000, { { "depth", 0.0f }, { "mix", 0.8f } });
    EXPECT_EQ (still.outL, still.inL);
    EXPECT_EQ (still.outR, still.inR);

    TimeEngine e (45);
    e.prepare (48000.0);
    const auto p = parameters (45, { { "depth", 1.0f }, { "shape", 0.0f }, { "rate", 5.0f }, { "pan", 1.0f }, { "mix", 1.0f } });
    float lo = 2, hi = -2;
    for (int i = 0; i < 48000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        e.process (&l, &r, p.data());
        lo = std::min (lo, l), hi = std::max (hi, l);
        ASSERT_NEAR (l + r, 1.0f, 1e-6f) << i; // half a cycle apart: the two gains sum to 1
    }
    EXPECT_NEAR (lo, 0.0f, 1e-4f);
    EXPECT_NEAR (hi, 1.0f, 1e-4f);
}

// Norrick at depth 0 keeps every stage at the centre frequency (the sweep has no effect), and its
// wet path without feedback is an all-pass: a long noise keeps its energy.
TEST (TimeModulation, NorrickWetPathIsAnAllPass)
{
    const double rate = 48000.0;
    const auto a = run (43, rate, 48000, { { "depth", 0.0f }, { "feedback", 0.0f }, { "mix", 1.0f }, { "rate", 0.3f } });
    const auto b = run (43, rate, 48000, { { "depth", 0.0f }, { "feedback", 0.0f }, { "mix", 1.0f }, { "rate", 7.0f } });
    EXPECT_EQ (a.outL, b.outL);
    EXPECT_EQ (a.outR, b.outR);

    TimeEngine e (43);
    e.prepare (rate);
    const auto p = parameters (43, { { "feedback", 0.0f }, { "mix", 1.0f } });
    std::uint32_t seed = 99;
    double in = 0, out = 0;
    for (int i = 0; i < 96000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        float l = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f, r = l;
        in += (double) l * l;
        e.process (&l, &r, p.data());
        out += (double) l * l;
    }
    EXPECT_NEAR (out / in, 1.0, 0.02);
}

// Ostrevin switched to fast covers about 63 % of the way from 0.75 to 6.3 Hz in "acceleration"
// seconds.
TEST (TimeModulation, OstrevinRotorReaches63PercentAfterTheAccelerationTime)
{
    const double rate = 48000.0;
    TimeEngine e (44);
    e.prepare (rate);
    auto p = parameters (44, { { "fast", 0.0f }, { "acceleration", 0.1f } });
    for (int i = 0; i < 96000; ++i)
    {
        float l = 0, r = 0;
        e.process (&l, &r, p.data());
    }
    EXPECT_NEAR (e.rotorSpeed, 0.75, 1e-6);
    p = parameters (44, { { "fast", 1.0f }, { "acceleration", 2.0f } });
    for (int i = 0; i < 96000; ++i)
    {
        float l = 0, r = 0;
        e.process (&l, &r, p.data());
    }
    EXPECT_NEAR ((e.rotorSpeed - 0.75) / (6.3 - 0.75), 1.0 - std::exp (-1.0), 1e-4);
}

// Restow right after prepare with no detune, spread 1 and balance 0 returns each input delayed by
// "delay" plus half a "window" (the shifter phases stand still at 0, where the second tap alone sounds).
TEST (TimeModulation, RestowWithoutDetuneDelaysByDelayPlusHalfAWindow)
{
    const auto r = run (47, 48000.0, 6000, { { "detune", 0.0f }, { "spread", 1.0f }, { "balance", 0.0f }, { "delay", 10.0f },
                                             { "window", 20.0f }, { "mix", 1.0f } });
    for (size_t i = 960; i < r.inL.size(); ++i)
    {
        ASSERT_NEAR (r.outL[i], r.inL[i - 960], 1e-6f * (1.0f + std::fabs (r.inL[i - 960]) + std::fabs (r.inR[i - 960]))) << i;
        ASSERT_NEAR (r.outR[i], r.inR[i - 960], 1e-6f * (1.0f + std::fabs (r.inL[i - 960]) + std::fabs (r.inR[i - 960]))) << i;
    }
}

// Lorvane with one voice outputs that single voice (s_0 = 0) on both channels; with "delay" 20 ms
// and no depth, it is the left input 20 ms late.
TEST (TimeModulation, LorvaneSingleVoiceIsTheDelayedLeftInputOnBothSides)
{
    const auto r = run (41, 48000.0, 6000, { { "voices", 1.0f }, { "depth", 0.0f }, { "delay", 20.0f }, { "mix", 1.0f } });
    // (Within the rounding of dry + (wet - dry) at mix 1.)
    for (size_t i = 0; i < r.inL.size(); ++i)
    {
        ASSERT_NEAR (r.outL[i], i < 960 ? 0.0f : r.inL[i - 960], 1e-6f) << i;
        ASSERT_NEAR (r.outR[i], r.outL[i], 1e-6f) << i;
    }
}

// Mistrel: with through-zero on, depth 0 and offset 0, the swept tap sits on the dry tap, so at
// polarity -1 and mix 0.5 the two cancel; the wet path alone (mix 1, no feedback) is the input
// delayed by exactly the latency.
TEST (TimeModulation, MistrelThroughZeroTapCoincidesWithTheDryTap)
{
    const auto cancel = run (42, 48000.0, 5000, { { "depth", 0.0f }, { "delay", 0.0f }, { "feedback", 0.0f }, { "polarity", -1.0f }, { "mix", 0.5f } });
    for (size_t i = 0; i < cancel.outL.size(); ++i)
        ASSERT_EQ (cancel.outL[i], 0.0f) << i;
    const auto wet = run (42, 48000.0, 5000, { { "depth", 0.0f }, { "delay", 0.0f }, { "feedback", 0.0f }, { "mix", 1.0f } });
    for (size_t i = 576; i < wet.outL.size(); ++i)
    {
        ASSERT_EQ (wet.outL[i], wet.inL[i - 576]) << i;
        ASSERT_EQ (wet.outR[i], wet.inR[i - 576]) << i;
    }
}

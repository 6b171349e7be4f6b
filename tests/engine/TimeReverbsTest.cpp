// The reverbs (31 Aurnel, 32 Bristane, 33 Colwyth, 34 Darnoch, 35 Elvestra, 40 Kellish) measured
// against what their settings promise: the decay time of the impulse response where the mapping
// implies one, the first arrivals, the gain cap, the structural identities between products.

#include "engines/time/TimeEngine.h"
#include "tests/support/TimeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vendrelsuite;

namespace
{

using timeref::Settings;
constexpr auto parameters = timeref::parametersWith;

struct Response
{
    std::vector<float> left, right;
};

Response impulse (int id, double rate, int frames, const Settings& settings, float amplitude = 1.0f)
{
    TimeEngine e (id);
    e.prepare (rate);
    const auto p = parameters (id, settings);
    Response out;
    for (int i = 0; i < frames; ++i)
    {
        float l = i == 0 ? amplitude : 0.0f, r = i == 0 ? amplitude : 0.0f;
        e.process (&l, &r, p.data());
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

// RT60 from the energy decay curve (backward-integrated energy of both channels): a straight
// line fitted between -5 and -35 dB, extended to -60 dB.
double rt60 (const Response& r, double rate)
{
    const size_t n = r.left.size();
    std::vector<double> curve (n);
    double sum = 0.0;
    for (size_t i = n; i-- > 0;)
    {
        sum += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
        curve[i] = sum;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double db = 10.0 * std::log10 (curve[i] / curve[0]);
        if (db <= -5.0 && db >= -35.0)
        {
            const double t = (double) i / rate;
            sx += t, sy += db, sxx += t * t, sxy += t * db, ++count;
        }
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

// The flattest settings: damping at its top (the least loss per pass), no predelay, wet only.
const Settings measuring = { { "damping", 18000.0f }, { "tone", 12000.0f }, { "predelay", 0.0f }, { "mix", 1.0f } };

// Decay time measured on the energy of consecutive windows one circulation long: the line
// through 10 log10 of each window's energy, from the first window down to 40 dB below it. For a
// sparse loop (few passes within 60 dB) this replaces the energy decay curve, which is a staircase
// there and whose fit depends on where the steps fall.
double rt60PerCirculation (const Response& r, double rate, double circulationSeconds)
{
    const auto period = (size_t) std::lround (circulationSeconds * rate);
    std::vector<double> energy (r.left.size() / period, 0.0);
    for (size_t i = 0; i < energy.size() * period; ++i)
        energy[i / period] += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t k = 1; k < energy.size() && energy[k] >= energy[1] * 1.0e-4; ++k)
    {
        const double t = (double) k * circulationSeconds, db = 10.0 * std::log10 (energy[k]);
        sx += t, sy += db, sxx += t * t, sxy += t * db, ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

// Kellish's mean circulation: the eight lines of (23 + 9.71 j) ms at "size" 1.
constexpr double kellishCirculation = 0.023 + 0.00971 * 3.5;

struct DecayCase
{
    int id;
    Settings settings;
    // The decay time the structure's gains imply for a "decay" setting T.
    double (*implied) (double T);
    double circulation = 0.0; // > 0: measured per circulation of this many seconds
};

} // namespace

// Where the gains imply a decay time, the impulse response (damping at its top, the least loss per
// pass) falls by 60 dB in that time, within 15 %, at short, default and long settings.
// - The scattering tanks, the waveguides (dispersion all-passes inside the loop are short) and the
//   comb bank: each loop's gain is worked out for the loop it closes, so the time is "decay".
// - Kellish with its shimmer feedback at 0 is the plain chamber.
// - Bristane with diffusion 0: its all-passes are plain delays, the circulation through both halves
//   is 79 + 29 + 93 + 23 = 224 ms, and the two gains are worked out for 108 + 122 = 230 ms of it,
//   so the time is "decay" x 224 / 230. The loop is sparse (27.6 dB per circulation at 0.5 s),
//   so it is measured per circulation.
// - Kellish at its default shimmer feedback f = 0.45 scales the reflected part of every pass by
//   1 - f on top of the decay gain: 60 / RT = 60 / T + 20 log10(1 / (1 - f)) / L with L its mean
//   circulation. The pitch-shifted mean feeding back into the alternating direction keeps some
//   energy a little longer (measured 9 to 10 % above).
// The damping low-pass still takes a little off every pass, so long settings measure a few percent
// short.
TEST (TimeReverbs, DecayTimeOfTheImpulseResponseMatchesWhatTheGainsImply)
{
    const auto plain = [] (double T) { return T; };
    const DecayCase cases[] = {
        { 31, {}, plain },
        { 33, {}, plain },
        { 34, {}, plain },
        { 35, {}, plain },
        { 40, { { "feedback", 0.0f } }, plain },
        { 32, { { "diffusion", 0.0f }, { "modulation", 0.0f } }, [] (double T) { return T * 224.0 / 230.0; }, 0.224 },
        { 40, { { "feedback", 0.45f } },
          [] (double T) { return 1.0 / (1.0 / T + std::log10 (1.0 / (1.0 - 0.45)) / (3.0 * kellishCirculation)); } },
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
        for (float decay : { 0.5f, 2.5f, 6.0f })
        {
            auto settings = measuring;
            settings.insert (settings.end(), c.settings.begin(), c.settings.end());
            settings.push_back ({ "decay", decay });
            const auto r = impulse (c.id, rate, (int) ((1.6 * decay + 0.5) * rate), settings);
            const double measured = c.circulation > 0.0 ? rt60PerCirculation (r, rate, c.circulation) : rt60 (r, rate);
            const double implied = c.implied (decay);
            EXPECT_NEAR (measured / implied, 1.0, 0.15) << describeTime (c.id).name << " decay " << decay << " measured "
                                                        << measured << " implied " << implied;
        }
}

// Bristane at its default diffusion 0.7 has no single decay time: the all-passes inside its loop
// (23 and 29 ms, coefficient c) are lossless, so every circulation still loses exactly what the
// two gains take, but they delay a frequency by anywhere from D (1 - c) / (1 + c) to
// D (1 + c) / (1 - c), so a circulation takes between 181 and 467 ms depending on frequency. The
// slow frequencies are left in the late tail: per circulation the decay reads 0.66 s at first and
// 1.05 s later for a 0.5 s setting (with diffusion 0 it reads 0.48 s throughout). Held here: the
// tail decays more slowly late than early, and diffusion 0 does not.
TEST (TimeReverbs, BristaneAllPassesInTheLoopLengthenTheLateTail)
{
    const double rate = 48000.0;
    for (const float diffusion : { 0.0f, 0.7f })
    {
        auto settings = measuring;
        settings.insert (settings.end(), { { "decay", 0.5f }, { "diffusion", diffusion }, { "modulation", 0.0f } });
        auto r = impulse (32, rate, (int) (2.5 * rate), settings);
        const auto half = (std::ptrdiff_t) (r.left.size() / 2);
        const Response early { { r.left.begin(), r.left.begin() + half }, { r.right.begin(), r.right.begin() + half } };
        const Response late { { r.left.begin() + half, r.left.end() }, { r.right.begin() + half, r.right.end() } };
        const double ratio = rt60PerCirculation (late, rate, 0.224) / rt60PerCirculation (early, rate, 0.224);
        if (diffusion == 0.0f)
            EXPECT_NEAR (ratio, 1.0, 0.05);
        else
            EXPECT_GT (ratio, 1.2);
    }
}

// Bristane at its default diffusion and Kellish at its strongest shimmer feedback still decay
// longer for longer settings and stay finite.
TEST (TimeReverbs, BristaneAndShimmeringKellishDecayLongerForLongerSettings)
{
    const double rate = 48000.0;
    for (int id : { 32, 40 })
    {
        double previous = 0.0;
        for (float decay : { 0.5f, 2.5f, 6.0f })
        {
            auto settings = measuring;
            settings.push_back ({ "decay", decay });
            settings.push_back ({ "feedback", 0.8f });
            const double measured = rt60 (impulse (id, rate, (int) ((1.6 * decay + 0.5) * rate), settings), rate);
            EXPECT_GT (measured, previous) << id << " " << decay;
            previous = measured;
        }
    }
}

TEST (TimeReverbs, DecayGainIsCappedAndFollowsTheLoopLength)
{
    TimeEngine e (31);
    e.prepare (48000.0);
    const double d23 = 0.023 * 48000.0;
    EXPECT_FLOAT_EQ (e.decayGain (d23, 0.15f, 0), (float) std::pow (10.0, -3.0 * 0.023 / 0.15)); // about 0.35
    EXPECT_NEAR (e.decayGain (d23, 0.15f, 0), 0.346f, 0.001f);
    // The cap: a short loop with a long decay would ask for more than 0.9995.
    EXPECT_EQ (e.decayGain (1.0, 12.0f, 1), 0.9995f);
    // The cached answer for unchanged inputs is the one just computed; a change recomputes it.
    EXPECT_EQ (e.decayGain (d23, 2.5f, 2), e.decayGain (d23, 2.5f, 2));
    EXPECT_NE (e.decayGain (d23, 2.5f, 2), e.decayGain (d23 * 1.5, 2.5f, 2));
}

// A unit impulse into Aurnel at size 1 first reaches the late output 23 ms after the predelay:
// the input diffuser passes part of the impulse at once into the shortest line.
TEST (TimeReverbs, AurnelFirstLateArrivalIs23MsAfterThePredelay)
{
    const double rate = 48000.0;
    const auto r = impulse (31, rate, 4000, { { "size", 1.0f }, { "predelay", 10.0f }, { "mix", 1.0f } });
    int first = -1;
    for (size_t i = 0; i < r.left.size() && first < 0; ++i)
        if (r.left[i] != 0.0f || r.right[i] != 0.0f)
            first = (int) i;
    // 10 ms predelay + 23 ms line = 33 ms = 1584 samples; the line's 1104-sample delay reads
    // the sample written exactly then.
    EXPECT_EQ (first, 480 + 1104);
}

// With width 0 every reverb's wet output is mono. A stereo programme goes in, then silence: from
// then on the dry pair is 0 and the output is the wet pair itself.
TEST (TimeReverbs, WidthZeroGivesAMonoWetSignal)
{
    for (int id : { 31, 32, 33, 34, 35, 40 })
    {
        TimeEngine e (id);
        e.prepare (44100.0);
        const auto p = parameters (id, { { "width", 0.0f }, { "mix", 1.0f } });
        const timeref::Programme s (10000, 44100.0);
        for (int i = 0; i < 40000; ++i)
        {
            float l = i < 10000 ? s.left[(size_t) i] : 0.0f, r = i < 10000 ? s.right[(size_t) i] : 0.0f;
            e.process (&l, &r, p.data());
            if (i >= 10000)
                ASSERT_EQ (l, r) << id << " at " << i;
        }
    }
}

// Kellish with shimmer feedback 0 is the plain eight-line chamber with diffusion 0.65 and no
// predelay: sample for sample Aurnel at those settings.
TEST (TimeReverbs, KellishWithoutFeedbackIsTheEightLineChamber)
{
    TimeEngine kellish (40), aurnel (31);
    kellish.prepare (48000.0);
    aurnel.prepare (48000.0);
    const auto pk = parameters (40, { { "feedback", 0.0f }, { "size", 1.3f }, { "decay", 3.0f }, { "damping", 9000.0f }, { "width", 1.4f }, { "mix", 0.7f } });
    const auto pa = parameters (31, { { "diffusion", 0.65f }, { "predelay", 0.0f }, { "size", 1.3f }, { "decay", 3.0f }, { "damping", 9000.0f }, { "width", 1.4f }, { "mix", 0.7f } });
    const timeref::Programme s (48000, 48000.0);
    for (int i = 0; i < 48000; ++i)
    {
        float l1 = s.left[(size_t) i], r1 = s.right[(size_t) i], l2 = l1, r2 = r1;
        kellish.process (&l1, &r1, pk.data());
        aurnel.process (&l2, &r2, pa.data());
        ASSERT_EQ (l1, l2) << i;
        ASSERT_EQ (r1, r2) << i;
    }
}

// With "shift" 0 Kellish's shifter phase stands still at 0; with +12 semitones it moves by
// (1 - 2) / (0.06 sr) per call, that is once round the 60 ms window every 60 ms.
TEST (TimeReverbs, KellishShifterPhaseFollowsTheShift)
{
    for (float shift : { 0.0f, 12.0f })
    {
        TimeEngine e (40);
        e.prepare (48000.0);
        const auto p = parameters (40, { { "shift", shift } });
        for (int i = 0; i < 1440; ++i)
        {
            float l = 0.1f, r = 0.1f;
            e.process (&l, &r, p.data());
        }
        if (shift == 0.0f)
            EXPECT_EQ (e.shiftPhase[0], 0.0);
        else
            EXPECT_NEAR (e.shiftPhase[0], 0.5, 1e-9); // 1440 calls = half a window
    }
}

// Darnoch's "early / late": at 0 only the six image taps sound (nothing after the last one while
// the predelay lines hold the impulse), at 1 only the tank (nothing before its shortest line).
TEST (TimeReverbs, DarnochEarlyLateSeparatesImageTapsAndTank)
{
    const double rate = 48000.0;
    const float size = 1.0f, predelay = 5.0f;
    const auto early = impulse (34, rate, 6000, { { "earlylate", 0.0f }, { "size", size }, { "predelay", predelay }, { "mix", 1.0f } });
    const double lastTap = ((4.7 * 5 + 4.8) * size + predelay) * 0.001 * rate;
    for (size_t i = (size_t) lastTap + 2; i < early.left.size(); ++i)
        ASSERT_TRUE (early.left[i] == 0.0f && early.right[i] == 0.0f) << i;
    // The taps read after this call's input went in, so a delay of d reaches the impulse at call
    // d - 1 (between two calls for a fractional d).
    const double firstTap = (3.1 * size + predelay) * 0.001 * rate;
    EXPECT_NE (early.left[(size_t) firstTap - 1] + early.left[(size_t) firstTap], 0.0f);
    for (int i = 0; i < (int) firstTap - 1; ++i)
        ASSERT_TRUE (early.left[(size_t) i] == 0.0f && early.right[(size_t) i] == 0.0f) << i;

    const auto late = impulse (34, rate, 6000, { { "earlylate", 1.0f }, { "size", size }, { "predelay", predelay }, { "mix", 1.0f } });
    const int firstLate = (int) ((11.0 * size + predelay) * 0.001 * rate);
    for (int i = 0; i < firstLate; ++i)
        ASSERT_TRUE (late.left[(size_t) i] == 0.0f && late.right[(size_t) i] == 0.0f) << i;
    EXPECT_NE (late.left[(size_t) firstLate], 0.0f);
}

// Colwyth at drive 1 is close to linear for quiet input (a thousandth of the level gives a
// thousandth of the output); loud input is soft-limited inside the loops, so the wet output stays
// bounded however hard it is driven.
TEST (TimeReverbs, ColwythIsLinearWhenQuietAndSoftLimitedWhenLoud)
{
    const double rate = 48000.0;
    const auto unit = impulse (33, rate, 20000, { { "mix", 1.0f } }, 0.01f);
    const auto quiet = impulse (33, rate, 20000, { { "mix", 1.0f } }, 0.00001f);
    for (size_t i = 0; i < unit.left.size(); i += 7)
        ASSERT_NEAR (quiet.left[i] * 1000.0f, unit.left[i], 1e-4f * (1.0f + std::fabs (unit.left[i]))) << i;

    TimeEngine e (33);
    e.prepare (rate);
    const auto p = parameters (33, { { "mix", 1.0f }, { "drive", 3.0f }, { "width", 1.0f } });
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        float l = i % 200 < 100 ? 100.0f : -100.0f, r = l;
        e.process (&l, &r, p.data());
        peak = std::max (peak, std::max (std::fabs (l), std::fabs (r)));
    }
    EXPECT_LT (peak, 1.5f); // each loop holds at most 1 / drive after tanh, the outputs mix them with weights summing to 1.25
}

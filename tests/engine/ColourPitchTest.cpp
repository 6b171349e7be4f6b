// The pitch products 50 Yarrel and 51 Wyncote: the tracker on pure and harmonic tones at the
// common rates, its lower limit and its silence threshold; the scale quantiser's worked notes;
// the corrector measured on its output audio; the harmony's stereo placement and intervals; both
// against the slow reference on a sung tone (the family sweep, with the reference on its own
// programme, runs in ColourModelsTest).

#include "engines/colour/ColourEngine.h"
#include "catalog/ColourParameters.h"
#include "tests/support/ColourPitchReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using vendrelsuite::ColourEngine;
using vendrelsuite::colour::PitchTracker;
using vendrelsuite::colour::quantiseToScale;
namespace params = vendrelsuite::colourparams;

namespace
{

constexpr double twoPi = 6.283185307179586;

// A tone as a function of time: its phase in cycles at t, and the waveform of one cycle.
using Signal = std::function<float (double t)>;

Signal sine (double f, double amplitude = 0.5)
{
    return [=] (double t) { return (float) (amplitude * std::sin (twoPi * f * t)); };
}

Signal sawtooth (double f)
{
    return [=] (double t) { const double c = f * t; return (float) (0.8 * (c - std::floor (c)) - 0.4); };
}

// Six harmonics falling as 1/k on a fundamental with a 5.5 Hz vibrato of +-depth semitones: the
// phase is the integral of f0 2^(depth sin(2 pi 5.5 t) / 12), summed numerically at the rate.
struct Vibrato
{
    double f0, depth, rate;
    double phase = 0.0;
    float next()
    {
        double y = 0.0;
        for (int k = 1; k <= 6; ++k)
            y += std::sin (twoPi * k * phase) / k;
        phase += f0 * std::pow (2.0, depth * std::sin (twoPi * 5.5 * (phase / f0)) / 12.0) / rate;
        return (float) (0.25 * y);
    }
};

// Feeds `seconds` of the signal to a fresh tracker; returns every frequency it reported after
// the first 0.2 s (one per analysis).
std::vector<float> track (double rate, const std::function<float (int)>& input, double seconds = 0.6)
{
    PitchTracker tracker;
    tracker.prepare (rate);
    std::vector<float> reports;
    const int frames = (int) (seconds * rate), settle = (int) (0.2 * rate);
    const int every = 128 * tracker.decimationFactor;
    for (int i = 0; i < frames; ++i)
    {
        const float x = input (i);
        tracker.push (x, x);
        if (i >= settle && (i + 1) % every == 0)
            reports.push_back (tracker.detected);
    }
    return reports;
}

std::vector<float> defaults (int id)
{
    const auto d = vendrelsuite::describeColour (id);
    std::vector<float> p (32, 0.0f);
    for (int j = 0; j < d.parameterCount; ++j)
        p[(size_t) j] = d.parameters[j].defaultValue;
    return p;
}

// The frequency of a steady tone from its zero crossings (rising, interpolated) in s[from, end).
double measuredFrequency (const std::vector<float>& s, std::size_t from, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            const double at = (double) (i - 1) + (double) s[i - 1] / ((double) s[i - 1] - (double) s[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    return crossings > 0 ? rate * crossings / (last - first) : 0.0;
}

// The level of the component at f in s[from, end), by correlation with a sine and a cosine.
double levelAt (const std::vector<float>& s, std::size_t from, double f, double rate)
{
    double c = 0.0, q = 0.0;
    for (std::size_t i = from; i < s.size(); ++i)
    {
        c += s[i] * std::cos (twoPi * f * (double) i / rate);
        q += s[i] * std::sin (twoPi * f * (double) i / rate);
    }
    return 2.0 * std::hypot (c, q) / (double) (s.size() - from);
}

} // namespace

TEST (ColourPitchTracker, FindsTonesWithinOneLagStepAtTheCommonRates)
{
    // The period of f0 in decimated samples is P = Fd / f0; the report Fd / L must have the
    // lag L within one step of P.
    struct Case { const char* name; double f0; double spread; std::function<Signal ()> make; };
    const Case cases[] = {
        { "sine 110", 110.0, 0.0, [] { return sine (110.0); } },
        { "sine 220", 220.0, 0.0, [] { return sine (220.0); } },
        { "sine 440", 440.0, 0.0, [] { return sine (440.0); } },
        { "sine 880", 880.0, 0.0, [] { return sine (880.0); } },
        { "sawtooth 147", 147.0, 0.0, [] { return sawtooth (147.0); } },
        { "sawtooth 330", 330.0, 0.0, [] { return sawtooth (330.0); } },
    };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int D = std::max (1, (int) (rate / 8000.0));
        const double Fd = rate / D;
        for (const auto& c : cases)
        {
            const Signal s = c.make();
            const auto reports = track (rate, [&] (int i) { return s (i / rate); });
            const double P = Fd / c.f0;
            for (float f : reports)
            {
                ASSERT_GT (f, 0.0f) << c.name << " at " << rate;
                const double L = Fd / f;
                EXPECT_NEAR (L, std::round (L), 1e-3) << c.name; // a whole lag (f is a float)
                EXPECT_LE (std::fabs (L - P), 1.0) << c.name << " at " << rate << ": " << f << " Hz";
            }
        }

        // The sung tone: 196 Hz +-0.5 semitone. Every report lies within one lag step of the
        // range the vibrato sweeps.
        Vibrato v { 196.0, 0.5, rate };
        const auto reports = track (rate, [&] (int) { return v.next(); }, 1.0);
        const double low = 196.0 * std::pow (2.0, -0.5 / 12.0), high = 196.0 * std::pow (2.0, 0.5 / 12.0);
        for (float f : reports)
        {
            ASSERT_GT (f, 0.0f) << "vibrato at " << rate;
            EXPECT_GE (Fd / f, Fd / high - 1.0) << rate << ": " << f;
            EXPECT_LE (Fd / f, Fd / low + 1.0) << rate << ": " << f;
        }
    }

    // The worked value: 220 Hz at 48 kHz is period 36 at 8 kHz, 8000 / 36 = 222.2 Hz.
    const Signal s = sine (220.0);
    for (float f : track (48000.0, [&] (int i) { return s (i / 48000.0); }))
        EXPECT_FLOAT_EQ (f, (float) (8000.0 / 36.0));
}

TEST (ColourPitchTracker, ReportsNoPitchBelowItsRangeOrTheSilenceThreshold)
{
    // Below 65 Hz the period is longer than the longest lag (123 at 8 kHz): no report, rather
    // than the shortest lag, where the correlation of a slow tone is still high.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double f0 : { 30.0, 45.0, 60.0 })
        {
            const Signal s = sine (f0);
            for (float f : track (rate, [&] (int i) { return s (i / rate); }))
                ASSERT_EQ (f, 0.0f) << f0 << " Hz at " << rate;
        }
    // A 70 Hz tone is inside the range and found, although its correlation at the shortest lag
    // is above 0.88 and falling.
    const Signal low = sine (70.0);
    for (float f : track (48000.0, [&] (int i) { return low (i / 48000.0); }))
        EXPECT_NEAR (f, 70.0, 70.0 / 113.0) << "70 Hz";

    // The window energy of a sine of amplitude A is about 256 A^2: 5e-4 stays below 1e-4, and
    // 1e-3 (4 times the energy) is heard.
    for (const auto& [amplitude, heard] : { std::pair { 5e-4, false }, std::pair { 1e-3, true } })
    {
        const Signal s = sine (220.0, amplitude);
        for (float f : track (48000.0, [&] (int i) { return s (i / 48000.0); }))
            EXPECT_EQ (f > 0.0f, heard) << amplitude;
    }

    // White noise has no period.
    std::uint32_t state = 12345u;
    const auto noise = [&] (int)
    {
        state = state * 1664525u + 1013904223u;
        return (float) state / 4294967296.0f - 0.5f;
    };
    for (float f : track (48000.0, noise))
        EXPECT_EQ (f, 0.0f);
}

TEST (ColourPitchTracker, CorrelationSumsTakeOneFixedOrderInEveryForm)
{
    // Values spread over twelve decades make every regrouping of the sums show in the last bits:
    // the vector form, the portable form and the reference's term-by-term lanes must agree
    // exactly, for the window against itself and against lagged copies.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_int_distribution<int> decade (-6, 6);
    std::vector<double> values (1024);
    for (int trial = 0; trial < 50; ++trial)
    {
        for (double& v : values)
            v = (double) (unit (random) * std::pow (10.0f, (float) decade (random)));
        const double* a = values.data() + 512;
        for (int lag : { 0, 2, 37, 400 })
        {
            const double* b = a - lag;
            const auto fast = vendrelsuite::colour::correlationSums (a, b);
            const auto portable = vendrelsuite::colour::correlationSumsPortable (a, b);
            const double ab = colourpitchref::Tracker::laneSum ([&] (int n) { return a[512 - n]; }, [&] (int n) { return b[512 - n]; });
            const double bb = colourpitchref::Tracker::laneSum ([&] (int n) { return b[512 - n]; }, [&] (int n) { return b[512 - n]; });
            ASSERT_EQ (fast.ab, portable.ab) << trial << " lag " << lag;
            ASSERT_EQ (fast.bb, portable.bb) << trial << " lag " << lag;
            ASSERT_EQ (fast.ab, ab) << trial << " lag " << lag;
            ASSERT_EQ (fast.bb, bb) << trial << " lag " << lag;
        }
    }
}

TEST (ColourPitchScale, NearestMemberOfTheKeyAndScaleWithTiesGoingDown)
{
    struct Case { double v; float key; float scale; double want; };
    const Case cases[] = {
        { 61.4, 0.0f, 1.0f, 62.0 },  // C major: between C sharp and D, D is a member
        { 63.0, 0.0f, 1.0f, 62.0 },  // halfway between D and E: the lower
        { 66.0, 0.0f, 1.0f, 65.0 },  // F sharp: F and G are equally near, F wins
        { 64.6, 0.0f, 1.0f, 65.0 },
        { 63.0, 0.0f, 2.0f, 63.0 },  // C minor holds E flat
        { 61.4, 0.0f, 0.0f, 61.0 },  // chromatic: plain rounding
        { 61.5, 0.0f, 0.0f, 62.0 },  // halves away from zero
        { 61.0, 2.0f, 1.0f, 61.0 },  // D major holds C sharp
        { 60.0, 2.0f, 1.0f, 59.0 },  // C is not in D major; B and C sharp tie, B wins
        { 61.2, 1.6f, 0.6f, 61.0 },  // key and scale round to 2 and 1
        { -3.0, 0.0f, 2.0f, -4.0 },  // negative notes: pitch classes wrap upward
    };
    for (const auto& c : cases)
        EXPECT_EQ (quantiseToScale (c.v, c.key, c.scale), c.want) << c.v << " key " << c.key << " scale " << c.scale;
}

TEST (ColourPitchProducts, LatencyIsThirtyMillisecondsAndAmountZeroIsTheDelayedDry)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ColourEngine e (50);
        e.prepare (rate);
        ASSERT_EQ (e.latencySamples(), (int) (0.03 * rate));
        auto p = defaults (50);
        p[params::yarrel::amount] = 0.0f;
        Vibrato v { 450.0, 0.3, rate };
        std::vector<float> in;
        for (int i = 0; i < (int) (0.5 * rate); ++i)
        {
            in.push_back (v.next());
            float l = in.back(), r = 0.5f * in.back();
            e.process (&l, &r, p.data());
            const float want = i >= e.latency ? in[(size_t) (i - e.latency)] : 0.0f;
            ASSERT_EQ (l, want) << rate << " sample " << i;
            ASSERT_EQ (r, 0.5f * want) << rate << " sample " << i;
        }
        EXPECT_GT (e.tracker.detected, 0.0f); // the pitch was heard; only the amount held it
        EXPECT_EQ (e.shifter.ratio, 1.0f);
    }
    EXPECT_EQ (ColourEngine (51).latencySamples(), 0); // before prepare
}

TEST (ColourPitchProducts, YarrelPullsA450HzToneTo440)
{
    // 450 Hz is note 69.39; in C major the nearest member is A (69). The tracker hears a whole
    // lag, Fd / L, so the ratio is 440 / (Fd / L) and the output lies at 450 x 440 / (Fd / L):
    // exactly 440 Hz where 450 Hz is a whole lag (36 kHz: Fd 9000, L 20), 445.5 Hz at 48 kHz
    // (L 18, heard as 444.4 Hz) and 449.0 Hz at 44.1 kHz (L 20 at 8820, heard as 441 Hz).
    // The output's frequency is measured by its zero crossings once the 40 ms retune has settled.
    struct Case { double rate; double heard; };
    for (const auto c : { Case { 36000.0, 450.0 }, Case { 48000.0, 8000.0 / 18.0 }, Case { 44100.0, 441.0 } })
    {
        ColourEngine e (50);
        e.prepare (c.rate);
        const auto p = defaults (50);
        std::vector<float> out;
        for (int i = 0; i < (int) (1.5 * c.rate); ++i)
        {
            float l = 0.5f * (float) std::sin (twoPi * 450.0 * i / c.rate), r = l;
            e.process (&l, &r, p.data());
            out.push_back (l);
        }
        ASSERT_FLOAT_EQ (e.tracker.detected, (float) c.heard) << c.rate;
        const auto from = (std::size_t) (0.5 * c.rate);
        const double want = 450.0 * 440.0 / c.heard;
        EXPECT_NEAR (measuredFrequency (out, from, c.rate), want, 0.5) << c.rate;
        if (c.rate == 36000.0)
            EXPECT_LT (levelAt (out, from, 450.0, c.rate), 0.1 * levelAt (out, from, 440.0, c.rate));
    }
}

// Wyncote on a steady mono C: each output is written down for the settings given.
struct Harmony
{
    std::vector<float> left, right;
    ColourEngine engine { 51 };

    Harmony (float interval1, float interval2, float spread, double f0 = 261.63)
    {
        auto p = defaults (51);
        p[params::wyncote::interval1] = interval1;
        p[params::wyncote::interval2] = interval2;
        p[params::wyncote::spread] = spread;
        p[params::wyncote::mix] = 1.0f;
        engine.prepare (48000.0);
        for (int i = 0; i < 72000; ++i)
        {
            float l = 0.5f * (float) std::sin (twoPi * f0 * i / 48000.0), r = l;
            engine.process (&l, &r, p.data());
            left.push_back (l);
            right.push_back (r);
        }
    }
};

TEST (ColourPitchProducts, WyncoteSpreadOnePutsVoiceOneLeftAndVoiceTwoRight)
{
    // With spread 1 the left holds voice 1 alone: moving voice 2 leaves it bit for bit, and
    // the right likewise ignores voice 1. With spread 0 both voices sound on both sides.
    const Harmony base (4.0f, 7.0f, 1.0f), otherTwo (4.0f, -5.0f, 1.0f), otherOne (-8.0f, 7.0f, 1.0f);
    EXPECT_EQ (base.left, otherTwo.left);
    EXPECT_NE (base.right, otherTwo.right);
    EXPECT_EQ (base.right, otherOne.right);
    EXPECT_NE (base.left, otherOne.left);

    const Harmony together (4.0f, 7.0f, 0.0f), togetherOtherTwo (4.0f, -5.0f, 0.0f);
    EXPECT_EQ (together.left, together.right);
    EXPECT_NE (together.left, togetherOtherTwo.left);
}

TEST (ColourPitchProducts, WyncoteIntervalsFollowTheScale)
{
    // The C at 261.63 Hz is heard as 8000 / 31 = 258.06 Hz (note 59.77). Under C major voice 1
    // at +4 (63.77) goes to E (64) and voice 2 at +3 (62.77) to D (62): E flat is not in the
    // scale. Each voice's ratio is 2^((t - n) / 12). The output is measured too; the splices
    // bend a crossing count by a fraction of a semitone, far less than voice 2's 0.77 semitone
    // step from the plain interval.
    const Harmony h (4.0f, 3.0f, 1.0f);
    ASSERT_FLOAT_EQ (h.engine.tracker.detected, (float) (8000.0 / 31.0));
    const double n = 69.0 + 12.0 * std::log2 ((8000.0 / 31.0) / 440.0);
    const double note[2] { 64.0, 62.0 };
    const std::vector<float>* side[2] { &h.left, &h.right };
    for (int c = 0; c < 2; ++c)
    {
        const double ratio = std::pow (2.0, (note[c] - n) / 12.0);
        // The float ratio stops moving once a step rounds away, 5.7e-5 short of its target here.
        EXPECT_NEAR (h.engine.harmony[c].ratio, ratio, 1e-4) << "voice " << c + 1;
        const double measured = measuredFrequency (*side[c], 24000, 48000.0);
        EXPECT_NEAR (12.0 * std::log2 (measured / (261.63 * ratio)), 0.0, 0.25) << "voice " << c + 1 << ": " << measured << " Hz";
    }
}

TEST (ColourPitchProducts, WyncoteWithoutPitchHarmonisesNoteSixty)
{
    // Noise has no period: the voices take the interval from note 60 in the scale. In D minor
    // (key 2, scale 2: D E F G A B flat C), 60 + 4 = 64 is E, so voice 1's ratio is 2^(4/12); 60 + 7
    // is G (67), 2^(7/12).
    auto p = defaults (51);
    p[params::wyncote::key] = 2.0f;
    p[params::wyncote::scale] = 2.0f;
    ColourEngine e (51);
    e.prepare (48000.0);
    std::uint32_t state = 99u;
    for (int i = 0; i < 24000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        float l = (float) state / 4294967296.0f - 0.5f, r = l;
        e.process (&l, &r, p.data());
    }
    EXPECT_EQ (e.tracker.detected, 0.0f);
    EXPECT_NEAR (e.harmony[0].ratio, std::pow (2.0, 4.0 / 12.0), 1e-4);
    EXPECT_NEAR (e.harmony[1].ratio, std::pow (2.0, 7.0 / 12.0), 1e-4);
}

TEST (ColourPitchProducts, MatchTheSlowReferenceOnASungToneSampleForSample)
{
    // The family sweep's programme has no pitch inside the tracker's range, so here a sung tone
    // gliding from 150 to 600 Hz with vibrato, every parameter sweeping its range, drives the
    // corrector and the voices through detection, loss of pitch (a silent gap) and splices.
    for (int id : { 50, 51 })
        for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0 })
        {
            const auto d = vendrelsuite::describeColour (id);
            ColourEngine engine (id);
            engine.prepare (rate);
            colourpitchref::Reference reference (id, rate);
            const int frames = (int) (2.0 * rate);
            Vibrato v { 150.0, 0.4, rate };
            bool heard = false, shifted = false;
            for (int i = 0; i < frames; ++i)
            {
                v.f0 = 150.0 * std::pow (4.0, (double) i / frames);
                const float x = (i > frames / 2 && i < frames / 2 + (int) (0.15 * rate)) ? 0.0f : v.next();
                std::vector<float> p (32, 0.0f);
                for (int j = 0; j < d.parameterCount; ++j)
                {
                    const auto& s = d.parameters[j];
                    const double phase = std::fmod ((double) i / frames * (1.0 + 0.6 * j) + 0.3 * j, 1.0);
                    p[(size_t) j] = (float) (s.minimum + (s.maximum - s.minimum) * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase));
                }
                float el = x, er = 0.8f * x, rl = el, rr = er;
                engine.process (&el, &er, p.data());
                reference.run (rl, rr, p.data());
                ASSERT_EQ (el, rl) << id << " at " << rate << ", sample " << i;
                ASSERT_EQ (er, rr) << id << " at " << rate << ", sample " << i;
                heard = heard || engine.tracker.detected > 0.0f;
                shifted = shifted || std::fabs (engine.shifter.ratio - 1.0f) > 0.01f || std::fabs (engine.harmony[0].ratio - 1.0f) > 0.01f;
            }
            EXPECT_TRUE (heard && shifted) << id << " at " << rate;
        }
}

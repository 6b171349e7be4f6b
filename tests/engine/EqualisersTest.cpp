// The eight equalisers (catalog IDs 11 to 18): a sample-exact comparison of every product with a
// slow model written out from the formulas, coefficient values worked by hand, the magnitude
// response measured with sines against the analytic cascade, Wessik's detectors, meters and
// reduction on a burst, Ombrel's mid/side path, and the edges that matter.

#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using vendrelsuite::DynamicsEngine;

namespace
{

constexpr int lintara = 11, quoben = 12, sayle = 13, gorrim = 14, pelloc = 15, zantry = 16, wessik = 17, ombrel = 18;
constexpr double twoPi = 6.283185307179586;

//==============================================================================
// The slow model. Every section is designed afresh on every sample (a design is a pure function
// of its request, so caching must not change a single bit), straight from the cookbook formulas.
enum Type { LP, HP, BP, PK, LS, HS };

struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    void design (Type type, double f, double q, double gainDb, double rate)
    {
        f = std::min (0.45 * rate, std::max (f, 5.0));
        q = q < 0.2 ? 0.2 : std::min (20.0, q);
        const double w = twoPi * f / rate, c = std::cos (w), s = std::sin (w);
        // The fixed-Q (0.707) sections take alpha = sin w / 1.414.
        const double alpha = q == 0.707 ? s / 1.414 : s / (2.0 * q);
        const double A = std::pow (10.0, gainDb / 40.0);
        double n[3], d[3];
        if (type == HP)
        {
            n[0] = (1 + c) / 2; n[1] = -(1 + c); n[2] = (1 + c) / 2;
            d[0] = 1 + alpha; d[1] = -2 * c; d[2] = 1 - alpha;
        }
        else if (type == BP)
        {
            n[0] = alpha; n[1] = 0; n[2] = -alpha;
            d[0] = 1 + alpha; d[1] = -2 * c; d[2] = 1 - alpha;
        }
        else if (type == PK)
        {
            n[0] = 1 + alpha * A; n[1] = -2 * c; n[2] = 1 - alpha * A;
            d[0] = 1 + alpha / A; d[1] = -2 * c; d[2] = 1 - alpha / A;
        }
        else // shelves: Q is the slope, limited to 0.25..1
        {
            const double t = q < 0.25 ? 3.0 : q > 1.0 ? 0.0 : 1.0 / q - 1.0;
            const double beta = 2 * std::sqrt (A) * (s / 2) * std::sqrt ((A + 1 / A) * t + 2);
            const double sign = type == LS ? 1.0 : -1.0; // a high shelf mirrors the cosine terms
            n[0] = A * ((A + 1) - sign * (A - 1) * c + beta);
            n[1] = sign * 2 * A * ((A - 1) - sign * (A + 1) * c);
            n[2] = A * ((A + 1) - sign * (A - 1) * c - beta);
            d[0] = (A + 1) + sign * (A - 1) * c + beta;
            d[1] = -sign * 2 * ((A - 1) + sign * (A + 1) * c);
            d[2] = (A + 1) + sign * (A - 1) * c - beta;
        }
        b0 = n[0] / d[0]; b1 = n[1] / d[0]; b2 = n[2] / d[0]; a1 = d[1] / d[0]; a2 = d[2] / d[0];
    }

    // Transposed direct form II; both states become zero together once both are below 1e-25.
    float run (float in)
    {
        const double x = in, y = b0 * x + z1;
        const double n1 = b1 * x - a1 * y + z2, n2 = b2 * x - a2 * y;
        const bool settled = std::fabs (n1) < 1e-25 && std::fabs (n2) < 1e-25;
        z1 = settled ? 0.0 : n1;
        z2 = settled ? 0.0 : n2;
        return (float) y;
    }

    std::complex<double> response (double w) const
    {
        const std::complex<double> z1i = std::polar (1.0, -w), z2i = z1i * z1i;
        return (b0 + b1 * z1i + b2 * z2i) / (1.0 + a1 * z1i + a2 * z2i);
    }
};

float powf10 (float x) { return (float) std::pow (10.0, (double) x); }

struct Reference
{
    int id;
    double rate;
    Section s[32];
    float level[4] {}, meters[4] {}, reduction = 0.0f;

    void pair (int k, Type type, double f, double q, double g, float& l, float& r)
    {
        s[2 * k].design (type, f, q, g, rate);
        s[2 * k + 1].design (type, f, q, g, rate);
        l = s[2 * k].run (l);
        r = s[2 * k + 1].run (r);
    }

    void step (float& left, float& right, const float* raw)
    {
        const auto d = vendrelsuite::describeDynamics (id);
        float p[32] {};
        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& spec = d.parameters[i];
            p[i] = std::isfinite (raw[i]) ? std::fmin (spec.maximum, std::fmax (spec.minimum, raw[i])) : spec.defaultValue;
        }
        const float L = std::isfinite (left) ? left : 0.0f, R = std::isfinite (right) ? right : 0.0f;
        float l = L, r = R, mix = 1.0f;
        reduction = 0.0f;

        switch (id)
        {
            case lintara:
                pair (0, LS, p[2], 0.7, p[0], l, r);
                pair (1, LS, 1.8f * p[2], 0.55, -p[1], l, r);
                pair (2, PK, p[5], p[6], p[3], l, r);
                pair (3, HS, 1.3f * p[5], 0.65, -p[4], l, r);
                l *= powf10 (0.05f * p[7]); r *= powf10 (0.05f * p[7]);
                break;
            case quoben:
                pair (0, HP, p[0], 0.707, 0, l, r);
                pair (1, LS, 110, 0.7, p[1], l, r);
                pair (2, PK, p[2], p[4], p[3], l, r);
                pair (3, HS, 9000, 0.7, p[5], l, r);
                l *= powf10 (0.05f * p[6]); r *= powf10 (0.05f * p[6]);
                mix = 0.01f * p[7];
                break;
            case sayle:
                pair (0, HS, p[0], p[2], p[1], l, r);
                l *= powf10 (0.05f * p[3]); r *= powf10 (0.05f * p[3]);
                mix = 0.01f * p[4];
                break;
            case gorrim:
                pair (0, HP, p[0], p[3], 0, l, r);
                pair (1, LS, p[1], 0.8, p[2], l, r);
                l *= powf10 (0.05f * p[4]); r *= powf10 (0.05f * p[4]);
                mix = 0.01f * p[5];
                break;
            case pelloc:
            {
                const float base[] = { 60, 180, 540, 1600, 4800, 12000 };
                for (int b = 0; b < 6; ++b)
                    pair (b, PK, std::fmax (base[b] * p[6], 5.0f), p[7], p[b], l, r);
                break;
            }
            case zantry:
            {
                const float base[] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
                for (int b = 0; b < 12; ++b)
                    pair (b, PK, base[b], 1.1f + 0.09f * std::fabs (p[b]), p[b], l, r);
                l *= powf10 (0.05f * p[12]); r *= powf10 (0.05f * p[12]);
                break;
            }
            case wessik:
            {
                const float base[] = { 120, 600, 2800, 9000 };
                for (int b = 0; b < 4; ++b)
                {
                    const double f = std::fmax (base[b] * p[4], 5.0f);
                    s[24 + 2 * b].design (BP, f, p[5], 0, rate);
                    s[25 + 2 * b].design (BP, f, p[5], 0, rate);
                    const float bl = s[24 + 2 * b].run (L), br = s[25 + 2 * b].run (R);
                    const float dp = std::fmax (std::fabs (br), std::fabs (bl));
                    const double ms = dp > level[b] ? 5.0 : 100.0;
                    const float k = (float) std::expm1 (-1.0 / (ms * rate * 0.001));
                    float e = level[b] - (dp - level[b]) * k;
                    level[b] = std::fabs (e) < 1e-25f ? 0.0f : e;
                    const float db = 20.0f * (float) std::log10 ((double) std::fmax (level[b], 1e-12f));
                    const float a = std::fmin (1.0f, std::fmax (0.0f, (db - p[6]) / 18.0f));
                    meters[b] = a * p[b];
                    pair (b, PK, f, p[5], meters[b], l, r);
                    reduction = std::fmax (reduction, -meters[b]);
                }
                mix = 0.01f * p[7];
                break;
            }
            case ombrel:
            {
                s[0].design (LS, p[4], 0.7, p[0], rate);
                s[1].design (LS, p[4], 0.7, p[2], rate);
                s[2].design (HS, p[5], 0.7, p[1], rate);
                s[3].design (HS, p[5], 0.7, p[3], rate);
                const float h = 0.70710677f, o = powf10 (0.05f * p[6]);
                const float m = s[2].run (s[0].run ((L + R) * h));
                const float sd = s[3].run (s[1].run ((L - R) * h));
                l = (m + sd) * h * o;
                r = (m - sd) * h * o;
                mix = 0.01f * p[7];
                break;
            }
            default: break;
        }
        left = L + (l - L) * mix;
        right = R + (r - R) * mix;
    }
};

//==============================================================================
struct Stereo
{
    std::vector<float> left, right;
};

// Two tones and a bass per side, plus decaying noise hits every 25 ms, peaking near 0.9.
Stereo programme (int frames, double rate)
{
    Stereo s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    std::uint32_t seed = 11u;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const double t = i / rate;
        const float hit = (float) std::exp (-std::fmod (t, 0.025) * 150.0) * noise;
        s.left[(size_t) i] = 0.3f * hit + 0.25f * (float) std::sin (twoPi * 97.0 * t) + 0.2f * (float) std::sin (twoPi * 2300.0 * t);
        s.right[(size_t) i] = 0.35f * hit + 0.3f * (float) std::sin (twoPi * 61.0 * t) - 0.15f * (float) std::sin (twoPi * 9100.0 * t);
    }
    return s;
}

std::vector<float> defaultsOf (int id)
{
    const auto d = vendrelsuite::describeDynamics (id);
    std::vector<float> v;
    for (int j = 0; j < d.parameterCount; ++j)
        v.push_back (d.parameters[j].defaultValue);
    return v;
}

std::vector<float> endsOf (int id, bool top)
{
    const auto d = vendrelsuite::describeDynamics (id);
    std::vector<float> v;
    for (int j = 0; j < d.parameterCount; ++j)
        v.push_back (top ? d.parameters[j].maximum : d.parameters[j].minimum);
    return v;
}

// A setting that moves every control of each product well away from its default.
std::vector<float> musical (int id)
{
    switch (id)
    {
        case lintara: return { 6, 4, 100, 8, 5, 10000, 1.2f, -3 };
        case quoben: return { 80, 4, 2500, -6, 1.5f, 3, 2, 70 };
        case sayle: return { 6000, 9, 0.4f, -2, 80 };
        case gorrim: return { 40, 60, 9, 2, -1, 90 };
        case pelloc: return { 5, -4, 3, -8, 6, 2, 0.8f, 3 };
        case zantry: return { 3, -2, 5, -7, 1, 0, -15, 15, 4, -3, 8, -1, -6 };
        case wessik: return { -12, 6, -18, 9, 1.3f, 2, -40, 80 };
        case ombrel: return { 6, -4, -9, 5, 250, 5000, 1, 90 };
        default: return {};
    }
}

DynamicsEngine prepared (int id, double rate)
{
    DynamicsEngine e (id);
    e.prepare (rate);
    return e;
}

//==============================================================================
// Every product against the slow model, sample for sample: a quarter of the signal at setting A,
// half of it ramping to setting B as smoothed parameters do (so designs move on every sample),
// the rest at B (so the designs hold). Wessik's meters and reduction are compared as well.
class EqualiserProduct : public ::testing::TestWithParam<int>
{
};

TEST_P (EqualiserProduct, MatchesTheSlowModelSampleForSample)
{
    const int id = GetParam();
    const auto d = vendrelsuite::describeDynamics (id);
    const int n = d.parameterCount;
    // Out-of-range values clamp; the last pair starts from values beyond both ends.
    auto beyond = endsOf (id, true);
    for (int j = 0; j < n; ++j)
        beyond[(size_t) j] += (j % 2 == 0 ? 1.0f : -1.0f) * 1000.0f;
    const std::vector<std::pair<std::vector<float>, std::vector<float>>> settings {
        { defaultsOf (id), musical (id) }, { endsOf (id, false), endsOf (id, true) }, { beyond, musical (id) }
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (size_t k = 0; k < settings.size(); ++k)
        {
            const auto& [a, b] = settings[k];
            auto engine = prepared (id, rate);
            Reference ref { id, rate, {}, {}, {}, 0.0f };
            const int frames = 8192;
            const auto in = programme (frames, rate);
            std::vector<float> raw (32, 0.0f);
            for (int i = 0; i < frames; ++i)
            {
                const float t = std::clamp ((float) (i - frames / 4) / (float) (frames / 2), 0.0f, 1.0f);
                for (int j = 0; j < n; ++j)
                    raw[(size_t) j] = a[(size_t) j] + (b[(size_t) j] - a[(size_t) j]) * t;
                if (i == 3000)
                    raw[0] = std::numeric_limits<float>::quiet_NaN(); // one sample on the default

                float l = in.left[(size_t) i], r = in.right[(size_t) i];
                float rl = l, rr = r;
                engine.process (&l, &r, raw.data());
                ref.step (rl, rr, raw.data());
                ASSERT_EQ (l, rl) << d.name << " setting " << k << " at " << rate << " Hz, sample " << i;
                ASSERT_EQ (r, rr) << d.name << " setting " << k << " at " << rate << " Hz, sample " << i;
                ASSERT_EQ (engine.gainReduction(), ref.reduction) << d.name << " sample " << i;
                for (int m = 0; m < 4; ++m)
                    ASSERT_EQ (engine.meterValue (m), ref.meters[m]) << d.name << " meter " << m << " sample " << i;
            }
        }
    }
}

// A null snapshot runs the defaults; prepare at an unchanged rate and with unchanged settings
// still starts from fresh designs and cleared states.
TEST_P (EqualiserProduct, NullSnapshotRunsTheDefaultsAndPrepareStartsAfresh)
{
    const int id = GetParam();
    const auto defaults = defaultsOf (id);
    const auto setting = musical (id);
    const auto in = programme (2048, 48000.0);

    auto engine = prepared (id, 48000.0);
    Reference ref { id, 48000.0, {}, {}, {}, 0.0f };
    for (size_t i = 0; i < 2048; ++i)
    {
        float l = in.left[i], r = in.right[i], rl = l, rr = r;
        engine.process (&l, &r, nullptr);
        ref.step (rl, rr, defaults.data());
        ASSERT_EQ (l, rl) << i;
        ASSERT_EQ (r, rr) << i;
    }

    for (int round = 0; round < 2; ++round)
    {
        engine.prepare (48000.0);
        Reference fresh { id, 48000.0, {}, {}, {}, 0.0f };
        for (size_t i = 0; i < 2048; ++i)
        {
            float l = in.left[i], r = in.right[i], rl = l, rr = r;
            engine.process (&l, &r, setting.data());
            fresh.step (rl, rr, setting.data());
            ASSERT_EQ (l, rl) << "round " << round << ", sample " << i;
            ASSERT_EQ (r, rr) << "round " << round << ", sample " << i;
        }
    }
}

// A stereo pair near the largest float through sections with gain must not leave an infinite
// (and one sample later a NaN) filter state behind: the product keeps working afterwards.
TEST_P (EqualiserProduct, NearFullRangeFloatsLeaveTheStatesFinite)
{
    const int id = GetParam();
    auto engine = prepared (id, 48000.0);
    const auto top = endsOf (id, true);
    const float big = std::numeric_limits<float>::max();
    for (int i = 0; i < 64; ++i)
    {
        float l = (i % 3 == 0) ? big : -big, r = (i % 2 == 0) ? big : big * 0.9f;
        engine.process (&l, &r, top.data());
    }
    for (const auto& s : engine.sections)
        ASSERT_TRUE (std::isfinite (s.z1) && std::isfinite (s.z2)) << engine.descriptor.name;
    for (int m = 0; m < 4; ++m)
        ASSERT_TRUE (std::isfinite (engine.meterValue (m)));

    // Still a working equaliser: back on its defaults (whose bells and shelves ring out within
    // three seconds even from such a state), a tone gets through, finite and at a sane level.
    const auto defaults = defaultsOf (id);
    float last = 0.0f;
    for (int i = 0; i < 48000 * 4; ++i)
    {
        float l = 0.0f, r = 0.0f;
        if (i >= 48000 * 3)
            l = r = 0.25f * (float) std::sin (twoPi * 1000.0 * i / 48000.0);
        engine.process (&l, &r, defaults.data());
        if (i >= 48000 * 3)
        {
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
            last = std::max (last, std::fabs (l));
        }
    }
    EXPECT_GT (last, 0.01f);
    EXPECT_LT (last, 10.0f);
}

INSTANTIATE_TEST_SUITE_P (Equalisers, EqualiserProduct, ::testing::Range (11, 19),
                          [] (const ::testing::TestParamInfo<int>& info)
                          { return "Id" + std::to_string (info.param) + vendrelsuite::describeDynamics (info.param).name; });

//==============================================================================
// Coefficients worked by hand at w = pi/2 (a quarter of the rate), where cos w = 0 and sin w = 1:
// alpha = 1 / (2Q), and the designs reduce to small fractions.
TEST (Equalisers, DesignsAtAQuarterOfTheRateByHand)
{
    struct Case { vendrelsuite::FilterType type; double q, gainDb; double b0, b1, b2, a1, a2; };
    const double twelveDb = 40.0 * std::log10 (2.0); // A = 2
    const Case cases[] = {
        // Band-pass, Q 1: alpha 1/2; b0 = 0.5 / 1.5, a2 = 0.5 / 1.5.
        { vendrelsuite::Bandpass, 1.0, 0.0, 1.0 / 3, 0.0, -1.0 / 3, 0.0, 1.0 / 3 },
        // Bell, Q 0.5, A 2: alpha 1; b = (3, 0, -1), a = (1.5, 0, 0.5).
        { vendrelsuite::Peak, 0.5, twelveDb, 2.0, 0.0, -2.0 / 3, 0.0, 1.0 / 3 },
        // The same cut: A 1/2 gives b = (1.5, 0, 0.5), a = (3, 0, -1).
        { vendrelsuite::Peak, 0.5, -twelveDb, 0.5, 0.0, 1.0 / 6, 0.0, -1.0 / 3 },
        // High-pass, Q 0.5: b = (1/2, -1, 1/2), a = (2, 0, 0).
        { vendrelsuite::Highpass, 0.5, 0.0, 0.25, -0.5, 0.25, 0.0, 0.0 },
        // Low shelf, slope 1 (t = 0), A 2: beta = 2 sqrt2 (1/2) sqrt2 = 2;
        // b = 2 (3 + 2, 2, 3 - 2) = (10, 4, 2), a = (3 + 2, -2, 3 - 2) = (5, -2, 1).
        { vendrelsuite::LowShelf, 1.0, twelveDb, 2.0, 0.8, 0.4, -0.4, 0.2 },
        // High shelf, same: b = 2 (5, -2, 1), a = (5, 2, 1).
        { vendrelsuite::HighShelf, 1.0, twelveDb, 2.0, -0.8, 0.4, 0.4, 0.2 },
    };
    for (const auto& c : cases)
    {
        vendrelsuite::BiquadSection s;
        vendrelsuite::designSection (s, c.type, 12000.0, c.q, c.gainDb, 48000.0);
        const double tol = 1e-12;
        EXPECT_NEAR (s.b0, c.b0, tol) << c.type;
        EXPECT_NEAR (s.b1, c.b1, tol) << c.type;
        EXPECT_NEAR (s.b2, c.b2, tol) << c.type;
        EXPECT_NEAR (s.a1, c.a1, tol) << c.type;
        EXPECT_NEAR (s.a2, c.a2, tol) << c.type;
    }
}

// The products' own designs at 48 kHz, read from the engine's sections after one sample; the
// values were worked out separately from the cookbook formulas.
TEST (Equalisers, ProductDesignsAt48kHz)
{
    struct Case
    {
        int id;
        std::vector<float> params;
        int section;
        double frequency, q, gainDb;
        double b0, b1, b2, a1, a2;
    };
    const Case cases[] = {
        // Quoben's 20 Hz high-pass, alpha = sin w / 1.414.
        { quoben, defaultsOf (quoben), 0, 20, 0.707, 0, 0.9981502326289141, -1.9963004652578282, 0.9981502326289141, -1.996297044647001, 0.9963038858686553 },
        // Zantry's 16 kHz band at +15 dB: Q 2.45 (in single precision).
        { zantry, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0 }, 22, 16000, (double) 2.45f, 15, 1.3206848728859917, 0.9306389337457633, 0.5405929946055359, 0.9306389337457633, 0.8612778674915275 },
        // Lintara's low cut of 6 dB: 1.8 x 80 Hz = 144 Hz, slope 0.55.
        { lintara, { 0, 6, 80, 0, 0, 8000, 0.7f, 0 }, 2, 144, 0.55, -6, 0.9937509683729682, -1.9572571406369912, 0.963752363828335, -1.95713462804388, 0.9576258447944147 },
        // Sayle at 10 kHz, +6 dB, slope 0.7 (the single-precision 0.7 widened).
        { sayle, { 10000, 6, 0.7f, 0, 100 }, 1, 10000, (double) 0.7f, 6, 1.483283673665054, -0.6870684992693505, 0.18597869477424478, -0.09938453996374969, 0.08157840913369835 },
        // Wessik's 600 Hz detector, Q 1.
        { wessik, defaultsOf (wessik), 26, 600, 1, 0, 0.037748684055949513, 0.0, -0.037748684055949513, -1.9185700325442732, 0.924502631888101 },
        // Ombrel's mid low shelf at 180 Hz, +12 dB.
        { ombrel, { 12, 0, 0, 0, 180, 6000, 0, 100 }, 0, 180, 0.7, 12, 1.0145384965998714, -1.970512298528461, 0.957065573814366, -1.97092106412204, 0.9711953048206585 },
    };
    for (const auto& c : cases)
    {
        auto e = prepared (c.id, 48000.0);
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, c.params.data());
        const auto& s = e.sections[c.section];
        const auto what = std::string (e.descriptor.name) + " section " + std::to_string (c.section);
        EXPECT_EQ (s.frequency, c.frequency) << what;
        EXPECT_EQ (s.q, c.q) << what;
        EXPECT_EQ (s.gainDb, c.gainDb) << what;
        const double tol = 1e-13;
        EXPECT_NEAR (s.b0, c.b0, tol) << what;
        EXPECT_NEAR (s.b1, c.b1, tol) << what;
        EXPECT_NEAR (s.b2, c.b2, tol) << what;
        EXPECT_NEAR (s.a1, c.a1, tol) << what;
        EXPECT_NEAR (s.a2, c.a2, tol) << what;
    }
}

//==============================================================================
// The magnitude response measured with steady sines against the analytic cascade. For each
// setting the test designs the cascade itself (the slow model's sections) and multiplies the
// section responses; the engine must agree within 0.02 dB wherever the curve lies above -40 dB.
struct ResponseCase
{
    int id;
    std::vector<float> params;
    // Which sections form the cascade and what follows it: output gain (dB) and mix fraction.
    std::vector<std::pair<Type, std::vector<double>>> stages; // type, { f, q, gain }
    double outputDb, mix;
    int mode; // 0: the same tone on both sides; 1: mono (Ombrel's mid); 2: L = -R (Ombrel's side)
};

double measureGainDb (DynamicsEngine& e, const std::vector<float>& params, double f, double rate, int mode)
{
    const double w = twoPi * f / rate;
    const int settle = (int) (0.6 * rate);
    const int cycles = std::max (20, (int) (0.25 * f));
    const int frames = (int) std::lround (cycles * rate / f);
    std::complex<double> in {}, out {};
    for (int i = 0; i < settle + frames; ++i)
    {
        const float x = 0.25f * (float) std::sin (w * i);
        float l = x, r = mode == 2 ? -x : x;
        e.process (&l, &r, params.data());
        if (i >= settle)
        {
            const auto rot = std::polar (1.0, -w * i);
            in += (double) x * rot;
            out += (double) l * rot;
        }
    }
    return 20.0 * std::log10 (std::abs (out) / std::abs (in));
}

TEST (Equalisers, MeasuredResponseFollowsTheAnalyticCascade)
{
    const double rate = 48000.0;
    const std::vector<ResponseCase> cases {
        { lintara, { 10, 6, 60, 12, 8, 6000, 0.6f, -2 },
          { { LS, { 60, 0.7, 10 } }, { LS, { 1.8f * 60.0f, 0.55, -6 } }, { PK, { 6000, 0.6f, 12 } }, { HS, { 1.3f * 6000.0f, 0.65, -8 } } }, -2, 1, 0 },
        { quoben, { 120, -6, 800, 9, 2.5f, 5, 3, 100 },
          { { HP, { 120, 0.707, 0 } }, { LS, { 110, 0.7, -6 } }, { PK, { 800, 2.5f, 9 } }, { HS, { 9000, 0.7, 5 } } }, 3, 1, 0 },
        { quoben, { 20, 0, 1000, -12, 1, 0, 0, 50 }, // half mixed with the dry signal
          { { HP, { 20, 0.707, 0 } }, { LS, { 110, 0.7, 0 } }, { PK, { 1000, 1, -12 } }, { HS, { 9000, 0.7, 0 } } }, 0, 0.5, 0 },
        { sayle, { 4000, -12, 0.3f, 2, 100 }, { { HS, { 4000, 0.3f, -12 } } }, 2, 1, 0 },
        { gorrim, { 60, 120, 6, 2.5f, 0, 100 }, { { HP, { 60, 2.5f, 0 } }, { LS, { 120, 0.8, 6 } } }, 0, 1, 0 },
        { pelloc, { 12, -9, 6, -18, 3, 9, 0.75f, 2 },
          { { PK, { 45, 2, 12 } }, { PK, { 135, 2, -9 } }, { PK, { 405, 2, 6 } }, { PK, { 1200, 2, -18 } }, { PK, { 3600, 2, 3 } }, { PK, { 9000, 2, 9 } } }, 0, 1, 0 },
        { zantry, { 15, -15, 6, 0, -6, 3, 0, 9, -9, 12, -3, 6, -4 }, {}, -4, 1, 0 }, // stages filled below
        { ombrel, { 9, -6, -12, 8, 300, 4000, 1, 100 }, { { LS, { 300, 0.7, 9 } }, { HS, { 4000, 0.7, -6 } } }, 1, 1, 1 },
        { ombrel, { 9, -6, -12, 8, 300, 4000, 1, 100 }, { { LS, { 300, 0.7, -12 } }, { HS, { 4000, 0.7, 8 } } }, 1, 1, 2 },
    };
    const double probes[] = { 40, 70, 110, 200, 350, 600, 1000, 1700, 3000, 5000, 8000, 12000, 16000, 20000 };

    for (auto c : cases)
    {
        if (c.id == zantry)
        {
            const double bands[] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
            for (int b = 0; b < 12; ++b)
                c.stages.push_back ({ PK, { bands[b], 1.1f + 0.09f * std::fabs (c.params[(size_t) b]), c.params[(size_t) b] } });
        }
        std::vector<Section> cascade;
        for (const auto& [type, args] : c.stages)
        {
            Section s;
            s.design (type, args[0], args[1], args[2], rate);
            cascade.push_back (s);
        }
        const double o = std::pow (10.0, c.outputDb / 20.0);
        for (const double f : probes)
        {
            const double w = twoPi * f / rate;
            std::complex<double> h = o;
            for (const auto& s : cascade)
                h *= s.response (w);
            h = 1.0 + (h - 1.0) * c.mix;
            const double expected = 20.0 * std::log10 (std::abs (h));
            if (expected < -40.0)
                continue;
            auto e = prepared (c.id, rate);
            const double measured = measureGainDb (e, c.params, f, rate, c.mode);
            EXPECT_NEAR (measured, expected, 0.02) << e.descriptor.name << " mode " << c.mode << " at " << f << " Hz";
        }
    }
}

//==============================================================================
// Wessik on a 600 Hz tone burst: the band that hears it cuts by its full range once the level
// is 18 dB over the threshold, the others by less, and everything relaxes after the burst. The
// detector (5 ms up, 100 ms down on the rectified band) settles about 0.8 dB below a sine's
// peak, so a tone peaking at -3 dBFS puts the level comfortably past the full-range point.
TEST (Equalisers, WessikDetectsMetersAndReducesABurst)
{
    const double rate = 48000.0;
    auto e = prepared (wessik, rate);
    const auto p = defaultsOf (wessik); // ranges -6, threshold -24, Q 1
    const double w = twoPi * 600.0 / rate;
    double outPower = 0.0, inPower = 0.0;

    for (int i = 0; i < (int) (0.4 * rate); ++i)
    {
        const float x = 0.7f * (float) std::sin (w * i);
        float l = x, r = x;
        e.process (&l, &r, p.data());
        if (i >= (int) (0.3 * rate))
        {
            outPower += (double) l * l;
            inPower += (double) x * x;
        }
    }
    // The 600 Hz band sits at its full cut; the neighbours hear the tone through their skirts.
    EXPECT_EQ (e.meterValue (1), -6.0f);
    EXPECT_EQ (e.gainReduction(), -e.meterValue (1));
    for (int b : { 0, 2 })
    {
        EXPECT_LT (e.meterValue (b), 0.0f) << b;
        EXPECT_GT (e.meterValue (b), e.meterValue (1)) << b;
    }
    EXPECT_GT (e.meterValue (3), e.meterValue (2));
    // At its centre a -6 dB bell is exactly -6 dB; the neighbours' small cuts add a little more.
    const double gainDb = 10.0 * std::log10 (outPower / inPower);
    EXPECT_LT (gainDb, -5.9);
    EXPECT_GT (gainDb, -7.5);

    // After the burst the levels fall back with their 100 ms release: meters and reduction to 0.
    for (int i = 0; i < (int) (1.5 * rate); ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
    }
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (e.meterValue (b), 0.0f) << b;
    EXPECT_EQ (e.gainReduction(), 0.0f);
}

TEST (Equalisers, WessikBandAmountScalesWithTheLevelOverTheThreshold)
{
    // The first band's level 9 dB over the threshold and one quiet sample: half the range.
    auto e = prepared (wessik, 44100.0);
    auto p = defaultsOf (wessik);
    e.envelope[0] = (float) std::pow (10.0, (-24.0 + 9.0) / 20.0);
    float l = 0.0f, r = 0.0f;
    e.process (&l, &r, p.data());
    EXPECT_NEAR (e.meterValue (0), -3.0f, 0.01f);
    EXPECT_GE (e.gainReduction(), e.meterValue (0) * -1.0f);
    EXPECT_GT (e.gainReduction(), 2.99f);

    // Boosting ranges: the meters show the boost and nothing counts as reduction.
    auto boost = prepared (wessik, 44100.0);
    p[0] = p[1] = p[2] = p[3] = 6.0f;
    for (int i = 0; i < 4410; ++i)
    {
        float a = 0.7f * (float) std::sin (twoPi * 600.0 * i / 44100.0), b = a;
        boost.process (&a, &b, p.data());
    }
    EXPECT_EQ (boost.meterValue (1), 6.0f);
    EXPECT_EQ (boost.gainReduction(), 0.0f);

    // Meters are clamped by index: below 0 reads band 0, above 3 reads band 3.
    EXPECT_EQ (boost.meterValue (-5), boost.meterValue (0));
    EXPECT_EQ (boost.meterValue (9), boost.meterValue (3));
}

TEST (Equalisers, WessikMixZeroPassesTheInputButStillMeters)
{
    auto e = prepared (wessik, 48000.0);
    auto p = defaultsOf (wessik);
    p[7] = 0.0f;
    for (int i = 0; i < 9600; ++i)
    {
        const float x = 0.5f * (float) std::sin (twoPi * 600.0 * i / 48000.0);
        float l = x, r = -x;
        e.process (&l, &r, p.data());
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, -x);
    }
    EXPECT_LT (e.meterValue (1), -5.0f);
    EXPECT_GT (e.gainReduction(), 5.0f);
}

//==============================================================================
// Ombrel: a mono input has no side signal, so it stays mono whatever the side shelves do, and
// only the mid settings shape it; a side-only input ignores the mid settings.
TEST (Equalisers, OmbrelMidAndSidePaths)
{
    const auto in = programme (4096, 48000.0);
    auto run = [&] (const std::vector<float>& p, int mode)
    {
        auto e = prepared (ombrel, 48000.0);
        Stereo out { in.left, in.left };
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            float& l = out.left[i];
            float& r = out.right[i];
            if (mode == 1)
                r = -l;
            e.process (&l, &r, p.data());
        }
        return out;
    };
    const std::vector<float> flat { 0, 0, 0, 0, 180, 6000, 0, 100 };
    const std::vector<float> sideOnly { 0, 0, -18, 12, 400, 3000, 0, 100 };
    const std::vector<float> midOnly { 9, -7, 0, 0, 400, 3000, 0, 100 };
    const std::vector<float> both { 9, -7, -18, 12, 400, 3000, 0, 100 };

    // Mono in: left equals right, the side shelves change nothing (flat mid shelves are exact
    // identities whatever their corner), and flat is the input up to
    // the rounding of the two 0.70710677 factors.
    const auto monoFlat = run (flat, 0), monoSide = run (sideOnly, 0), monoBoth = run (both, 0), monoMid = run (midOnly, 0);
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_EQ (monoBoth.left[i], monoBoth.right[i]) << i;
        ASSERT_EQ (monoSide.left[i], monoFlat.left[i]) << i;
        ASSERT_EQ (monoBoth.left[i], monoMid.left[i]) << i;
        ASSERT_NEAR (monoFlat.left[i], in.left[i], 2.5e-7f * std::fabs (in.left[i]) + 1e-30f) << i;
    }

    // Side in (L = -R): the outputs stay opposite and the mid shelves change nothing.
    const auto sideFlat = run (flat, 1), sideMid = run (midOnly, 1), sideBoth = run (both, 1), sideSide = run (sideOnly, 1);
    bool shaped = false;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_EQ (sideBoth.left[i], -sideBoth.right[i]) << i;
        ASSERT_EQ (sideMid.left[i], sideFlat.left[i]) << i;
        ASSERT_EQ (sideBoth.left[i], sideSide.left[i]) << i;
        shaped = shaped || sideSide.left[i] != sideFlat.left[i];
    }
    EXPECT_TRUE (shaped);
}

//==============================================================================
// Peaks and shelves at 0 dB are exact identities (b equals a), so the flat static equalisers
// return their input bit for bit; Quoben and Gorrim still high-pass.
TEST (Equalisers, FlatSettingsReturnTheInputExceptForTheHighPasses)
{
    const auto in = programme (4096, 44100.0);
    struct Case { int id; std::vector<float> params; bool identity; };
    const Case cases[] = {
        { lintara, { 0, 0, 80, 0, 0, 8000, 0.7f, 0 }, true },
        { sayle, { 10000, 0, 0.7f, 0, 100 }, true },
        { pelloc, { 0, 0, 0, 0, 0, 0, 1.3f, 4 }, true },
        { zantry, std::vector<float> (13, 0.0f), true },
        { quoben, { 20, 0, 1000, 0, 0.8f, 0, 0, 100 }, false },
        { gorrim, { 25, 80, 0, 0.707f, 0, 100 }, false },
    };
    for (const auto& c : cases)
    {
        auto e = prepared (c.id, 44100.0);
        bool same = true;
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            float l = in.left[i], r = in.right[i];
            e.process (&l, &r, c.params.data());
            same = same && l == in.left[i] && r == in.right[i];
        }
        EXPECT_EQ (same, c.identity) << e.descriptor.name;
        EXPECT_EQ (e.gainReduction(), 0.0f);
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ (e.meterValue (m), 0.0f);
    }
}

// Band placement: Zantry's proportional Q, Pelloc's frequency scale, and the 0.45-rate limit.
TEST (Equalisers, BandFrequenciesAndQs)
{
    {
        auto e = prepared (zantry, 48000.0);
        std::vector<float> p (13, 0.0f);
        p[0] = 15.0f;
        p[1] = -15.0f;
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        EXPECT_NEAR (e.sections[0].q, 2.45, 1e-6);
        EXPECT_EQ (e.sections[0].q, e.sections[2].q);
        EXPECT_EQ (e.sections[4].q, (double) 1.1f);
        EXPECT_EQ (e.sections[23].frequency, 16000.0);
    }
    {
        auto e = prepared (pelloc, 48000.0);
        const std::vector<float> p { 1, 1, 1, 1, 1, 1, 0.5f, 1 };
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        const double expected[] = { 30, 90, 270, 800, 2400, 6000 };
        for (int b = 0; b < 6; ++b)
        {
            EXPECT_EQ (e.sections[2 * b].frequency, expected[b]) << b;
            EXPECT_EQ (e.sections[2 * b + 1].frequency, expected[b]) << b;
        }
    }
    // 18 kHz: Pelloc's top band at scale 1.5 stays below 0.45 x 44100 = 19845 Hz; Wessik's top
    // band at scale 2 is held at 0.45 x 32000 = 14400 Hz, bell and detector alike.
    {
        auto e = prepared (pelloc, 44100.0);
        const std::vector<float> p { 0, 0, 0, 0, 0, 0, 1.5f, 1 };
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        EXPECT_EQ (e.sections[10].frequency, 18000.0);
    }
    for (const double rate : { 32000.0, 44100.0 })
    {
        auto e = prepared (wessik, rate);
        auto p = defaultsOf (wessik);
        p[4] = 2.0f;
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        const double expected = rate < 40000.0 ? 0.45 * rate : 18000.0;
        EXPECT_EQ (e.sections[6].frequency, expected) << rate;
        EXPECT_EQ (e.sections[30].frequency, expected) << rate;
        EXPECT_EQ (e.sections[31].frequency, expected) << rate;
    }
}

} // namespace

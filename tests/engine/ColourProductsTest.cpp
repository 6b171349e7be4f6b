// What each colour product is for, checked at the settings where its formulas give a value by
// hand: zero-in-zero-out curves, the tape's tone at 0 dB, the wavefolder's identity setting, the
// sample-and-hold clock, the vocal compressor's steady gain, the tone stacks' band gains.

#include "engines/colour/ColourEngine.h"
#include "catalog/ColourParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using vendrelsuite::ColourEngine;
namespace params = vendrelsuite::colourparams;

namespace
{

std::vector<float> defaults (int id)
{
    const auto d = vendrelsuite::describeColour (id);
    std::vector<float> p (32, 0.0f);
    for (int j = 0; j < d.parameterCount; ++j)
        p[(size_t) j] = d.parameters[j].defaultValue;
    return p;
}

// Runs a mono signal through both channels; returns the left output.
std::vector<float> run (ColourEngine& e, const std::vector<float>& p, const std::vector<float>& input)
{
    std::vector<float> out;
    for (float x : input)
    {
        float l = x, r = x;
        e.process (&l, &r, p.data());
        out.push_back (l);
    }
    return out;
}

std::vector<float> sine (double frequency, double rate, float amplitude, int frames)
{
    std::vector<float> s;
    for (int i = 0; i < frames; ++i)
        s.push_back (amplitude * (float) std::sin (6.283185307179586 * frequency * i / rate));
    return s;
}

// The one-pole low-pass y += (1 - a)(x - y) at frequency f: (1 - a) / (1 - a e^-jw).
std::complex<double> lowPass (double corner, double f, double rate)
{
    const double a = std::exp (-6.283185307179586 * corner / rate);
    return (1.0 - a) / (1.0 - a * std::polar (1.0, -6.283185307179586 * f / rate));
}

double rms (const std::vector<float>& s, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i)
        sum += (double) s[i] * s[i];
    return std::sqrt (sum / (double) (s.size() - from));
}

} // namespace

TEST (ColourProducts, ZephyneToneAtZeroDecibelsKeepsOnlyTheLowPassedSignal)
{
    // "tone" 0 dB: d = L + 0 (d - L) = L, the head-loss low-pass alone (corner 250 x 7.5 + 7000
    // = 8875 Hz at the slowest speed). At +6 dB, d = L + 0.995 (d - L): nearly the full band.
    // A small 15 kHz tone at 48 kHz: the level ratio of the two is the low-pass's magnitude
    // H over |0.995 + 0.005 H| (the shaper's own filters are common to both and cancel).
    if (! vendrelsuite::colourHasRow (21))
        GTEST_SKIP();
    auto p = defaults (21);
    p[params::zephyne::drive] = 0.0f;
    p[params::zephyne::wow] = 0.0f;
    p[params::zephyne::speed] = 7.5f;
    const auto input = sine (15000.0, 48000.0, 0.01f, 9600);
    double level[2];
    for (int k = 0; k < 2; ++k)
    {
        p[params::zephyne::tone] = k == 0 ? 0.0f : 6.0f;
        ColourEngine e (21);
        e.prepare (48000.0);
        level[k] = rms (run (e, p, input), 4800);
    }
    const auto H = lowPass (8875.0, 15000.0, 48000.0);
    const double trim = std::pow (10.0, 0.3) - 1.0;
    EXPECT_NEAR (level[0] / level[1], std::abs (H) / std::abs (H + trim * (1.0 - H)), 0.01);
}

TEST (ColourProducts, CurvesThatSubtractTheirRestLevelGiveExactZeroForZeroInput)
{
    struct Case { int id; int position; std::vector<float> values; };
    const Case cases[] = {
        { 28, params::gantrel::bias, { -0.5f, -0.13f, 0.0f, 0.31f, 0.5f } },
        { 24, params::corrovan::bias, { -0.6f, 0.12f, 0.6f } },
        { 21, params::zephyne::bias, { -1.0f, 0.4f, 1.0f } },
        { 52, params::valdera::gain, { 0.0f, 16.0f, 42.0f } },
    };
    for (const auto& c : cases)
    {
        if (! vendrelsuite::colourHasRow (c.id))
            continue;
        for (float v : c.values)
        {
            auto p = defaults (c.id);
            p[(size_t) c.position] = v;
            ColourEngine e (c.id);
            e.prepare (48000.0);
            for (float y : run (e, p, std::vector<float> (2000, 0.0f)))
                ASSERT_EQ (y, 0.0f) << "id " << c.id << " at " << v;
        }
    }
}

TEST (ColourProducts, HarnowAtUnitFoldPassesASlowSineNearlyUnchanged)
{
    if (! vendrelsuite::colourHasRow (29))
        GTEST_SKIP();
    auto p = defaults (29);
    p[params::harnow::fold] = 1.0f;
    ColourEngine e (29);
    e.prepare (48000.0);
    const auto input = sine (500.0, 48000.0, 0.8f, 9600);
    const auto out = run (e, p, input);
    // Only the shaper's interpolation and decimation filters and the DC blocker act on it.
    EXPECT_NEAR (rms (out, 4800) / rms (input, 4800), 1.0, 0.01);

    // Fold 2 folds the same sine back from the peaks: the output never exceeds 1 and its peak
    // falls where the input's did.
    p[params::harnow::fold] = 2.0f;
    ColourEngine folded (29);
    folded.prepare (48000.0);
    const auto twice = run (folded, p, input);
    float peak = 0.0f;
    for (size_t i = 4800; i < twice.size(); ++i)
        peak = std::max (peak, std::fabs (twice[i]));
    EXPECT_LT (peak, 1.02f);
    EXPECT_GT (peak, 0.9f);
}

TEST (ColourProducts, IllowayHoldsOnItsClockAndQuantisesToItsBits)
{
    if (! vendrelsuite::colourHasRow (30))
        GTEST_SKIP();
    struct Case { float rate; int every; };
    for (const auto c : { Case { 12000.0f, 4 }, Case { 48000.0f, 1 }, Case { 9600.0f, 5 } })
    {
        auto p = defaults (30);
        p[params::illoway::jitter] = 0.0f;
        p[params::illoway::rate] = c.rate;
        p[params::illoway::bits] = 3.0f; // Q = 4: steps of a quarter
        ColourEngine e (30);
        e.prepare (48000.0);
        std::vector<int> updates;
        float last = e.held[0];
        for (int i = 0; i < 400; ++i)
        {
            float l = (float) ((i * 7) % 11) / 11.0f - 0.5f, r = l; // a new quarter step nearly every sample
            e.process (&l, &r, p.data());
            if (e.held[0] != last)
                updates.push_back (i);
            last = e.held[0];
            ASSERT_EQ (e.held[0] * 4.0f, std::round (e.held[0] * 4.0f));
        }
        // Every held value that moved moved on the clock; with jitter 0 the clock is exact.
        for (int u : updates)
            EXPECT_EQ ((u + 1) % c.every, 0) << c.rate << " Hz, sample " << u;
        EXPECT_GT (updates.size(), 300u / (size_t) c.every);
    }
}

TEST (ColourProducts, TaverlyIsTransparentAtZeroAndCompressesASteadyLevel)
{
    if (! vendrelsuite::colourHasRow (49))
        GTEST_SKIP();
    auto p = defaults (49);
    p[params::taverly::front] = p[params::taverly::clarity] = p[params::taverly::weight] = 0.0f;
    ColourEngine flat (49);
    flat.prepare (44100.0);
    const auto input = sine (300.0, 44100.0, 0.7f, 4000);
    EXPECT_EQ (run (flat, p, input), input);

    // Front 1 at a steady full-scale level: over = 0 + 24 dB, gain = 3 - 0.6 x 24 = -11.4 dB.
    p[params::taverly::front] = 1.0f;
    ColourEngine loud (49);
    loud.prepare (44100.0);
    const auto out = run (loud, p, std::vector<float> (44100, 1.0f));
    EXPECT_NEAR (out.back(), std::pow (10.0, -11.4 / 20.0), 1e-4);
}

TEST (ColourProducts, ToneStacksMoveTheirBands)
{
    // At drive 0 dB and a level of 0.001 the curves are linear, so a band gain shows as the
    // stack's own response gl U + gm (M - U) + gh (1 - M), with U and M the split and 2.2 kHz
    // one-poles; the shaper's filters (and Valdera's presence low-pass) are common to both
    // settings and cancel in the ratio.
    struct Case { int id; int drive; int band; float gain; double frequency; double split; };
    const Case cases[] = {
        { 54, params::jessamor::drive, params::jessamor::low, 12.0f, 40.0, 120.0 },
        { 54, params::jessamor::drive, params::jessamor::mid, -12.0f, 700.0, 120.0 },
        { 54, params::jessamor::drive, params::jessamor::high, -12.0f, 9000.0, 120.0 },
        { 52, params::valdera::gain, params::valdera::bass, 12.0f, 40.0, 180.0 },
        { 52, params::valdera::gain, params::valdera::treble, 9.0f, 5000.0, 180.0 },
    };
    const int first[] = { params::jessamor::low, params::valdera::bass };
    for (const auto& c : cases)
    {
        if (! vendrelsuite::colourHasRow (c.id))
            continue;
        double level[2];
        for (int k = 0; k < 2; ++k)
        {
            auto p = defaults (c.id);
            p[(size_t) c.drive] = 0.0f;
            p[(size_t) c.band] = k == 0 ? 0.0f : c.gain;
            ColourEngine e (c.id);
            e.prepare (48000.0);
            level[k] = rms (run (e, p, sine (c.frequency, 48000.0, 0.001f, 48000)), 24000);
        }
        const auto U = lowPass (c.split, c.frequency, 48000.0);
        const auto M = lowPass (2200.0, c.frequency, 48000.0);
        double g[3] { 1.0, 1.0, 1.0 };
        const int offset = c.band - first[c.id == 52 ? 1 : 0];
        g[offset] = std::pow (10.0, c.gain / 20.0);
        // Jessamor's low band defaults to +2 dB; the flat reference sets only the tested band to 0.
        if (c.id == 54 && offset != 0)
            g[0] = std::pow (10.0, 0.1);
        double flat[3] { g[0], g[1], g[2] };
        flat[offset] = 1.0;
        auto response = [&] (const double* gains) { return std::abs (gains[0] * U + gains[1] * (M - U) + gains[2] * (1.0 - M)); };
        EXPECT_NEAR (20.0 * std::log10 (level[1] / level[0]), 20.0 * std::log10 (response (g) / response (flat)), 0.2)
            << "id " << c.id << " band " << c.band;
    }
}

TEST (ColourProducts, CorrovanToneMinusOneTakesThreeQuartersOfTheTop)
{
    if (! vendrelsuite::colourHasRow (24))
        GTEST_SKIP();
    double level[2];
    for (int k = 0; k < 2; ++k)
    {
        auto p = defaults (24);
        p[params::corrovan::drive] = 0.0f;
        p[params::corrovan::bias] = 0.0f;
        p[params::corrovan::tone] = k == 0 ? 0.0f : -1.0f;
        ColourEngine e (24);
        e.prepare (96000.0);
        level[k] = rms (run (e, p, sine (20000.0, 96000.0, 0.01f, 19200)), 9600);
    }
    // d - 0.75 (d - M) = 0.25 d + 0.75 M, and M is small at 20 kHz against a 3 kHz corner.
    EXPECT_NEAR (level[1] / level[0], 0.25 + 0.75 * 0.15, 0.06);
}

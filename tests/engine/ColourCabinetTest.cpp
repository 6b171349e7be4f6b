// The cabinet Umbrin (53): the procedural response, loading (cut to 2048, empty becomes a unit
// impulse, later prepares keep it), the convolution's sum and the two early reflections.

#include "engines/colour/ColourEngine.h"
#include "catalog/ColourParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using vendrelsuite::ColourEngine;
namespace umbrin = vendrelsuite::colourparams::umbrin;

namespace
{

class Cabinet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! vendrelsuite::colourHasRow (53))
            GTEST_SKIP() << "no catalog row yet";
        const auto d = vendrelsuite::describeColour (53);
        for (int j = 0; j < d.parameterCount; ++j)
            p[j] = d.parameters[j].defaultValue;
    }

    // Wide open: no low cut to speak of, no high cut, no room.
    void open()
    {
        p[umbrin::lowcut] = 20.0f;
        p[umbrin::highcut] = 18000.0f;
        p[umbrin::room] = 0.0f;
    }

    std::vector<float> impulseResponseOf (ColourEngine& e, int frames)
    {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i)
        {
            float l = i == 0 ? 1.0f : 0.0f, r = l;
            e.process (&l, &r, p);
            out.push_back (l);
        }
        return out;
    }

    float p[32] {};
};

double absoluteSum (const std::vector<float>& v)
{
    return std::accumulate (v.begin(), v.end(), 0.0, [] (double s, float x) { return s + std::fabs ((double) x); });
}

} // namespace

TEST_F (Cabinet, ProceduralResponseIsTheDampedResonancesNormalised)
{
    ColourEngine e (53);
    e.prepare (48000.0);
    const auto& h = e.impulseResponse;
    ASSERT_EQ (h.size(), 256u);
    EXPECT_EQ (h[0], 0.0f);
    EXPECT_NEAR (absoluteSum (h), 1.0 / 0.45, 1e-5);
    // Tap 10 by hand: t = 10/48000, (sin(2 pi 2400 t) + 0.35 sin(2 pi 420 t)) exp(-1800 t), then / 0.45 S.
    const double t = 10.0 / 48000.0;
    const double raw10 = (std::sin (6.283185307179586 * 2400.0 * t) + 0.35 * std::sin (6.283185307179586 * 420.0 * t)) * std::exp (-1800.0 * t);
    double S = 0.0;
    for (int i = 0; i < 256; ++i)
    {
        const double ti = i / 48000.0;
        S += std::fabs ((std::sin (6.283185307179586 * 2400.0 * ti) + 0.35 * std::sin (6.283185307179586 * 420.0 * ti)) * std::exp (-1800.0 * ti));
    }
    EXPECT_NEAR (h[10], raw10 / (0.45 * S), 1e-6);

    // A new prepare at another rate keeps the response computed at the first.
    const auto first = h;
    e.prepare (96000.0);
    EXPECT_EQ (e.impulseResponse, first);
}

TEST_F (Cabinet, AUnitImpulseGivesTheResponseShapedOnlyByTheOpenFilters)
{
    // A 20 Hz low cut and an 18 kHz high cut barely touch a response that lives between 400 Hz
    // and 3 kHz: the output follows the taps to within a tenth of the largest one.
    open();
    ColourEngine e (53);
    e.prepare (48000.0);
    const auto out = impulseResponseOf (e, 256);
    double error = 0.0, largest = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        error = std::max (error, std::fabs ((double) out[i] - (double) e.impulseResponse[i]));
        largest = std::max (largest, std::fabs ((double) e.impulseResponse[i]));
    }
    EXPECT_LT (error, 0.1 * largest);
    EXPECT_EQ (out[0], 0.0f); // the first tap is sin 0
}

TEST_F (Cabinet, LoadingKeepsTheFirst2048SamplesAndEmptyMeansAUnitImpulse)
{
    std::vector<float> long5000 (5000);
    for (size_t i = 0; i < long5000.size(); ++i)
        long5000[i] = (float) i;
    ColourEngine e (53);
    e.loadImpulseResponse (long5000);
    e.prepare (44100.0); // a loaded response survives preparation
    ASSERT_EQ (e.impulseResponse.size(), 2048u);
    EXPECT_EQ (e.impulseResponse.front(), 0.0f);
    EXPECT_EQ (e.impulseResponse.back(), 2047.0f);

    e.loadImpulseResponse ({});
    EXPECT_EQ (e.impulseResponse, std::vector<float> { 1.0f });

    // A plain copy of the input ahead of the filters: with the cuts wide open a tone passes.
    open();
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        l = r = 0.5f * (float) std::sin (6.283185307179586 * 1000.0 * i / 44100.0);
        e.process (&l, &r, p);
    }
    EXPECT_NEAR (l, 0.5f * (float) std::sin (6.283185307179586 * 1000.0 * 4799 / 44100.0), 0.03f);
}

TEST_F (Cabinet, LoadingClearsTheHistoryButNotTheFilters)
{
    ColourEngine e (53);
    e.prepare (48000.0);
    for (int i = 0; i < 100; ++i)
    {
        float l = 0.5f, r = -0.5f;
        e.process (&l, &r, p);
    }
    const float lowCut = e.s0[0], highCut = e.s2[1];
    e.loadImpulseResponse ({ 0.5f, 0.25f });
    EXPECT_EQ (e.historyWrite, 0u);
    for (const auto& channel : e.history)
        for (float v : channel)
            ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (e.s0[0], lowCut);
    EXPECT_EQ (e.s2[1], highCut);
}

TEST_F (Cabinet, FullLengthConvolutionIsWithinOneStepOfTheSequentialDoubleSum)
{
    // 2048 taps against a full history of noise: the engine's lane-wise double sum rounded to
    // float against the plain sequential double sum rounded to float.
    std::uint32_t s = 99u;
    auto next = [&s] { s = s * 1664525u + 1013904223u; return (float) (s >> 8) / 8388608.0f - 1.0f; };
    std::vector<float> h (2048);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = next() * (float) std::exp (-0.002 * (double) i);
    ColourEngine e (53);
    e.loadImpulseResponse (h);
    const std::size_t n = ColourEngine::historyLength;
    int differing = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                e.history[c][i] = e.history[c][i + n] = next();
        e.historyWrite = (std::size_t) trial % n;
        float left, right;
        e.convolve (left, right);
        double exact = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            exact += (double) e.history[0][(e.historyWrite + n - j) % n] * (double) h[j];
        const float want = (float) exact;
        ASSERT_LE (std::fabs (left - want), std::nextafter (std::fabs (want), 1e30f) - std::fabs (want)) << trial;
        differing += left != want;
    }
    EXPECT_LT (differing, 20); // rounding ties aside, the same float
}

// The run kernel widens each chunk's inputs into a double window and sums two frames at a time
// (AVX2) or one (SSE2, portable); each form must give the per-frame convolution's floats, for a
// full 2048-tap response and for a short one that is not a whole number of lane groups.
TEST_F (Cabinet, EveryConvolutionFormAndRunLengthGivesTheFrameByFrameFloats)
{
    std::uint32_t s = 7u;
    auto next = [&s] { s = s * 1664525u + 1013904223u; return (float) (s >> 8) / 8388608.0f - 1.0f; };
    for (std::size_t taps : { std::size_t (2048), std::size_t (301) })
    {
        SCOPED_TRACE (taps);
        std::vector<float> h (taps);
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = next() * (float) std::exp (-0.002 * (double) i);

        // The kernels directly, against convolve over the same history, frame by frame.
        ColourEngine e (53);
        e.loadImpulseResponse (h);
        const std::size_t n = ColourEngine::historyLength;
        const int frames = 37;
        std::vector<float> want[2];
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                e.history[c][i] = e.history[c][i + n] = next();
        std::vector<double> windows[2] { std::vector<double> (n + (std::size_t) frames), std::vector<double> (n + (std::size_t) frames) };
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < n; ++i)
                windows[c][i] = (double) e.history[c][i];
        for (int f = 0; f < frames; ++f)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float x = next();
                windows[c][n + (std::size_t) f] = (double) x;
                e.history[c][e.historyWrite] = e.history[c][e.historyWrite + n] = x;
            }
            float l, r;
            e.convolve (l, r);
            want[0].push_back (l);
            want[1].push_back (r);
            e.historyWrite = (e.historyWrite + 1) & (n - 1);
        }
        const std::size_t padded = e.reversedResponse.size();
        using vendrelsuite::colour::WindowKernel;
        for (auto kernel : { WindowKernel::fastest, WindowKernel::sse2, WindowKernel::portable })
        {
            std::vector<float> got[2] { std::vector<float> ((std::size_t) frames), std::vector<float> ((std::size_t) frames) };
            vendrelsuite::colour::windowConvolution (windows[0].data() + n + 1 - padded, windows[1].data() + n + 1 - padded,
                                                     e.reversedResponse.data(), padded, frames, got[0].data(), got[1].data(), kernel);
            EXPECT_EQ (got[0], want[0]) << "kernel " << (int) kernel;
            EXPECT_EQ (got[1], want[1]) << "kernel " << (int) kernel;
        }

        // Whole runs through processBlock against process, with the room and both cuts on.
        ColourEngine frameByFrame (53), block (53);
        for (auto* engine : { &frameByFrame, &block })
        {
            engine->loadImpulseResponse (h);
            engine->prepare (48000.0);
        }
        p[umbrin::room] = 0.7f;
        int start = 0;
        for (int length : { 1, 7, 8, 64, 65, 200, 513, 3, 1000 })
        {
            std::vector<float> inL, inR;
            for (int i = 0; i < length; ++i)
            {
                inL.push_back (next());
                inR.push_back (next());
            }
            auto outL = inL, outR = inR;
            for (int i = 0; i < length; ++i)
                frameByFrame.process (&inL[(size_t) i], &inR[(size_t) i], p);
            block.processBlock (outL.data(), outR.data(), length, p);
            ASSERT_EQ (inL, outL) << "run from " << start;
            ASSERT_EQ (inR, outR) << "run from " << start;
            start += length;
        }
    }
}

TEST_F (Cabinet, RoomAddsReflectionsAt23And31And47Milliseconds)
{
    ColourEngine e (53);
    e.loadImpulseResponse ({ 1.0f });
    e.prepare (48000.0);
    open();
    p[umbrin::room] = 1.0f;
    std::vector<float> left, right;
    for (int i = 0; i < 2400; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        e.process (&l, &r, p);
        left.push_back (l);
        right.push_back (r);
    }
    auto peakNear = [] (const std::vector<float>& v, int at) { return std::max ({ v[(size_t) at - 1], v[(size_t) at], v[(size_t) at + 1] }); };
    // 0.023 x 48000 = 1104, 0.031 x 48000 = 1488, 0.047 x 48000 = 2256 samples.
    EXPECT_GT (peakNear (left, 1104), 0.3f);
    EXPECT_GT (peakNear (right, 1488), 0.3f);
    EXPECT_GT (peakNear (left, 2256), 0.15f);
    EXPECT_GT (peakNear (right, 2256), 0.15f);
    EXPECT_LT (std::fabs (left[1488]), 0.01f);
    EXPECT_LT (std::fabs (right[1104]), 0.01f);

    // Room 0: nothing there.
    p[umbrin::room] = 0.0f;
    ColourEngine dry (53);
    dry.loadImpulseResponse ({ 1.0f });
    dry.prepare (48000.0);
    for (int i = 0; i < 2400; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        dry.process (&l, &r, p);
        if (i > 100)
            ASSERT_LT (std::fabs (l), 0.005f) << i; // only the 20 Hz low cut's slow tail
    }
}

// Every modelled colour product against the slow reference of tests/support/ColourReference.h,
// sample for sample: at several rates, at fixed settings (defaults, all minimum, all maximum)
// and with every parameter sweeping past both ends of its range, NaN snapshots and non-finite
// input samples mixed in. Then the family sweep: silence, hostile input, every rate, every
// parameter at either end, host block splits, a second prepare.

#include "engines/colour/ColourEngine.h"
#include "tests/support/ColourPitchReference.h"
#include "tests/support/ColourReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using vendrelsuite::ColourEngine;

namespace
{

const int modelledIds[] = { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 49, 50, 51, 52, 53, 54 };
const double everyRate[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The products that have landed: a row in the catalog and a model behind it.
std::vector<int> landed()
{
    std::vector<int> ids;
    for (int id : modelledIds)
        if (vendrelsuite::colourHasRow (id))
            ids.push_back (id);
    return ids;
}

// Drums, a bass and a tone near full scale, with quiet passages.
void programme (int i, double rate, float& left, float& right)
{
    const double t = i / rate;
    std::uint32_t h = (std::uint32_t) i * 2654435761u;
    h ^= h >> 15;
    const float noise = (float) (h & 0xffff) / 32768.0f - 1.0f;
    const float hit = (float) std::exp (-std::fmod (t, 0.05) * 120.0) * noise;
    const float bass = 0.35f * (float) std::sin (6.283185307179586 * 55.0 * t);
    const float tone = 0.25f * (float) std::sin (6.283185307179586 * 1700.0 * t);
    const float gate = std::fmod (t, 0.2) < 0.15 ? 1.0f : 0.0f;
    left = gate * (0.6f * hit + bass + tone);
    right = gate * (0.5f * hit + bass - tone);
}

enum class Motion { defaults, minimum, maximum, sweeping };

// Snapshot for sample i. Sweeping: each parameter runs its own triangle from 20 percent of its
// span below the minimum to 20 percent above the maximum; every 997th snapshot is all NaN.
std::vector<float> snapshotAt (const vendrelsuite::ProductDescriptor& d, Motion motion, int i, int frames)
{
    std::vector<float> p (32, 0.0f);
    for (int j = 0; j < d.parameterCount; ++j)
    {
        const auto& s = d.parameters[j];
        switch (motion)
        {
            case Motion::defaults: p[(size_t) j] = s.defaultValue; break;
            case Motion::minimum: p[(size_t) j] = s.minimum; break;
            case Motion::maximum: p[(size_t) j] = s.maximum; break;
            case Motion::sweeping:
            {
                const double period = frames / (1.0 + 0.37 * j);
                const double phase = std::fmod (i / period + 0.23 * j, 1.0);
                const double tri = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
                const double span = s.maximum - s.minimum;
                p[(size_t) j] = (float) (s.minimum - 0.2 * span + 1.4 * span * tri);
                if (i % 997 == 996)
                    p[(size_t) j] = notANumber;
                break;
            }
        }
    }
    return p;
}

const char* nameOf (Motion m)
{
    switch (m)
    {
        case Motion::defaults: return "defaults";
        case Motion::minimum: return "all minimum";
        case Motion::maximum: return "all maximum";
        case Motion::sweeping: return "sweeping";
    }
    return "";
}

// Runs engine and reference side by side; returns the first differing sample or -1. The pitch
// products have their own slow reference (tests/support/ColourPitchReference.h).
template <typename Reference = colourref::Reference>
long firstMismatchWith (int id, double rate, Motion motion, int frames, const std::vector<float>* response = nullptr)
{
    ColourEngine engine (id);
    Reference reference (id, rate);
    if constexpr (std::is_same_v<Reference, colourref::Reference>)
    {
        if (response != nullptr)
        {
            engine.loadImpulseResponse (*response);
            reference.load (*response);
        }
    }
    engine.prepare (rate);
    const auto d = vendrelsuite::describeColour (id);

    for (int i = 0; i < frames; ++i)
    {
        float l, r;
        programme (i, rate, l, r);
        if (motion == Motion::sweeping && i % 1013 == 1012)
        {
            l = notANumber;
            // (1e30 stays out of the cabinet here: next to it in the history the quiet samples'
            // products vanish in any double sum, and the order of summation shows.)
            r = i % 2 ? inf : (id == 53 ? -inf : 1e30f);
        }
        const auto p = snapshotAt (d, motion, i, frames);
        float el = l, er = r, rl = l, rr = r;
        engine.process (&el, &er, p.data());
        reference.run (rl, rr, p.data());
        // The cabinet's convolution sum runs in double lanes in an order of its own; its float
        // result may differ from the sequential double sum by one step, and the filters carry
        // that on. Everywhere else the match is exact.
        const float slack = id == 53 ? 1e-5f * std::max (1.0f, std::max (std::fabs (rl), std::fabs (rr))) : 0.0f;
        if (! (std::fabs (el - rl) <= slack && std::fabs (er - rr) <= slack))
        {
            ADD_FAILURE() << "id " << id << " at " << rate << " Hz, " << nameOf (motion) << ", sample " << i
                          << ": engine " << el << " " << er << ", reference " << rl << " " << rr;
            return i;
        }
    }
    return -1;
}

long firstMismatch (int id, double rate, Motion motion, int frames, const std::vector<float>* response = nullptr)
{
    return (id == 50 || id == 51) ? firstMismatchWith<colourpitchref::Reference> (id, rate, motion, frames)
                                  : firstMismatchWith (id, rate, motion, frames, response);
}

class ColourProduct : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (! vendrelsuite::colourHasRow (GetParam()))
            GTEST_SKIP() << "no catalog row yet";
    }
};

} // namespace

TEST_P (ColourProduct, MatchesTheReferenceSampleForSample)
{
    const int id = GetParam();
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (Motion m : { Motion::defaults, Motion::minimum, Motion::maximum, Motion::sweeping })
            ASSERT_EQ (firstMismatch (id, rate, m, m == Motion::sweeping ? 24000 : 6000), -1);
}

TEST_P (ColourProduct, SilenceStaysSilentOrBoundedHiss)
{
    const int id = GetParam();
    const auto d = vendrelsuite::describeColour (id);
    for (double rate : everyRate)
    {
        for (Motion m : { Motion::defaults, Motion::minimum, Motion::maximum })
        {
            ColourEngine e (id);
            e.prepare (rate);
            const auto p = snapshotAt (d, m, 0, 1);
            // A burst first, then silence until the product has rung out.
            for (int i = 0; i < 2048; ++i)
            {
                float l, r;
                programme (i, rate, l, r);
                e.process (&l, &r, p.data());
            }
            float peak = 0.0f;
            int zeros = 0;
            const int budget = (int) (4.0 * rate);
            for (int i = 0; i < budget && zeros < 4096; ++i)
            {
                float l = 0.0f, r = 0.0f;
                e.process (&l, &r, p.data());
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << id << " at " << rate;
                ASSERT_NE (std::fpclassify (l), FP_SUBNORMAL) << id << " at " << rate << ", " << nameOf (m) << ", sample " << i;
                ASSERT_NE (std::fpclassify (r), FP_SUBNORMAL) << id << " at " << rate << ", " << nameOf (m) << ", sample " << i;
                zeros = (l == 0.0f && r == 0.0f) ? zeros + 1 : 0;
                if (i > rate)
                    peak = std::max (peak, std::max (std::fabs (l), std::fabs (r)));
            }
            if (ColourEngine::usesNoise (id))
                EXPECT_LT (peak, 0.02f) << id << " at " << rate << ", " << nameOf (m) << ": hiss out of bounds";
            else
                EXPECT_GE (zeros, 4096) << id << " at " << rate << ", " << nameOf (m) << ": never reached exact silence";
        }
    }

    // From a fresh engine, silence is silence from the first sample (hiss aside).
    if (! ColourEngine::usesNoise (id))
    {
        ColourEngine e (id);
        e.prepare (48000.0);
        const auto p = snapshotAt (d, Motion::defaults, 0, 1);
        for (int i = 0; i < 4800; ++i)
        {
            float l = 0.0f, r = 0.0f;
            e.process (&l, &r, p.data());
            ASSERT_EQ (l, 0.0f) << id << " sample " << i;
            ASSERT_EQ (r, 0.0f) << id << " sample " << i;
        }
    }
}

TEST_P (ColourProduct, HostileInputAndSettingsGiveFiniteOutputAndState)
{
    const int id = GetParam();
    const auto d = vendrelsuite::describeColour (id);
    const float hostile[] = { notANumber, inf, -inf, 1e30f, -1e30f, std::numeric_limits<float>::max(), 1e-40f, 0.5f };
    for (double rate : everyRate)
    {
        for (int j = -1; j < 2 * d.parameterCount; ++j)
        {
            // Defaults, then each parameter alone at its minimum or its maximum.
            auto p = snapshotAt (d, Motion::defaults, 0, 1);
            if (j >= 0)
                p[(size_t) (j / 2)] = j % 2 ? d.parameters[j / 2].maximum : d.parameters[j / 2].minimum;
            ColourEngine e (id);
            e.prepare (rate);
            for (int i = 0; i < 3000; ++i)
            {
                float l = hostile[i % 8], r = hostile[(i * 3 + 1) % 8];
                if (i >= 1000)
                    programme (i, rate, l, r);
                e.process (&l, &r, p.data());
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << id << " at " << rate << ", setting " << j << ", sample " << i;
            }
            bool ok = std::isfinite (e.vocalEnvelope) && std::isfinite (e.lofiPhase);
            for (const auto& shifter : { e.shifter, e.harmony[0], e.harmony[1] })
                ok = ok && std::isfinite (shifter.ratio) && shifter.phase >= 0.0 && shifter.phase < 1.0;
            ok = ok && std::isfinite (e.tracker.detected);
            for (int c = 0; c < 2; ++c)
                for (float v : { e.s0[c], e.s1[c], e.s2[c], e.os1[c], e.os2[c], e.osPrev[c], e.dcIn[c], e.dcOut[c], e.held[c] })
                    ok = ok && std::isfinite (v);
            EXPECT_TRUE (ok) << id << " at " << rate << ", setting " << j;
        }
    }
}

TEST_P (ColourProduct, NonFiniteInputIsProcessedAsZero)
{
    const int id = GetParam();
    const auto p = snapshotAt (vendrelsuite::describeColour (id), Motion::defaults, 0, 1);
    ColourEngine a (id), b (id);
    a.prepare (44100.0);
    b.prepare (44100.0);
    for (int i = 0; i < 4000; ++i)
    {
        float l, r;
        programme (i, 44100.0, l, r);
        float al = l, ar = r, bl = l, br = r;
        if (i % 50 == 7)
        {
            al = notANumber;
            ar = -inf;
            bl = br = 0.0f;
        }
        a.process (&al, &ar, p.data());
        b.process (&bl, &br, p.data());
        ASSERT_EQ (al, bl) << id << " sample " << i;
        ASSERT_EQ (ar, br) << id << " sample " << i;
    }
}

TEST_P (ColourProduct, MixZeroReturnsTheDryPairDelayedByTheLatency)
{
    const int id = GetParam();
    const auto d = vendrelsuite::describeColour (id);
    for (double rate : { 8000.0, 44100.0, 96000.0 })
    {
        auto p = snapshotAt (d, Motion::maximum, 0, 1);
        p[(size_t) d.parameterCount - 1] = 0.0f;
        ColourEngine e (id);
        e.prepare (rate);
        const int latency = e.latencySamples();
        EXPECT_EQ (latency, (id == 21 || id == 23) ? (int) (0.004 * rate) : (id == 50 || id == 51) ? (int) (0.03 * rate) : 0) << id;
        std::vector<float> inL, inR;
        for (int i = 0; i < 3000; ++i)
        {
            float l, r;
            programme (i, rate, l, r);
            inL.push_back (l);
            inR.push_back (r);
            e.process (&l, &r, p.data());
            const float wantL = i >= latency ? inL[(size_t) (i - latency)] : 0.0f;
            const float wantR = i >= latency ? inR[(size_t) (i - latency)] : 0.0f;
            ASSERT_EQ (l, wantL) << id << " at " << rate << ", sample " << i;
            ASSERT_EQ (r, wantR) << id << " at " << rate << ", sample " << i;
        }
    }
}

TEST_P (ColourProduct, BlockSplitsAndAutomationPointsDoNotMatter)
{
    // The host cuts the stream into blocks and moves the parameters at sample positions; the
    // engine sees one call per sample whatever the cut, so every split gives the same output.
    const int id = GetParam();
    const auto d = vendrelsuite::describeColour (id);
    const int frames = 8192;
    std::mt19937 random ((unsigned) id);
    std::uniform_int_distribution<int> size (1, 700);

    auto render = [&] (const std::vector<int>& blocks)
    {
        ColourEngine e (id);
        e.prepare (48000.0);
        std::vector<float> out;
        int i = 0, k = 0;
        while (i < frames)
        {
            const int n = std::min (blocks[(size_t) k++ % blocks.size()], frames - i);
            for (int end = i + n; i < end; ++i)
            {
                float l, r;
                programme (i, 48000.0, l, r);
                const auto p = snapshotAt (d, Motion::sweeping, i, frames);
                e.process (&l, &r, p.data());
                out.push_back (l);
                out.push_back (r);
            }
        }
        return out;
    };

    const auto whole = render ({ 512 });
    std::vector<int> randomSplit;
    for (int k = 0; k < 60; ++k)
        randomSplit.push_back (size (random));
    for (const auto& blocks : { std::vector<int> { 1 }, std::vector<int> { 7 }, std::vector<int> { 64 }, randomSplit })
        EXPECT_EQ (render (blocks), whole) << id << ", blocks of " << blocks.front();
}

TEST_P (ColourProduct, PreparingTwiceIsLikePreparingOnce)
{
    const int id = GetParam();
    const auto p = snapshotAt (vendrelsuite::describeColour (id), Motion::defaults, 0, 1);
    for (double rate : { 44100.0, 96000.0 })
    {
        ColourEngine once (id), twice (id);
        once.prepare (rate);
        twice.prepare (id == 53 ? rate : (rate == 44100.0 ? 8000.0 : 384000.0)); // the cabinet keeps its first rate's response
        twice.prepare (rate);
        for (int i = 0; i < 6000; ++i)
        {
            float l, r;
            programme (i, rate, l, r);
            float tl = l, tr = r;
            once.process (&l, &r, p.data());
            twice.process (&tl, &tr, p.data());
            ASSERT_EQ (l, tl) << id << " at " << rate << ", sample " << i;
            ASSERT_EQ (r, tr) << id << " at " << rate << ", sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryColourProduct, ColourProduct, ::testing::ValuesIn (modelledIds),
                          [] (const ::testing::TestParamInfo<int>& info) { return "Id" + std::to_string (info.param); });

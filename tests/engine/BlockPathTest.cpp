// The block path against the per-sample path: for every dynamics, time and colour product
// (pitch included), at several rates, one engine takes every frame through process and a twin takes the same frames in runs of
// random length through processBlock, each run with one snapshot that moves from run to run.
// Outputs, gain reduction and meters must agree bit for bit after every run. The input has silent
// stretches (where a kernel may skip idle work) and a non-finite sample; now and then a run holds
// every parameter at its minimum exactly (where a kernel may skip a modulation of depth 0). The
// dynamics kernels' exact lanes run on each copy this processor can take: the SSE2 baseline
// always, AVX2 where it has it.

#include "engines/FastMathLanes.h"
#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/time/TimeEngine.h"
#include "../support/TestSignals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using vendrelsuite::ColourEngine;
using vendrelsuite::DynamicsEngine;
using vendrelsuite::TimeEngine;

namespace
{

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

// Program material on the left, bursts with long fades on the right, exact silence (both signs of
// zero) at the start, while every state is still exactly zero, and again in the middle, while
// followers and filters ring out; one NaN near the end.
void makeInput (double rate, std::vector<float>& left, std::vector<float>& right)
{
    const int length = (int) (rate * 0.9);
    left = vendreltest::programSignal (length, rate, 11);
    right = vendreltest::burstySignal (length, rate, 12);
    for (const auto [from, to] : { std::pair { 0, length / 5 }, std::pair { length / 3, 2 * length / 3 } })
    {
        for (int i = from; i < to; ++i)
        {
            left[(size_t) i] = (i % 5 == 0) ? -0.0f : 0.0f;
            right[(size_t) i] = (i % 7 == 0) ? -0.0f : 0.0f;
        }
    }
    left[(size_t) (length - 100)] = std::numeric_limits<float>::quiet_NaN();
}

template <typename Engine>
void expectBlockPathMatchesFrames (int id)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE ("id " + std::to_string (id) + " at " + std::to_string (rate));
        Engine frameByFrame (id), block (id);
        frameByFrame.prepare (rate);
        block.prepare (rate);
        const auto& d = block.descriptor;

        std::vector<float> inL, inR;
        makeInput (rate, inL, inR);
        auto outL = inL, outR = inR;

        std::mt19937 random ((unsigned) id * 7919u + (unsigned) rate);
        std::uniform_int_distribution<int> runLength (1, 700);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        // Every run moves each parameter a little towards a target that changes now and then,
        // as the host's smoothing would; now and then a run holds the defaults or a NaN.
        std::vector<float> snapshot ((size_t) vendrelsuite::maxParameters, 0.0f), goal = snapshot;
        for (int j = 0; j < d.parameterCount; ++j)
            snapshot[(size_t) j] = goal[(size_t) j] = d.parameters[j].defaultValue;

        const int length = (int) inL.size();
        for (int start = 0, runs = 0; start < length; ++runs)
        {
            const int n = std::min (runLength (random), length - start);
            for (int j = 0; j < d.parameterCount; ++j)
            {
                const auto& spec = d.parameters[j];
                if (runs % 9 == 0)
                    goal[(size_t) j] = spec.minimum + (spec.maximum - spec.minimum) * unit (random);
                snapshot[(size_t) j] += (goal[(size_t) j] - snapshot[(size_t) j]) * 0.3f;
            }
            std::vector<float> runSnapshot = snapshot;
            if (runs % 13 == 7)
                for (int j = 0; j < d.parameterCount; ++j)
                    runSnapshot[(size_t) j] = d.parameters[j].minimum;
            if (runs % 23 == 5 && d.parameterCount > 0)
                runSnapshot[0] = std::numeric_limits<float>::quiet_NaN();
            const float* params = runs % 17 == 3 ? nullptr : runSnapshot.data();

            std::vector<float> perL (inL.begin() + start, inL.begin() + start + n);
            std::vector<float> perR (inR.begin() + start, inR.begin() + start + n);
            for (int i = 0; i < n; ++i)
                frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params);
            block.processBlock (outL.data() + start, outR.data() + start, n, params);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (bits (perL[(size_t) i]), bits (outL[(size_t) (start + i)])) << "left frame " << start + i;
                ASSERT_EQ (bits (perR[(size_t) i]), bits (outR[(size_t) (start + i)])) << "right frame " << start + i;
            }
            ASSERT_EQ (bits (frameByFrame.gainReduction()), bits (block.gainReduction())) << "after frame " << start + n;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (bits (frameByFrame.meterValue (k)), bits (block.meterValue (k)));
            start += n;
        }
    }
}

} // namespace

TEST (BlockPath, GivesThePerSampleBitsForEveryDynamicsProductRateAndSplit)
{
    namespace lanes = vendrelsuite::fp::lanes;
    // Puts the processor's own path back however the test ends.
    const struct Restore
    {
        lanes::Path path = lanes::activePath();
        ~Restore() { lanes::usePath (path); }
    } restore;

    for (const auto path : { lanes::Path::baseline, lanes::Path::avx2 })
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
    {
        if (vendrelsuite::familyOf (id) != vendrelsuite::Family::dynamics || ! vendrelsuite::dynamicsHasRow (id))
            continue;
        if (path == lanes::Path::avx2 && ! lanes::avx2Available())
            continue;
        lanes::usePath (path);
        SCOPED_TRACE (path == lanes::Path::avx2 ? "on AVX2" : "on the baseline");
        expectBlockPathMatchesFrames<DynamicsEngine> (id);
    }
}

TEST (BlockPath, GivesThePerSampleBitsForEveryTimeProductRateAndSplit)
{
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::familyOf (id) == vendrelsuite::Family::time && vendrelsuite::timeHasRow (id))
            expectBlockPathMatchesFrames<TimeEngine> (id);
}

TEST (BlockPath, GivesThePerSampleBitsForEveryColourProductRateAndSplit)
{
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::familyOf (id) == vendrelsuite::Family::colour && vendrelsuite::colourHasRow (id))
            expectBlockPathMatchesFrames<ColourEngine> (id);
}

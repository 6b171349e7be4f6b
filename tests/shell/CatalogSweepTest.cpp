// Every distinct product (support/CatalogSweep.h) and the IDs just outside the catalog build a
// working processor: silence stays silent, hostile input never leaks NaN, infinities or
// subnormal numbers, at every supported sample rate.

#include "shell/Processor.h"
#include "support/CatalogSweep.h"
#include "engines/colour/ColourEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vendrel::Processor;

namespace
{

// A subnormal output counts as a failure even though it is finite; note that the 1e-40f fed in
// below is itself subnormal.
bool isSubnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

} // namespace

TEST (CatalogSweep, SilenceStaysSilentAndHostileInputStaysFinite)
{
    const double rates[] = { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    for (int id : vendreltest::distinctProducts (true))
    {
        for (double rate : rates)
        {
            // A new processor for each rate, so nothing left over from the previous rate can hide
            // or cause a failure.
            Processor p (id);
            p.prepareToPlay (rate, 256);
            juce::MidiBuffer midi;

            juce::AudioBuffer<float> silence (2, 256);
            silence.clear();
            p.processBlock (silence, midi);
            // A product with a noise source answers silence with its hiss: small and finite.
            const bool hiss = vendrelsuite::familyOf (id) == vendrelsuite::Family::colour && vendrelsuite::ColourEngine::usesNoise (id);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    // Noise products may stay below 0.01 in magnitude; every other product must
                    // return exactly 0.0f.
                    if (hiss)
                        ASSERT_LT (std::fabs (silence.getSample (c, i)), 0.01f) << "id " << id << " at " << rate;
                    else
                        ASSERT_EQ (silence.getSample (c, i), 0.0f) << "id " << id << " at " << rate;
                }

            juce::AudioBuffer<float> hostile (2, 256);
            // Eight values cycle through the block. The right channel reads one step ahead, so at
            // sample 0 the left channel gets NaN and the right gets +infinity.
            const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 1e-40f, 1.0f, -1.0f };
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    hostile.setSample (c, i, values[(size_t) (i + c) % 8]);
            // Runs on the same processor right after the silence block, so the hostile block
            // starts from that state.
            p.processBlock (hostile, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = hostile.getSample (c, i);
                    // Checks every output sample, not only the ones whose input was non-finite.
                    ASSERT_TRUE (std::isfinite (v)) << "id " << id << " at " << rate << " sample " << i;
                    ASSERT_FALSE (isSubnormal (v)) << "id " << id << " at " << rate << " sample " << i;
                }
            // The meters are checked too, so a non-finite value reaching them fails even when the
            // audio came out finite.
            ASSERT_TRUE (std::isfinite (p.published.outputPeak.load()));
            ASSERT_TRUE (std::isfinite (p.published.reductionLevel.load()));
        }
    }
}

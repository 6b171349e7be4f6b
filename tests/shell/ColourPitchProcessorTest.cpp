// The pitch products as the host sees them: 30 ms of latency reported at every rate, and the
// processor's dry ring aligned with the engine's own delayed dry, so bypass switches between two
// copies of the same delayed input.

#include "support/ProcessorInspection.h"
#include "support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using vendrel::Processor;
using namespace vendreltest;

TEST (ColourPitchProcessor, ReportsThirtyMillisecondsAndBypassStaysAligned)
{
    for (int id : { 50, 51 })
    {
        Processor p (id);
        for (const double rate : { 44100.0, 96000.0, 8000.0, 48000.0 })
        {
            p.prepareToPlay (rate, 512);
            EXPECT_EQ (p.getLatencySamples(), (int) (0.03 * rate)) << id << " at " << rate;
            EXPECT_EQ (vendrel::inspect (p).dryLeft.size(), (size_t) (0.03 * rate) + 1) << id << " at " << rate;
        }
        ASSERT_EQ (p.getLatencySamples(), 1440);

        // Mix 0: the engine returns its dry pair, the input 1440 samples ago; the bypass glide
        // blends it with the processor's ring, which must hold the very same samples.
        setParameter (p, "mix", 0.0f);
        p.prepareToPlay (48000.0, 512);
        std::vector<float> in;
        for (int block = 0; block < 40; ++block)
        {
            if (block % 6 == 3)
                setParameter (p, "bypass", block % 12 == 3 ? 1.0f : 0.0f);
            juce::AudioBuffer<float> b (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                in.push_back (0.5f * (float) std::sin (0.057 * (double) in.size()));
                b.setSample (0, i, in.back());
                b.setSample (1, i, -in.back());
            }
            juce::MidiBuffer midi;
            p.processBlock (b, midi);
            for (int i = 0; i < 512; ++i)
            {
                const int t = block * 512 + i;
                const float want = t >= 1440 ? in[(size_t) (t - 1440)] : 0.0f;
                ASSERT_NEAR (b.getSample (0, i), want, 1e-6f) << id << " sample " << t;
                ASSERT_NEAR (b.getSample (1, i), -want, 1e-6f) << id << " sample " << t;
            }
        }
    }
}

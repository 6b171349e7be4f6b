// The lookahead limiter as the host sees it: the latency reported through the processor follows
// the rate, and the processor's dry ring keeps the bypass crossfade aligned with the delayed
// limiter output, so switching bypass never shifts or doubles the signal.

#include "support/ProcessorInspection.h"
#include "support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using vendrel::Processor;
using namespace vendreltest;

TEST (HaskeldProcessor, ReportedLatencyIsTenMillisecondsAtEveryRate)
{
    Processor p (9);
    struct Case { double rate; int latency; };
    for (const auto c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 96000.0, 960 }, Case { 8000.0, 80 }, Case { 48000.0, 480 } })
    {
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (inspect (p).dryLeft.size(), (size_t) c.latency + 1) << c.rate;
    }
    // The "lookahead" parameter chooses the window inside the fixed delay, never the latency.
    setParameter (p, "lookahead", 0.1f);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 480);
}

TEST (HaskeldProcessor, BypassToggledMidStreamStaysAlignedWithTheDelayedOutput)
{
    // Below the ceiling the limiter's output is its input delayed by the latency, scaled by the
    // "input" gain (the host's 0 dB arrives within a rounding of 0), and so is the dry ring's:
    // every output sample is the input of 480 samples ago, whatever the bypass glide is doing
    // and whatever the block sizes. One sample of misalignment would be off by up to 0.03.
    Processor p (9);
    setParameter (p, "ceiling", 0.0f);
    p.prepareToPlay (48000.0, 512);
    const int latency = p.getLatencySamples();
    ASSERT_EQ (latency, 480);
    ASSERT_NEAR (p.parameterState.getRawParameterValue ("input")->load(), 0.0f, 1e-5f);

    const int total = 24000;
    std::vector<float> inL ((size_t) total), inR ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        inL[(size_t) i] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * i / 48000.0);
        inR[(size_t) i] = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 97.0 * i / 48000.0);
    }

    const int blocks[] = { 512, 7, 1, 300, 64 };
    int start = 0, k = 0;
    while (start < total)
    {
        const int len = std::min (blocks[k++ % 5], total - start);
        // Flip bypass now and then: the crossfade runs across many of these blocks.
        if (k % 9 == 0)
            setParameter (p, "bypass", (k / 9) % 2 == 1 ? 1.0f : 0.0f);
        juce::AudioBuffer<float> b (2, len);
        for (int i = 0; i < len; ++i)
        {
            b.setSample (0, i, inL[(size_t) (start + i)]);
            b.setSample (1, i, inR[(size_t) (start + i)]);
        }
        juce::MidiBuffer midi;
        if (k % 13 == 0)
            p.processBlockBypassed (b, midi);
        else
            p.processBlock (b, midi);
        for (int i = 0; i < len; ++i)
        {
            const int t = start + i;
            const float wantL = t >= latency ? inL[(size_t) (t - latency)] : 0.0f;
            const float wantR = t >= latency ? inR[(size_t) (t - latency)] : 0.0f;
            ASSERT_NEAR (b.getSample (0, i), wantL, 2e-6f) << "sample " << t;
            ASSERT_NEAR (b.getSample (1, i), wantR, 2e-6f) << "sample " << t;
        }
        start += len;
    }
}

TEST (HaskeldProcessor, LimitsLoudInputUnderTheCeilingThroughTheProcessor)
{
    Processor p (9);
    setParameter (p, "ceiling", -6.0f);
    setParameter (p, "input", 24.0f);
    p.prepareToPlay (44100.0, 256);
    // The engine's ceiling from the value the host parameter actually holds.
    const float ceiling = (float) std::pow (10.0, (double) (0.05f * p.parameterState.getRawParameterValue ("ceiling")->load()));
    float loudest = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        juce::AudioBuffer<float> b (2, 256);
        for (int i = 0; i < 256; ++i)
        {
            const int t = block * 256 + i;
            const float x = 0.9f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * t / 44100.0) * (t % 5000 < 100 ? 1.0f : 0.2f);
            b.setSample (0, i, x);
            b.setSample (1, i, -x);
        }
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_LE (std::fabs (b.getSample (c, i)), ceiling);
                loudest = std::max (loudest, std::fabs (b.getSample (c, i)));
            }
        EXPECT_GE (p.published.reductionLevel.load(), 0.0f);
    }
    EXPECT_GT (loudest, 0.95f * ceiling);
    EXPECT_GT (p.published.reductionLevel.load(), 0.0f);
}

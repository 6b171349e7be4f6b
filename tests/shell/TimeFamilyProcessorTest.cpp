// The time products as the host sees them: the flanger and the shifter report their latency
// through the processor, whose dry ring keeps the bypass aligned with their delayed output; and
// every time product's output does not depend on how the host cuts the blocks.

#include "support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using vendrel::Processor;
using namespace vendreltest;

namespace
{

std::vector<float> tone (int frames, double hz, float level)
{
    std::vector<float> x ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        x[(size_t) i] = level * (float) std::sin (2.0 * 3.141592653589793 * hz * i / 48000.0);
    return x;
}

// Runs both channels through the processor in blocks of the given sizes (repeated).
void runBlocks (Processor& p, std::vector<float>& l, std::vector<float>& r, const std::vector<int>& sizes, int flipBypassEvery = 0)
{
    juce::MidiBuffer midi;
    size_t start = 0, k = 0;
    while (start < l.size())
    {
        const int n = (int) std::min ((size_t) sizes[k++ % sizes.size()], l.size() - start);
        if (flipBypassEvery > 0 && k % (size_t) flipBypassEvery == 0)
            setParameter (p, "bypass", (k / (size_t) flipBypassEvery) % 2 == 1 ? 1.0f : 0.0f);
        float* channels[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
        start += (size_t) n;
    }
}

} // namespace

TEST (TimeFamilyProcessor, FlangerAndShifterReportTheirLatencyAtEveryRate)
{
    struct Case { int id; double rate; int latency; };
    for (const auto c : { Case { 42, 48000.0, 576 }, Case { 42, 44100.0, 530 }, Case { 42, 96000.0, 1152 }, Case { 42, 4000.0, 96 },
                          Case { 48, 48000.0, 64 }, Case { 48, 8000.0, 64 }, Case { 31, 48000.0, 0 }, Case { 41, 48000.0, 0 } })
    {
        Processor p (c.id);
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.id << " at " << c.rate;
    }
}

// With mix 0 the flanger and the shifter output the input delayed by their latency, and so does
// the processor's dry ring: toggling bypass mid-stream never shifts the signal.
TEST (TimeFamilyProcessor, BypassStaysAlignedWithTheLatencyProducts)
{
    for (int id : { 42, 48 })
    {
        Processor p (id);
        setParameter (p, "mix", 0.0f);
        p.prepareToPlay (48000.0, 512);
        const int latency = p.getLatencySamples();
        auto inL = tone (24000, 440.0, 0.5f), inR = tone (24000, 97.0, 0.3f);
        auto l = inL, r = inR;
        runBlocks (p, l, r, { 512, 7, 1, 300, 64 }, 9);
        for (int i = latency; i < 24000; ++i)
        {
            ASSERT_NEAR (l[(size_t) i], inL[(size_t) (i - latency)], 1e-6f) << id << " at " << i;
            ASSERT_NEAR (r[(size_t) i], inR[(size_t) (i - latency)], 1e-6f) << id << " at " << i;
        }
    }
}

// Every time product: blocks of 1, 7, 64, 512 and random sizes give the same output as one
// block per 512 frames.
TEST (TimeFamilyProcessor, OutputDoesNotDependOnTheBlockSizes)
{
    std::mt19937 random (7);
    std::vector<int> randomSizes;
    for (int i = 0; i < 64; ++i)
        randomSizes.push_back (1 + (int) (random() % 700));
    for (int id = 31; id <= 48; ++id)
    {
        const auto inL = tone (12000, 330.0, 0.6f), inR = tone (12000, 1250.0, 0.4f);
        std::vector<float> refL = inL, refR = inR;
        {
            Processor p (id);
            p.prepareToPlay (48000.0, 512);
            runBlocks (p, refL, refR, { 512 });
        }
        for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 7 }, std::vector<int> { 64 }, randomSizes })
        {
            Processor p (id);
            p.prepareToPlay (48000.0, 512);
            auto l = inL, r = inR;
            runBlocks (p, l, r, sizes);
            ASSERT_EQ (l, refL) << id << " block " << sizes[0];
            ASSERT_EQ (r, refR) << id << " block " << sizes[0];
        }
    }
}

// The latency a product reports is the truth, for every distinct product with an audio input:
// an impulse through the processor peaks at the output exactly `getLatencySamples()` samples
// later, and with bypass on (from the start, or switched on mid-stream once its glide has run
// out) the output is the input delayed by exactly that many samples, bit for bit, so a host's
// delay compensation lines the dry and processed paths up.

#include "shell/Processor.h"
#include "support/CatalogSweep.h"
#include "support/TestEngines.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

using vendrel::Processor;

namespace
{

constexpr double rate = 48000.0;

// Runs the whole of `left`/`right` through the processor in blocks of varying size and returns
// the left output. `bypassFrom` switches bypass on at that sample (-1: never).
std::vector<float> run (Processor& p, const std::vector<float>& left, const std::vector<float>& right, int bypassFrom = -1)
{
    std::vector<float> out (left.size());
    const int blocks[] = { 64, 1, 500, 37, 512 };
    int start = 0, k = 0;
    const int total = (int) left.size();
    while (start < total)
    {
        const int len = std::min (blocks[k++ % 5], total - start);
        if (bypassFrom >= start && bypassFrom < start + len)
            vendreltest::setParameter (p, "bypass", 1.0f);
        juce::AudioBuffer<float> b (2, len);
        for (int i = 0; i < len; ++i)
        {
            b.setSample (0, i, left[(size_t) (start + i)]);
            b.setSample (1, i, right[(size_t) (start + i)]);
        }
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        for (int i = 0; i < len; ++i)
            out[(size_t) (start + i)] = b.getSample (0, i);
        start += len;
    }
    return out;
}

std::vector<int> effects()
{
    std::vector<int> ids;
    for (int id : vendreltest::distinctProducts())
        if (vendrelsuite::traitsOf (id).audioInput)
            ids.push_back (id);
    return ids;
}

} // namespace

// An impulse arrives at the first sample of its response that is not zero. Products whose own
// settings hide a single impulse are measured with those settings out of the way: cassette hiss
// is never zero, a wandering tape delay smears the impulse, and a sample-and-hold that samples
// between input samples can miss it altogether, and the procedural cabinet's first tap is
// sin 0 (the cabinet is measured with a unit response loaded instead); the harmony voices read
// their splice taps on both sides of the latency, so the harmoniser is measured on its aligned
// dry path alone. The sideband shifter's Hilbert pair answers on
// both sides of its centre tap, so its arrival is the centre: where the response peaks.
TEST (LatencyTruth, AnImpulseArrivesExactlyAtTheReportedLatency)
{
    struct Setting { int id; const char* parameter; float value; };
    const Setting clearPath[] = {
        { 21, "wow", 0.0f },
        { 23, "noise", 0.0f }, { 23, "flutter", 0.0f }, { 23, "age", 0.0f },
        { 30, "rate", 48000.0f }, { 30, "jitter", 0.0f },
        { 51, "mix", 0.0f },
    };
    const int centredResponse[] = { 48 };

    for (int id : effects())
    {
        Processor p (id);
        for (const auto& s : clearPath)
            if (s.id == id)
                vendreltest::setParameter (p, s.parameter, s.value);
        p.prepareToPlay (rate, 512);
        if (vendrelsuite::traitsOf (id).impulseResponse)
            p.installCabinet ({ 1.0f }, rate, "unit.wav");
        const int latency = p.getLatencySamples();
        std::vector<float> impulse ((size_t) latency + 4096, 0.0f);
        impulse[0] = 0.5f;
        const auto out = run (p, impulse, impulse);

        int first = -1, loudest = -1;
        float peak = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
        {
            if (out[i] != 0.0f && first < 0)
                first = (int) i;
            if (std::abs (out[i]) > peak)
            {
                peak = std::abs (out[i]);
                loudest = (int) i;
            }
        }
        const bool centred = std::find (std::begin (centredResponse), std::end (centredResponse), id) != std::end (centredResponse);
        EXPECT_EQ (centred ? loudest : first, latency) << "catalog ID " << id;
    }
}

TEST (LatencyTruth, BypassGivesTheInputDelayedByTheReportedLatency)
{
    const int total = (int) (2.5 * rate);
    const auto left = vendreltest::programSignal (total, rate, 7);
    const auto right = vendreltest::programSignal (total, rate, 8);
    for (int id : effects())
    {
        SCOPED_TRACE ("catalog ID " + std::to_string (id));
        for (const int bypassFrom : { 0, (int) (0.5 * rate) })
        {
            Processor p (id);
            if (bypassFrom == 0)
                vendreltest::setParameter (p, "bypass", 1.0f);
            p.prepareToPlay (rate, 512);
            const int latency = p.getLatencySamples();
            const auto out = run (p, left, right, bypassFrom);

            // The glide from processed to dry is a 15 ms one-pole: after 1.5 s its weight has
            // decayed through the smallest normal float and the audio thread flushes it to 0.
            const int settled = bypassFrom == 0 ? 0 : bypassFrom + (int) (1.5 * rate);
            for (int i = settled; i < total; ++i)
                ASSERT_EQ (out[(size_t) i], i >= latency ? left[(size_t) (i - latency)] : 0.0f)
                    << "sample " << i << ", bypass from " << bypassFrom;
        }
    }
}

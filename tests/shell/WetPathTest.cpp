// When nothing is bypassed the processor's output is the engine's output itself, bit for bit: the
// crossfade against the dry ring must not leave a rounding behind at its ends. Every effect
// product is checked against its own engine fed the same samples and the same parameter values,
// also after a bypass glide has run out again; and the limiter, whose promise depends on it,
// never passes its ceiling through the processor.

#include "support/ProcessorInspection.h"
#include "support/TestEngines.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vendrel::Processor;
using namespace vendreltest;

namespace
{

// Drum-like noise bursts over a bass and a tone, up to about full scale.
std::vector<float> programme (int frames, int channel)
{
    std::vector<float> x ((size_t) frames);
    std::uint32_t seed = 77u + (std::uint32_t) channel;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const double t = i / 48000.0;
        const float hit = (float) std::exp (-std::fmod (t, 0.05) * 60.0) * noise;
        x[(size_t) i] = 0.6f * hit + 0.3f * (float) std::sin (6.283185307179586 * 70.0 * t)
                      + (channel == 0 ? 0.1f : -0.1f) * (float) std::sin (6.283185307179586 * 1300.0 * t);
    }
    return x;
}

// Runs the processor over both channels in blocks of 480, switching the "bypass" parameter on
// for blocks [bypassFrom, bypassTo).
void runProcessor (Processor& p, std::vector<float>& left, std::vector<float>& right, int bypassFrom = -1, int bypassTo = -1)
{
    const int block = 480;
    for (int start = 0, k = 0; start < (int) left.size(); start += block, ++k)
    {
        if (k == bypassFrom || k == bypassTo)
            setParameter (p, "bypass", k == bypassFrom ? 1.0f : 0.0f);
        float* channels[] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> b (channels, 2, std::min (block, (int) left.size() - start));
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
    }
}

} // namespace

TEST (WetPath, ProcessorOutputIsTheEngineOutputBitForBitForEveryEffect)
{
    const int frames = 48000;
    const auto inL = programme (frames, 0), inR = programme (frames, 1);
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
    {
        if (Processor (id).acceptsMidi())
            continue; // instruments play from MIDI and ignore their input: nothing to compare with

        // Defaults, then every parameter a third of the way up its range.
        for (const bool moved : { false, true })
        {
            Processor p (id);
            if (moved)
                for (int j = 0; j < p.descriptor.parameterCount; ++j)
                {
                    const auto& s = p.descriptor.parameters[j];
                    setParameter (p, s.id, s.minimum + (s.maximum - s.minimum) / 3.0f);
                }
            p.prepareToPlay (48000.0, 480);
            std::array<float, vendrelsuite::maxParameters> values {};
            for (int j = 0; j < p.descriptor.parameterCount; ++j)
                values[(size_t) j] = inspect (p).rawValues[(size_t) j]->load();

            auto engine = vendrel::createEngine (id);
            engine->prepare (48000.0);
            std::vector<float> wantL = inL, wantR = inR;
            const juce::ScopedNoDenormals noDenormals; // as in the block routine
            for (int i = 0; i < frames; ++i)
                engine->process (&wantL[(size_t) i], &wantR[(size_t) i], values.data());

            // Bypassed for 0.2 s in the middle: the engine keeps running, so once the glide back
            // has ended the output is the engine's again, exactly.
            std::vector<float> gotL = inL, gotR = inR;
            runProcessor (p, gotL, gotR, 30, 50);
            for (int i = 0; i < frames; ++i)
            {
                if (i >= 30 * 480 && i < 80 * 480)
                    continue; // the bypass glides
                ASSERT_EQ (gotL[(size_t) i], wantL[(size_t) i]) << "ID " << id << (moved ? " moved" : " defaults") << " sample " << i;
                ASSERT_EQ (gotR[(size_t) i], wantR[(size_t) i]) << "ID " << id << (moved ? " moved" : " defaults") << " sample " << i;
            }
            EXPECT_EQ (inspect (p).wetAmount, 1.0f) << id;
        }
    }
}

TEST (WetPath, BypassGlideEndsExactlyOnTheDrySignal)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 0.25f));
    p.prepareToPlay (48000.0, 480);
    const auto inL = programme (96000, 0), inR = programme (96000, 1);
    std::vector<float> left = inL, right = inR;
    runProcessor (p, left, right, 0, 1000);
    EXPECT_EQ (inspect (p).wetAmount, 0.0f);
    // Two seconds after switching, the output is the input itself.
    for (int i = 48000; i < 96000; ++i)
        ASSERT_EQ (left[(size_t) i], inL[(size_t) i]) << i;
}

TEST (HaskeldProcessor, NeverPassesTheCeilingAtAnyMix)
{
    struct Case { float ceiling, input, mix; };
    const Case cases[] = { { -6.0f, 12.0f, 70.0f }, { -6.0f, 12.0f, 100.0f }, { -18.0f, 36.0f, 100.0f },
                           { -18.0f, 36.0f, 35.0f }, { -0.1f, 6.0f, 100.0f }, { -1.0f, 24.0f, 1.0f },
                           { -12.0f, 30.0f, 50.0f } };
    const auto inL = programme (48000, 0), inR = programme (48000, 1);
    for (const auto c : cases)
    {
        Processor p (9);
        setParameter (p, "ceiling", c.ceiling);
        setParameter (p, "input", c.input);
        setParameter (p, "mix", c.mix);
        p.prepareToPlay (48000.0, 480);
        // The engine's ceiling from the value the host parameter holds.
        const float ceiling = vendrelsuite::gainFromDb (p.parameterState.getRawParameterValue ("ceiling")->load());
        std::vector<float> left = inL, right = inR;
        runProcessor (p, left, right);
        float loudest = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_LE (std::fabs (left[i]), ceiling) << c.ceiling << " dB ceiling, sample " << i;
            ASSERT_LE (std::fabs (right[i]), ceiling) << c.ceiling << " dB ceiling, sample " << i;
            loudest = std::max (loudest, std::fabs (left[i]));
        }
        EXPECT_GT (loudest, 0.9f * ceiling) << "the case must drive the limiter: " << c.ceiling;
    }
}

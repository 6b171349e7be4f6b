// The render loop in-process: block-size invariance, latency compensation, mono, MIDI timing and
// the demo material.

#include "RenderTestSupport.h"
#include "support/TestEngines.h"
#include "support/CatalogSweep.h"

#include <array>
#include <cmath>

namespace vendrel::render::test
{
namespace
{

// Every in-process render here runs at this rate.
constexpr double rate = 48000.0;
// Latency in samples of the delay engine in the latency and bypass tests.
constexpr int latency = 64;

// Host block patterns: fixed sizes around the usual ones, and an irregular one mixing tiny and
// large blocks (a fixed seed, so a failure repeats).
std::vector<std::vector<int>> blockPatterns()
{
    std::vector<int> irregular;
    // A fixed seed gives the same irregular pattern on every run.
    juce::Random random (20240611);
    for (int i = 0; i < 200; ++i)
        irregular.push_back (random.nextInt (3) == 0 ? 1 + random.nextInt (8) : 1 + random.nextInt (3000));
    // The irregular pattern is last, and tests pick it with back().
    return { { 1 }, { 7 }, { 64 }, { 512 }, { 4096 }, irregular };
}

juce::String describePattern (const std::vector<int>& pattern)
{
    // A pattern of one size is named by that size; any other is "irregular blocks".
    return pattern.size() == 1 ? "block " + juce::String (pattern[0]) : "irregular blocks";
}

// Copies the first `frames` frames of every channel. `frames` must not exceed the buffer's length.
juce::AudioBuffer<float> firstFrames (const juce::AudioBuffer<float>& audio, int frames)
{
    juce::AudioBuffer<float> part (audio.getNumChannels(), frames);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        part.copyFrom (c, 0, audio, c, 0, frames);
    return part;
}

} // namespace

TEST (Renderer, BrakkaGivesTheSameSamplesWhateverTheBlockSize)
{
    const auto demo = makeDemoSignal (rate);

    // The defaults, and the fastest, hardest settings, where any slip between blocks shows most.
    const std::vector<std::vector<std::pair<const char*, float>>> settings {
        {},
        { { "crush", 100.0f }, { "attack", 0.1f }, { "sustain", 30.0f }, { "blend", 100.0f } },
    };

    for (const auto& setting : settings)
    {
        // The reference renders at block 512, against which every pattern is compared.
        Processor reference (5);
        for (const auto& [id, value] : setting)
            vendreltest::setParameter (reference, id, value);
        const auto expected = renderBuffer (reference, demo, rate, { 512 });
        // Product 5 keeps the input's length.
        ASSERT_EQ (expected.getNumSamples(), demo.getNumSamples());

        for (const auto& pattern : blockPatterns())
        {
            SCOPED_TRACE (describePattern (pattern).toStdString());
            // A fresh processor per pattern, so no state carries over from an earlier render.
            Processor processor (5);
            for (const auto& [id, value] : setting)
                vendreltest::setParameter (processor, id, value);
            EXPECT_TRUE (identical (renderBuffer (processor, demo, rate, pattern), expected));
        }
    }
}

TEST (Renderer, EveryProductGivesTheSameSamplesWhateverTheBlockSize)
{
    // Only 12000 frames, a quarter second, since every product is rendered several times.
    const auto input = firstFrames (makeDemoSignal (rate), 12000);
    const auto phrase = makeDemoPhrase (rate);

    for (int id : vendreltest::distinctProducts())
    {
        SCOPED_TRACE ("product " + std::to_string (id));
        // Instruments get the demo phrase as MIDI; effects get no MIDI.
        const bool instrument = vendrelsuite::traitsOf (id).midiInput;
        const auto* midi = instrument ? &phrase : nullptr;

        Processor reference (id);
        const auto expected = renderBuffer (reference, input, rate, { 4096 }, nullptr, midi);
        ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());
        // The reference must hold only finite samples before the other renders are compared with
        // it.
        for (int c = 0; c < expected.getNumChannels(); ++c)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (expected.getSample (c, i)));

        // One-frame blocks, then the irregular pattern.
        for (const auto& pattern : { std::vector<int> { 1 }, blockPatterns().back() })
        {
            Processor processor (id);
            EXPECT_TRUE (identical (renderBuffer (processor, input, rate, pattern, nullptr, midi), expected)) << describePattern (pattern);
        }
    }
}

TEST (Renderer, LatencyIsCompensatedSampleForSample)
{
    // An engine that only delays: the compensated render must give the input back exactly, for
    // inputs longer than the latency and shorter than it (then the whole output is flushed).
    for (const int frames : { 48000, 10 })
    {
        const auto input = firstFrames (makeDemoSignal (rate), frames);
        for (const auto& pattern : blockPatterns())
        {
            SCOPED_TRACE (describePattern (pattern).toStdString() + ", " + std::to_string (frames) + " frames");
            // Product 5 with its engine replaced by one that only delays by `latency`.
            Processor processor (5, std::make_unique<vendreltest::DelayEngine> (latency));

            Figures figures;
            const auto output = renderBuffer (processor, input, rate, pattern, &figures);
            EXPECT_EQ (figures.latency, latency);
            EXPECT_EQ (figures.largestReduction, 3.25f); // what the test engine reports
            // Exact equality shows the first 64 samples were dropped and the tail flushed, also
            // when the input is shorter than the latency.
            EXPECT_TRUE (identical (output, input));
        }
    }
}

TEST (Renderer, BypassWithLatencyGivesTheInputBack)
{
    // The engine adds an offset, so only the latency-aligned dry path can give the input back.
    const auto input = firstFrames (makeDemoSignal (rate), 20000);
    for (const auto& pattern : { std::vector<int> { 1 }, std::vector<int> { 100 }, blockPatterns().back() })
    {
        SCOPED_TRACE (describePattern (pattern).toStdString());
        // The 0.25 offset is added to the wet path, so any wet leak shows in the output.
        Processor processor (5, std::make_unique<vendreltest::DelayEngine> (latency, 0.25f));
        // Bypass is set before rendering, so the render starts on the dry path.
        vendreltest::setParameter (processor, "bypass", 1.0f);
        EXPECT_TRUE (identical (renderBuffer (processor, input, rate, pattern), input));
    }
}

TEST (Renderer, MonoInGivesMonoOutLikeTheLeftOfDualMono)
{
    const auto demo = firstFrames (makeDemoSignal (rate), 48000);
    juce::AudioBuffer<float> mono (1, demo.getNumSamples());
    mono.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
    juce::AudioBuffer<float> dual (2, demo.getNumSamples());
    dual.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
    // Both channels of `dual` hold the left of the demo.
    dual.copyFrom (1, 0, demo, 0, 0, demo.getNumSamples());

    Processor monoProcessor (5), stereoProcessor (5);
    // Both render in blocks of 333.
    const auto monoOut = renderBuffer (monoProcessor, mono, rate, { 333 });
    const auto stereoOut = renderBuffer (stereoProcessor, dual, rate, { 333 });

    ASSERT_EQ (monoOut.getNumChannels(), 1);
    ASSERT_EQ (monoOut.getNumSamples(), mono.getNumSamples());
    // memcmp compares bytes, so even a zero of the other sign would count as a difference.
    EXPECT_EQ (std::memcmp (monoOut.getReadPointer (0), stereoOut.getReadPointer (0), sizeof (float) * (size_t) mono.getNumSamples()), 0);
}

TEST (Renderer, FiguresDescribeTheInputAndTheKeptOutput)
{
    const auto demo = makeDemoSignal (rate);
    Processor processor (5);
    Figures figures;
    const auto output = renderBuffer (processor, demo, rate, { 512 }, &figures);

    // The input peak covers every channel of the whole input.
    EXPECT_EQ (figures.inputPeak, demo.getMagnitude (0, demo.getNumSamples()));
    // The output peak is that of the output as kept.
    EXPECT_EQ (figures.outputPeak, output.getMagnitude (0, output.getNumSamples()));
    EXPECT_EQ (figures.latency, 0);
    // The demo's drums drive Brakka well into reduction at the default settings.
    EXPECT_GT (figures.largestReduction, 6.0f);
}

TEST (Renderer, InstrumentNotesLandOnTheirSampleWhateverTheBlockSize)
{
    const auto phrase = makeDemoPhrase (rate);
    // Silence of the demo's length, rounded to whole samples. The instrument's audio is not
    // checked here, only when events arrive.
    juce::AudioBuffer<float> silence (2, (int) std::llround (demoSeconds * rate));
    silence.clear();

    // Every event at its own sample: the recorder notes the sample index it arrived at.
    std::vector<std::string> expected;
    for (const auto* event : phrase)
    {
        const auto& m = event->message;
        // The phrase is built at `rate`, so its timestamps are sample positions.
        const auto at = " @" + std::to_string ((int) m.getTimeStamp());
        if (m.isNoteOn())
            expected.push_back ("on " + std::to_string (m.getNoteNumber()) + " " + std::to_string ((float) m.getVelocity() / 127.0f) + at);
        else
            expected.push_back ("off " + std::to_string (m.getNoteNumber()) + at);
    }

    for (const auto& pattern : blockPatterns())
    {
        SCOPED_TRACE (describePattern (pattern).toStdString());
        vendreltest::RecordingEngine* made = nullptr;
        // `made` points at the engine the processor was built with, for reading its log once the
        // render is done.
        Processor processor (55, vendreltest::keep (made));
        auto& recorder = *made;
        renderBuffer (processor, silence, rate, pattern, nullptr, &phrase);

        // The host's prepareToPlay and releaseResources each silence every note.
        ASSERT_GE (recorder.log.size(), 2u);
        EXPECT_EQ (recorder.log.front(), "all @0");
        // Everything between the two all-notes-off entries must match, with the same sample
        // positions, for each block pattern.
        EXPECT_EQ (std::vector<std::string> (recorder.log.begin() + 1, recorder.log.end() - 1), expected);
    }
}

TEST (DemoSignal, IsFixedStereoAndPeaksAtMinusOneDecibel)
{
    for (const double r : { 8000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (r);
        const auto demo = makeDemoSignal (r);
        // Two calls at the same rate give the same samples.
        EXPECT_TRUE (identical (demo, makeDemoSignal (r)));
        ASSERT_EQ (demo.getNumChannels(), 2);
        EXPECT_EQ (demo.getNumSamples(), (int) std::llround (demoSeconds * r));
        // Peak -1 dB: 10^(-1/20) is about 0.891.
        EXPECT_NEAR (demo.getMagnitude (0, demo.getNumSamples()), std::pow (10.0, -1.0 / 20.0), 1e-6);
        // The channels differ in level, so the demo is true stereo, not dual mono.
        EXPECT_GT (std::abs (demo.getRMSLevel (0, 0, demo.getNumSamples()) - demo.getRMSLevel (1, 0, demo.getNumSamples())), 1e-5f);
    }
}

TEST (DemoSignal, PhraseReleasesEveryNoteBeforeTheEnd)
{
    const auto phrase = makeDemoPhrase (rate);
    // Per note number, how many note-ons are not yet matched by a note-off.
    std::array<int, 128> held {};
    int noteOns = 0;
    for (const auto* event : phrase)
    {
        // Every event falls at least one second before the demo ends, which leaves time for
        // releases.
        EXPECT_LE (event->message.getTimeStamp(), (demoSeconds - 1.0) * rate);
        if (event->message.isNoteOn())
            ++noteOns, ++held[(size_t) event->message.getNoteNumber()];
        else if (event->message.isNoteOff())
            --held[(size_t) event->message.getNoteNumber()];
    }
    EXPECT_EQ (noteOns, 20);
    // Every count back at zero: each note-on was matched by a note-off.
    for (const int count : held)
        EXPECT_EQ (count, 0);
}

} // namespace vendrel::render::test

// The block routine: smoothing, bypass crossfade against the latency-aligned dry ring, the
// non-finite guard, published meters, the waveform ring, the spectrum FIFO and MIDI handling.

#include "support/ProcessorInspection.h"
#include "support/TestEngines.h"

#include "engines/FastMathLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using vendrel::Processor;
using namespace vendreltest;

namespace
{

constexpr double rate = 48000.0;

juce::AudioBuffer<float> ramp (int channels, int n, float start = 0.001f)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, start * (float) (i + 1) * (c == 0 ? 1.0f : -1.0f));
    return b;
}

void process (Processor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// Frames [start, start + len) of a two-channel input through the processor as one block, into
// the same frames of `out`.
void processSpan (Processor& p, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& out, int start, int len)
{
    juce::AudioBuffer<float> b (2, len);
    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, input, c, start, len);
    process (p, b);
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, start, b, c, 0, len);
}

} // namespace

TEST (BlockProcessing, BypassGlidesWithA15msTimeConstant)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 1.0f)); // wet = dry + 1, so output - input = wetAmount
    p.prepareToPlay (rate, 512);
    setParameter (p, "bypass", 1.0f);

    const int n = (int) (0.015 * rate);
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    process (p, b);
    EXPECT_NEAR (b.getSample (0, n - 1), std::exp (-1.0), 1e-4);
    EXPECT_NEAR (inspect (p).wetAmount, std::exp (-1.0), 1e-4);
    // One step of the glide per sample: the first sample moved by exactly one coefficient.
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 1.0f - inspect (p).smoothingCoefficient);
    EXPECT_NEAR (inspect (p).smoothingCoefficient, 0.0013879, 1e-7);
}

TEST (BlockProcessing, BypassedCallbackPassesTheDrySignalWhateverTheParameterSays)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 1.0f));
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> b (2, 48000);
    b.clear();
    juce::MidiBuffer midi;
    p.processBlockBypassed (b, midi);
    EXPECT_LT (std::abs (b.getSample (0, 47999)), 1e-6f);
    EXPECT_LT (inspect (p).wetAmount, 1e-6f);
}

TEST (BlockProcessing, AfterPrepareWithBypassOnTheFirstSampleIsDry)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 1.0f));
    setParameter (p, "bypass", 1.0f);
    p.prepareToPlay (rate, 512);
    auto b = ramp (2, 4);
    const auto input = b;
    process (p, b);
    EXPECT_EQ (b.getSample (0, 0), input.getSample (0, 0));
    EXPECT_EQ (b.getSample (1, 0), input.getSample (1, 0));
}

TEST (BlockProcessing, DryPathIsAlignedWithTheEngineLatency)
{
    Processor p (5, std::make_unique<DelayEngine> (64));
    p.prepareToPlay (rate, 512);
    EXPECT_EQ (p.getLatencySamples(), 64);
    EXPECT_EQ (inspect (p).dryLeft.size(), 65u);
    EXPECT_EQ (inspect (p).dryRight.size(), 65u);

    // The engine's wet output is the input 64 samples late, and so is the dry ring's: whatever
    // the crossfade's weight, the output is the input 64 samples late, at any block size (runs
    // longer than the ring included), bypassed throughout or switched on after a stretch of
    // resting wet processing and off again (the ring then holds what the wet stretch wrote).
    constexpr int total = 3000;
    const auto input = ramp (2, total);
    for (const bool bypassedThroughout : { true, false })
        for (int block : { 1, 7, 64, 500 })
        {
            setParameter (p, "bypass", bypassedThroughout ? 1.0f : 0.0f);
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> out (2, total);
            for (int start = 0; start < total; start += block)
            {
                if (! bypassedThroughout)
                    setParameter (p, "bypass", start >= 1000 && start < 2000 ? 1.0f : 0.0f);
                processSpan (p, input, out, start, std::min (block, total - start));
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (out.getSample (c, i), i < 64 ? 0.0f : input.getSample (c, i - 64))
                        << "block " << block << ", channel " << c << ", sample " << i
                        << (bypassedThroughout ? ", bypassed throughout" : ", bypassed from 1000 to 2000");
        }
}

TEST (BlockProcessing, NonFiniteEngineOutputBecomesSilence)
{
    Processor p (5, std::make_unique<NanEngine>());
    p.prepareToPlay (rate, 512);
    auto b = ramp (2, 256);
    process (p, b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (c, i), 0.0f);
    EXPECT_TRUE (std::isfinite (inspect (p).wetAmount));
    for (float v : inspect (p).dryLeft)
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_EQ (p.published.outputPeak.load(), 0.0f);
}

TEST (BlockProcessing, MonoBufferFeedsBothEngineInputsAndPeaksIncludeTheDiscardedRight)
{
    // An engine whose right output is louder than its left: only the left reaches a mono buffer.
    struct Louder : DelayEngine
    {
        Louder() : DelayEngine (0) {}
        void process (float* l, float* r, const float*) override { seenLeft.push_back (*l); seenRight.push_back (*r); *r = *l * 3.0f; }
    };
    Louder* made = nullptr;
    Processor p (5, keep (made));
    auto& louder = *made;
    p.prepareToPlay (rate, 512);
    auto b = ramp (1, 100);
    const auto input = b;
    process (p, b);
    ASSERT_EQ (louder.seenLeft.size(), 100u);
    EXPECT_EQ (louder.seenLeft, louder.seenRight);
    EXPECT_FLOAT_EQ (p.published.outputPeak.load(), 3.0f * input.getSample (0, 99));
    EXPECT_FLOAT_EQ (p.published.inputPeak.load(), input.getSample (0, 99));
    EXPECT_EQ (b.getSample (0, 50), input.getSample (0, 50));
}

TEST (BlockProcessing, PublishedValues)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 0.0f));
    p.prepareToPlay (rate, 512);
    auto b = ramp (2, 64);
    process (p, b);
    EXPECT_FLOAT_EQ (p.published.inputPeak.load(), 0.064f);
    EXPECT_EQ (p.published.reductionLevel.load(), 3.25f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (p.published.engineMeters[(size_t) k].load(), (float) k + 0.5f);

    // A block with channels but no samples publishes zero peaks and the engine's values.
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
    EXPECT_EQ (p.published.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.published.outputPeak.load(), 0.0f);
    EXPECT_EQ (p.published.reductionLevel.load(), 3.25f);

    // A block without channels is ignored entirely.
    p.published.inputPeak = 9.0f;
    juce::AudioBuffer<float> none (0, 64);
    process (p, none);
    EXPECT_EQ (p.published.inputPeak.load(), 9.0f);
}

#if defined(__SSE2__) || defined(_M_X64)
// The engine runs with flush-to-zero and denormals-are-zero on whatever mode the host calls in
// (hosts differ: most set both, a plain program sets neither), and the host gets its mode back.
TEST (BlockProcessing, EngineRunsWithDenormalsOffAndTheCallersModeComesBack)
{
    struct ModeRecorder : DelayEngine
    {
        ModeRecorder() : DelayEngine (0) {}
        void process (float* l, float* r, const float* p) override
        {
            seenMode.push_back (_mm_getcsr() & 0x8040u);
            DelayEngine::process (l, r, p);
        }
        std::vector<unsigned> seenMode;
    };

    const unsigned saved = _mm_getcsr();
    for (const unsigned callerMode : { 0x0000u, 0x8000u, 0x0040u, 0x8040u })
    {
        ModeRecorder* made = nullptr;
        Processor p (5, keep (made));
        p.prepareToPlay (rate, 512);
        auto b = ramp (2, 32);
        const unsigned caller = (saved & ~0x8040u) | callerMode;
        _mm_setcsr (caller);
        process (p, b);
        const unsigned after = _mm_getcsr();
        _mm_setcsr (saved);

        EXPECT_EQ (after, caller) << callerMode;
        ASSERT_EQ (made->seenMode.size(), 32u);
        for (const unsigned mode : made->seenMode)
            ASSERT_EQ (mode, 0x8040u) << callerMode;
    }
}
#endif

// On the resting wet path the guard and both peaks run in vector lanes (four wide, or eight with
// AVX2). Every special value sits in every lane position and in the frames past the last whole
// step: the output must be, bit for bit, the frame rules' (zero and subnormal keep only their
// sign, infinity and NaN become +0), the peaks those of std::max frame by frame (a NaN in the
// left input hides the frame, one in the right leaves the left), on the baseline and AVX2 paths
// alike, whatever the block length.
TEST (BlockProcessing, GuardAndPeaksFollowTheFrameRulesOnEveryLanePath)
{
    namespace lanes = vendrelsuite::fp::lanes;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] { 0.5f, -0.0f, 1e-40f, -1e-40f, inf, -inf, nan, -nan, 3.4028235e38f, -2.0f, 1.17549435e-38f, 0.25f, -7.0f };
    constexpr int kinds = (int) std::size (specials);

    // Outputs the specials in turn, the right channel a few places behind the left, whatever it gets.
    struct PatternEngine : DelayEngine
    {
        PatternEngine() : DelayEngine (0) {}
        void process (float* l, float* r, const float*) override
        {
            *l = pattern[(size_t) (counter % (int) pattern.size())];
            *r = pattern[(size_t) ((counter + 5) % (int) pattern.size())];
            ++counter;
        }
        std::vector<float> pattern;
        int counter = 0;
    };

    const auto bits = [] (float x) { return std::bit_cast<std::uint32_t> (x); };
    const auto rule = [] (float x)
    {
        if (! std::isfinite (x))
            return 0.0f;
        return std::fpclassify (x) == FP_SUBNORMAL ? std::copysign (0.0f, x) : x;
    };

    const auto previous = lanes::usePath (lanes::Path::baseline);
    for (const auto path : { lanes::Path::baseline, lanes::Path::avx2 })
    {
        if (path == lanes::Path::avx2 && ! lanes::avx2Available())
            continue;
        lanes::usePath (path);
        for (const int n : { 1, 7, 8, 15, 16, 17, 31, 33, 100, 512 })
            for (int shift = 0; shift < kinds; ++shift)
            {
                PatternEngine* made = nullptr;
                Processor p (5, keep (made));
                p.prepareToPlay (rate, 512);
                made->pattern.assign (std::begin (specials), std::end (specials));
                made->counter = shift;

                juce::AudioBuffer<float> b (2, n);
                for (int i = 0; i < n; ++i)
                {
                    b.setSample (0, i, specials[(size_t) ((i + 2 * shift) % kinds)]);
                    b.setSample (1, i, specials[(size_t) ((i + 3 * shift + 1) % kinds)]);
                }
                const auto input = b;
                process (p, b);

                float inPeak = 0.0f, outPeak = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    inPeak = std::max (inPeak, std::max (std::abs (input.getSample (0, i)), std::abs (input.getSample (1, i))));
                    const float wantL = rule (specials[(size_t) ((i + shift) % kinds)]);
                    const float wantR = rule (specials[(size_t) ((i + shift + 5) % kinds)]);
                    ASSERT_EQ (bits (b.getSample (0, i)), bits (wantL)) << "n " << n << " shift " << shift << " frame " << i;
                    ASSERT_EQ (bits (b.getSample (1, i)), bits (wantR)) << "n " << n << " shift " << shift << " frame " << i;
                    outPeak = std::max (outPeak, std::max (std::abs (wantL), std::abs (wantR)));
                }
                ASSERT_EQ (bits (p.published.inputPeak.load()), bits (inPeak)) << "n " << n << " shift " << shift;
                ASSERT_EQ (bits (p.published.outputPeak.load()), bits (outPeak)) << "n " << n << " shift " << shift;
                // Every eighth output frame went to the waveform, guarded.
                ASSERT_EQ (p.published.waveformWrite.load(), (std::uint32_t) (n / 8));
                for (int m = 0; m < n / 8; ++m)
                    ASSERT_EQ (bits (p.published.waveform[(size_t) m].load()), bits (b.getSample (0, 8 * m + 7)));
            }
    }
    lanes::usePath (previous);
}

TEST (BlockProcessing, WaveformRingDecimatesByEightAcrossBlocks)
{
    Processor p (5, std::make_unique<DelayEngine> (0, 0.0f));
    p.prepareToPlay (rate, 512);
    auto b = ramp (2, 512);
    process (p, b);
    EXPECT_EQ (p.published.waveformWrite.load(), 64u);
    EXPECT_EQ (p.published.waveform[63].load(), b.getSample (0, 511));

    // With 100-sample blocks the decimation phase carries over: 12, then 13 values (of 200 samples).
    const auto before = p.published.waveformWrite.load();
    auto c = ramp (2, 100);
    process (p, c);
    auto d = ramp (2, 100);
    process (p, d);
    EXPECT_EQ (p.published.waveformWrite.load() - before, 25u);
}

TEST (BlockProcessing, SpectrumFifoOnlyForEqualisersAndBoundedWhenFull)
{
    Processor eq (11);
    eq.prepareToPlay (44100.0, 512);
    EXPECT_EQ (eq.published.spectrumTap.rate.load(), 44100.0);
    for (int i = 0; i < 40; ++i)
    {
        auto b = ramp (2, 512);
        process (eq, b);
        if (i == 0)
            EXPECT_EQ (eq.published.spectrumTap.writeCount.load(), 512u);
    }
    EXPECT_EQ (eq.published.spectrumTap.fillLevel(), 16384u);
    EXPECT_EQ (eq.published.spectrumTap.frames[5][0].load(), 0.006f);

    Processor brakka (5);
    brakka.prepareToPlay (rate, 512);
    auto b = ramp (2, 512);
    process (brakka, b);
    EXPECT_EQ (brakka.published.spectrumTap.writeCount.load(), 0u);
}

TEST (BlockProcessing, SnapshotSmoothsOneStepPerSampleFromThePreparedValues)
{
    Processor p (5, std::make_unique<DelayEngine> (0));
    p.prepareToPlay (rate, 512);
    const float before = inspect (p).snapshot[0];
    EXPECT_EQ (before, inspect (p).rawValues[0]->load());
    setParameter (p, "crush", 100.0f);
    const float target = inspect (p).rawValues[0]->load();
    auto b = ramp (2, 1);
    process (p, b);
    EXPECT_EQ (inspect (p).snapshot[0], before + (target - before) * inspect (p).smoothingCoefficient);
    EXPECT_EQ (inspect (p).snapshot[6], 0.0f);
}

// Blocks whose smoothing and crossfade have settled skip those steps; the values the engine
// sees and the crossfaded output must still be, bit for bit, those of one step on every sample.
// Parameter moves, bypass moves and long settled stretches alternate, with blocks of odd sizes.
TEST (BlockProcessing, SettledBlocksGiveTheSameSnapshotsAndOutputAsStepsOnEverySample)
{
    struct SnapshotEngine : DelayEngine
    {
        SnapshotEngine() : DelayEngine (0, 0.125f) {}
        void process (float* l, float* r, const float* p) override
        {
            seen.insert (seen.end(), p, p + 6);
            DelayEngine::process (l, r, p);
        }
        std::vector<float> seen;
    };

    SnapshotEngine* made = nullptr;
    Processor p (5, keep (made));
    auto& engine = *made;
    p.prepareToPlay (rate, 512);
    const float c = inspect (p).smoothingCoefficient;
    float s[6], wet = inspect (p).wetAmount;
    for (int j = 0; j < 6; ++j)
        s[j] = inspect (p).snapshot[(size_t) j];

    const struct
    {
        int samples;
        const char* id;
        float value;
        bool bypass;
    } script[] {
        { 300, "crush", 80.0f, false }, { 9000, "tone", 7999.5f, false }, { 20000, "crush", 80.0f, true },
        { 5000, "output", -3.0f, true }, { 20000, "output", -3.0f, false }, { 700, "blend", 0.0f, false },
        { 30000, "blend", 0.0f, false },
    };
    std::mt19937 random (17);
    std::uniform_int_distribution<int> blockSize (1, 1100);
    int checked = 0;
    for (const auto& step : script)
    {
        setParameter (p, step.id, step.value);
        inspect (p).bypassValue->store (step.bypass ? 1.0f : 0.0f);
        for (int done = 0; done < step.samples;)
        {
            const int n = std::min (blockSize (random), step.samples - done);
            auto b = ramp (2, n, 0.0001f);
            const auto in = b;
            engine.seen.clear();
            process (p, b);
            for (int i = 0; i < n; ++i, ++checked)
            {
                for (int j = 0; j < 6; ++j)
                {
                    s[j] = s[j] + (inspect (p).rawValues[(size_t) j]->load() - s[j]) * c;
                    ASSERT_EQ (engine.seen[(size_t) (6 * i + j)], s[j]) << "sample " << checked << " parameter " << j;
                }
                // A step that no longer moves the crossfade lands it on its goal; at either end
                // the output is the processed or the dry sample itself.
                const float goal = step.bypass ? 0.0f : 1.0f, glided = wet + (goal - wet) * c;
                wet = glided == wet ? goal : glided;
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float dry = in.getSample (ch, i), processed = dry + 0.125f;
                    const float want = wet == 1.0f ? processed : wet == 0.0f ? dry : dry + (processed - dry) * wet;
                    ASSERT_EQ (b.getSample (ch, i), want) << "sample " << checked;
                }
            }
            done += n;
        }
    }
    EXPECT_EQ (inspect (p).wetAmount, wet);
}

TEST (BlockProcessing, BrakkaOutputIsIndependentOfTheBlockSize)
{
    const int n = 20000;
    juce::AudioBuffer<float> input (2, n);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const float env = std::exp (-(float) (i % 3000) / 300.0f);
        input.setSample (0, i, env * noise (random));
        input.setSample (1, i, 0.3f * std::sin ((float) i * 0.05f));
    }

    auto render = [&] (auto nextBlockSize) {
        Processor p (5);
        p.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> out (2, n);
        int start = 0;
        while (start < n)
        {
            const int len = std::min (nextBlockSize(), n - start);
            processSpan (p, input, out, start, len);
            start += len;
        }
        return out;
    };

    const auto reference = render ([] { return 512; });
    std::mt19937 splits (9);
    std::uniform_int_distribution<int> size (1, 700);
    for (auto next : std::vector<std::function<int()>> { [] { return 1; }, [] { return 7; }, [] { return 64; },
                                                         [&] { return size (splits); } })
    {
        const auto out = render (next);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out.getSample (c, i), reference.getSample (c, i)) << c << " " << i;
    }
}

//==============================================================================
namespace
{

struct MidiFixture : ::testing::Test
{
    RecordingEngine* engine = nullptr;
    Processor p { 55, keep (engine) };

    void SetUp() override
    {
        p.prepareToPlay (rate, 512);
        engine->log.clear();
        engine->sample = 0;
    }

    void run (std::initializer_list<std::pair<int, juce::MidiMessage>> events, int n = 64)
    {
        juce::MidiBuffer midi;
        for (const auto& [position, message] : events)
            midi.addEvent (message, position);
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        p.processBlock (b, midi);
        EXPECT_TRUE (midi.isEmpty()) << "the processor never outputs MIDI";
    }
};

} // namespace

TEST_F (MidiFixture, EventsArriveAtTheirSampleWithVelocityScaled)
{
    run ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) }, { 10, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 64) },
           { 20, juce::MidiMessage::noteOff (1, 60) }, { 30, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0) } });
    const std::vector<std::string> expected = { "on 60 1.000000 @0", "on 64 " + std::to_string (64.0f / 127.0f) + " @10",
                                                "off 60 @20", "off 64 @30" };
    EXPECT_EQ (engine->log, expected);
}

TEST_F (MidiFixture, SustainPedalDefersNoteOffUntilItGoesUp)
{
    run ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 1, juce::MidiMessage::controllerEvent (1, 64, 127) },
           { 2, juce::MidiMessage::noteOff (1, 60) }, { 40, juce::MidiMessage::controllerEvent (1, 64, 0) } });
    ASSERT_EQ (engine->log.size(), 2u);
    EXPECT_EQ (engine->log[1], "off 60 @40");
}

TEST_F (MidiFixture, ReplayedKeyIsNotReleasedByThePedal)
{
    run ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 1, juce::MidiMessage::controllerEvent (1, 64, 127) },
           { 2, juce::MidiMessage::noteOff (1, 60) }, { 3, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) },
           { 4, juce::MidiMessage::controllerEvent (1, 64, 0) } });
    for (const auto& entry : engine->log)
        EXPECT_EQ (entry.rfind ("off", 0), std::string::npos) << entry;
    EXPECT_TRUE (inspect (p).keyHeld[60]);
    EXPECT_FALSE (inspect (p).keySustained[60]);
}

TEST_F (MidiFixture, PitchWheelAndAllNotesOff)
{
    run ({ { 0, juce::MidiMessage::pitchWheel (1, 16383) }, { 1, juce::MidiMessage::pitchWheel (1, 0) },
           { 2, juce::MidiMessage::pitchWheel (1, 8192) }, { 3, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100) },
           { 4, juce::MidiMessage::controllerEvent (1, 64, 127) }, { 5, juce::MidiMessage::allNotesOff (1) } });
    ASSERT_EQ (engine->bends.size(), 3u);
    EXPECT_EQ (engine->bends[0], 1.9997559f);
    EXPECT_EQ (engine->bends[1], -2.0f);
    EXPECT_EQ (engine->bends[2], 0.0f);
    EXPECT_EQ (engine->log.back(), "all @5");
    EXPECT_FALSE (inspect (p).sustainPedal);
    EXPECT_FALSE (inspect (p).keyHeld[70]);
}

TEST_F (MidiFixture, EventsBeyondTheBlockAreDroppedAndInstrumentsStartFromSilence)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 64);
    auto b = ramp (2, 64);
    p.processBlock (b, midi);
    EXPECT_TRUE (engine->log.empty());
    EXPECT_TRUE (midi.isEmpty());
    for (float v : engine->seenLeft)
        ASSERT_EQ (v, 0.0f);
}

TEST_F (MidiFixture, OnScreenKeyboardNotesReachTheEngine)
{
    p.keyboardState.noteOn (1, 72, 0.5f);
    run ({});
    ASSERT_FALSE (engine->log.empty());
    EXPECT_EQ (engine->log[0].rfind ("on 72", 0), 0u);
}

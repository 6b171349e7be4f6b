// Every catalog ID that constructs, driven the way a careless host and a busy user would: block
// sizes from 0 to 8192, the sample rate changing between prepares, automation that jumps to the
// ends of the ranges, past them and to NaN, bypass switching and the bypassed entry point, input
// with NaN, infinities, subnormals and full-scale DC, MIDI floods for the instruments, and state
// saved, restored and moved into a fresh instance in between.
//
// Through all of it: no crash, every output sample finite, the smoothed parameters finite, no
// heap or lock on the audio thread (the instrument's own keyboard lock excepted), and a saved
// state restores into a fresh processor with the same parameters and saves to the same bytes.
//
// Runs are seeded per ID, so a failure repeats.

#include "realtime/AudioThreadWatch.h"

#include "shell/Processor.h"
#include "support/ProcessorInspection.h"
#include "support/CatalogSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using vendrel::Processor;

constexpr int largestBlock = 8192;

#if VENDREL_SANITIZED
// The sanitizers slow everything down many times over: the same kinds of abuse, fewer samples.
constexpr int preparesPerId = 3;
constexpr long samplesPerPrepare = 12000;
#else
constexpr int preparesPerId = 5;
constexpr long samplesPerPrepare = 40000;
#endif

class Host
{
public:
    explicit Host (int catalogId)
        : id (catalogId), instrument (catalogId > 54), random ((std::uint32_t) (0x5eed0000 + catalogId + 1)),
          processor (catalogId)
    {
        // The host's buffers exist before the audio runs, with room for the largest block and
        // the largest flood of events (the keyboard state adds its own to the same buffer).
        buffer.setSize (2, largestBlock);
        midi.ensureSize (64 * 1024);
    }

    void run()
    {
        for (int round = 0; round < preparesPerId && ! ::testing::Test::HasFailure(); ++round)
        {
            if (chance (0.3))
                processor.releaseResources();
            prepare();

            long samples = 0;
            for (int block = 0; samples < samplesPerPrepare && ! ::testing::Test::HasFailure(); ++block)
            {
                const int n = blockSize();
                samples += std::max (n, 16);
                automate();
                fillInput (n);
                midi.clear();
                if (instrument)
                    flood (n);
                if (id == 53 && chance (0.02))
                    installCabinet();

                SCOPED_TRACE ("ID " + std::to_string (id) + ", round " + std::to_string (round) + ", block "
                              + std::to_string (block) + " of " + std::to_string (n) + " samples at "
                              + std::to_string (processor.currentRate) + " Hz");
                processWatched();
                checkOutput (n);

                if (chance (0.03))
                    roundTrip();
            }
        }
        roundTrip();
    }

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    int uniform (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    float uniformFloat (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); }

    void prepare()
    {
        // Common rates, and now and then an odd one a host might report.
        constexpr double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
        const double rate = chance (0.2) ? (double) uniform (8000, 384000) + 0.5 : rates[uniform (0, (int) std::size (rates) - 1)];
        // The announced maximum is not a promise: blocks may come larger.
        processor.prepareToPlay (rate, uniform (1, largestBlock));
    }

    // Half of the blocks anywhere up to the largest, half small ones with 0 and 1 often.
    int blockSize()
    {
        if (chance (0.5))
            return uniform (0, largestBlock);
        if (chance (0.2))
            return uniform (0, 1);
        return uniform (2, 256);
    }

    // Normalised values as a host sends them: anywhere, the ends, beyond them, non-finite.
    float automationValue()
    {
        switch (uniform (0, 9))
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return chance (0.5) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            case 2: return chance (0.5) ? -0.5f : 1.5f;
            case 3: return chance (0.5) ? 1.0e30f : -1.0e30f;
            case 4: return chance (0.5) ? 0.0f : 1.0f;
            case 5: return 1.0e-42f; // subnormal
            default: return uniformFloat (0.0f, 1.0f);
        }
    }

    void automate()
    {
        const auto& parameters = processor.getParameters();
        const int bypass = parameters.size() - 1;
        if (chance (0.5))
            for (int j = 0; j < bypass; ++j)
                if (chance (0.3))
                    parameters[j]->setValueNotifyingHost (automationValue());
        if (chance (0.1))
            parameters[bypass]->setValueNotifyingHost (parameters[bypass]->getValue() > 0.5f ? 0.0f : 1.0f);
        if (chance (0.02))
            parameters[bypass]->setValueNotifyingHost (automationValue());
    }

    void fillInput (int n)
    {
        buffer.setSize (2, n, false, false, true);
        const int kind = uniform (0, 9);
        const float level = kind == 0 ? 0.0f : uniformFloat (0.0f, kind == 1 ? 8.0f : 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            auto* x = buffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                x[i] = kind == 2 ? level : level * uniformFloat (-1.0f, 1.0f);
        }
        // A few poisoned samples: what a broken upstream plug-in leaves in the host's buffer.
        if (n > 0 && kind >= 8)
        {
            constexpr float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(), 1.0e-40f, 3.0e38f };
            for (int k = uniform (1, 8); k > 0; --k)
                buffer.setSample (uniform (0, 1), uniform (0, n - 1), poison[uniform (0, (int) std::size (poison) - 1)]);
        }
    }

    // Up to a few hundred events in one block: notes on every channel, note-offs, velocity-0
    // note-ons, the sustain pedal, all-notes-off and all-sound-off, pitch bend anywhere, other
    // controllers, pressure and program changes; some beyond the end of the block.
    void flood (int n)
    {
        const int events = chance (0.2) ? uniform (100, 600) : uniform (0, 20);
        for (int e = 0; e < events; ++e)
        {
            const int channel = uniform (1, 16);
            const int note = uniform (0, 127);
            const int position = uniform (0, n + 4);
            juce::MidiMessage m;
            switch (uniform (0, 11))
            {
                case 0: case 1: case 2: m = juce::MidiMessage::noteOn (channel, note, (juce::uint8) uniform (1, 127)); break;
                case 3: case 4: m = juce::MidiMessage::noteOff (channel, note, (juce::uint8) uniform (0, 127)); break;
                case 5: m = juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0); break;
                case 6: m = juce::MidiMessage::controllerEvent (channel, 64, uniform (0, 127)); break;
                case 7: m = chance (0.5) ? juce::MidiMessage::allNotesOff (channel) : juce::MidiMessage::allSoundOff (channel); break;
                case 8: m = juce::MidiMessage::pitchWheel (channel, uniform (0, 16383)); break;
                case 9: m = juce::MidiMessage::controllerEvent (channel, uniform (0, 127), uniform (0, 127)); break;
                case 10: m = juce::MidiMessage::channelPressureChange (channel, uniform (0, 127)); break;
                default: m = juce::MidiMessage::programChange (channel, uniform (0, 127)); break;
            }
            midi.addEvent (m, position);
        }
        // The on-screen keyboard, merged by the block routine.
        if (chance (0.1))
            processor.keyboardState.noteOn (1, uniform (0, 127), uniformFloat (0.0f, 1.0f));
        if (chance (0.1))
            processor.keyboardState.allNotesOff (0);
    }

    void installCabinet()
    {
        std::vector<float> response ((size_t) uniform (1, 2048));
        for (auto& x : response)
            x = uniformFloat (-1.0f, 1.0f);
        const double rate = (double) uniform (8000, 384000);
        processor.installCabinet (std::move (response), rate, "stress.wav");
    }

    void processWatched()
    {
        const bool bypassed = chance (0.1);
        rtwatch::open();
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        const auto seen = rtwatch::close();

        EXPECT_EQ (seen.allocations, 0) << "heap allocations in the block routine";
        EXPECT_EQ (seen.frees, 0) << "heap releases in the block routine";
        EXPECT_EQ (seen.locks, rtwatch::counting && instrument ? 1 : 0) << "mutex locks in the block routine";
        const auto* keyboard = reinterpret_cast<const char*> (&processor.keyboardState);
        for (int k = 0; k < std::min<long> (seen.locks, rtwatch::maxRecordedLocks); ++k)
        {
            const auto* address = static_cast<const char*> (seen.lockedMutexes[k]);
            EXPECT_TRUE (instrument && address >= keyboard && address < keyboard + sizeof (juce::MidiKeyboardState))
                << "lock " << k << " is not the keyboard state's own";
        }
        EXPECT_TRUE (midi.isEmpty()) << "the processor produces no MIDI";
    }

    void checkOutput (int n)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto* y = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (y[i]))
                {
                    ADD_FAILURE() << "channel " << c << " sample " << i << " is " << y[i];
                    return;
                }
        }
        for (int j = 0; j < processor.descriptor.parameterCount; ++j)
            EXPECT_TRUE (std::isfinite (inspect (processor).snapshot[(size_t) j]))
                << "smoothed \"" << processor.descriptor.parameters[j].id << "\" is " << inspect (processor).snapshot[(size_t) j];
        EXPECT_TRUE (std::isfinite (processor.published.outputPeak.load()));
    }

    // The session is saved and opened in a fresh instance: same parameters, same bytes. Then, as
    // after a host's undo, the saved state goes back into the running processor.
    void roundTrip()
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        Processor reopened (id);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        for (int j = 0; j < processor.descriptor.parameterCount; ++j)
        {
            const auto& spec = processor.descriptor.parameters[j];
            const float v = inspect (reopened).rawValues[(size_t) j]->load();
            EXPECT_EQ (v, inspect (processor).rawValues[(size_t) j]->load()) << "\"" << spec.id << "\" after a round trip";
            EXPECT_TRUE (v >= spec.minimum && v <= spec.maximum) << "\"" << spec.id << "\" is " << v;
        }
        EXPECT_EQ (inspect (reopened).bypassValue->load(), inspect (processor).bypassValue->load());
        EXPECT_EQ (reopened.cabinetIR, processor.cabinetIR);

        juce::MemoryBlock again;
        reopened.getStateInformation (again);
        EXPECT_TRUE (again == saved) << "the reopened instance saves other bytes than it was given";

        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    const int id;
    const bool instrument;
    std::mt19937 random;
    Processor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

class Stress : public ::testing::TestWithParam<int>
{
};

TEST_P (Stress, SurvivesHostAbuse)
{
    Host host (GetParam());
    host.run();
}

INSTANTIATE_TEST_SUITE_P (EveryDistinctProduct, Stress, ::testing::ValuesIn (vendreltest::distinctProducts (true)),
                          [] (const auto& info)
                          { return info.param < 0 ? "minus" + std::to_string (-info.param) : std::to_string (info.param); });

} // namespace

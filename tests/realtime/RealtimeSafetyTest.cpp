// The audio thread neither allocates nor locks: every catalog ID is built, prepared at 48 kHz and
// run through blocks of program-like audio (instruments: notes, sustain pedal, pitch bend, all
// notes off and a note from the on-screen keyboard) while parameters jump and bypass switches,
// with every processBlock call watched. The one lock allowed is the instrument's own keyboard
// state, which the block routine asks once per block to merge the on-screen keyboard's notes.

#include "AudioThreadWatch.h"

#include "shell/Processor.h"
#include "support/CatalogSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// Keeps the optimiser from pairing up and removing an allocation and its release.
template <typename T>
T* escape (T* p)
{
    __asm__ volatile ("" : : "g"(p) : "memory");
    return p;
}

TEST (AudioThreadWatch, SeesWhatItMustSee)
{
    if (! rtwatch::counting)
        GTEST_SKIP() << "built under a sanitizer: allocations and locks are not counted";

    std::mutex mutex;
    juce::CriticalSection section;
    std::vector<float> grown;
    juce::MidiBuffer midi;

    rtwatch::open();
    delete escape (new int (3));
    std::free (escape (std::malloc (16)));
    grown.resize (1000);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0); // the framework's own heap blocks
    mutex.lock();
    mutex.unlock();
    section.enter();
    section.exit();
    const auto seen = rtwatch::close();

    EXPECT_EQ (seen.allocations, 4);
    EXPECT_EQ (seen.frees, 2);
    ASSERT_EQ (seen.locks, 2);
    EXPECT_EQ (seen.lockedMutexes[0], (const void*) &mutex);

    // Nothing is counted once the watch is closed.
    delete escape (new int (4));
    EXPECT_EQ (rtwatch::close().allocations, seen.allocations);
}

//==============================================================================
// What one block of the run does around its processBlock call.
struct BlockPlan
{
    int samples;
    bool throughBypassed; // processBlockBypassed instead of processBlock
};

// Sizes a host uses, a single sample and an empty block among them; every seventh block goes
// through processBlockBypassed.
BlockPlan planFor (int block)
{
    constexpr int sizes[] = { 512, 480, 1, 100, 0, 512, 333, 64 };
    return { sizes[block % (int) std::size (sizes)], block % 7 == 6 };
}

constexpr int blocks = 48;
constexpr double rate = 48000.0;

void fillAudio (juce::AudioBuffer<float>& buffer, int n, int& frame)
{
    buffer.setSize (2, n, false, false, true);
    for (int i = 0; i < n; ++i, ++frame)
    {
        const double t = frame / rate;
        const double hit = std::exp (-std::fmod (t, 0.25) * 30.0);
        buffer.setSample (0, i, (float) (0.8 * hit * std::sin (6.2832 * 60.0 * t) + 0.2 * std::sin (6.2832 * 440.0 * t)));
        buffer.setSample (1, i, (float) (0.7 * hit * std::sin (6.2832 * 61.0 * t) + 0.25 * std::sin (6.2832 * 660.0 * t)));
    }
}

// Parameters jump between blocks (the engines recompute what depends on them), now and then to
// the very ends of their ranges; bypass goes on and off.
void moveParameters (vendrel::Processor& processor, int block)
{
    const auto& params = processor.getParameters();
    const int bypass = params.size() - 1;
    for (int j = 0; j < bypass; ++j)
    {
        float value = (float) std::fmod (0.13 + 0.31 * j + 0.23 * block, 1.0);
        if (block % 11 == 3) value = 0.0f;
        if (block % 11 == 8) value = 1.0f;
        params[j]->setValueNotifyingHost (value);
    }
    params[bypass]->setValueNotifyingHost (block % 13 >= 9 ? 1.0f : 0.0f);
}

// Instruments: notes on and off, the sustain pedal down and up, pitch bend at both ends, all
// notes off, and a note played on the editor's on-screen keyboard.
void addMidi (vendrel::Processor& processor, juce::MidiBuffer& midi, int block, int n)
{
    if (n == 0)
        return;
    const int note = 40 + (block * 7) % 48;
    midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, note, (juce::uint8) (30 + block % 97)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, note + 4, (juce::uint8) 0), n / 2); // a note-off as velocity 0
    midi.addEvent (juce::MidiMessage::noteOff (1, note - 12), n - 1);
    if (block % 5 == 1) midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), n / 3);
    if (block % 5 == 3) midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), n / 4);
    if (block % 4 == 2) midi.addEvent (juce::MidiMessage::pitchWheel (1, block % 8 == 2 ? 16383 : 0), n / 2);
    if (block % 9 == 7) midi.addEvent (juce::MidiMessage::allNotesOff (1), n - 1);
    if (block % 6 == 4)
        processor.keyboardState.noteOn (1, 72, 0.8f); // merged by the next block
    if (block % 6 == 5)
        processor.keyboardState.noteOff (1, 72, 0.0f);
}

bool insideKeyboardState (const vendrel::Processor& processor, const void* mutex)
{
    const auto* begin = reinterpret_cast<const char*> (&processor.keyboardState);
    const auto* address = static_cast<const char*> (mutex);
    return address >= begin && address < begin + sizeof (juce::MidiKeyboardState);
}

class RealtimeSafety : public ::testing::TestWithParam<int>
{
};

TEST_P (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    const int id = GetParam();
    const bool instrument = id > 54;
    vendrel::Processor processor (id);
    processor.prepareToPlay (rate, 512);

    // The host's buffers are made before the audio runs, with room for every event of a block.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int frame = 0;
    for (int block = 0; block < blocks; ++block)
    {
        const auto plan = planFor (block);
        fillAudio (buffer, plan.samples, frame);
        moveParameters (processor, block);
        midi.clear();
        if (instrument)
            addMidi (processor, midi, block, plan.samples);

        rtwatch::open();
        if (plan.throughBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        const auto seen = rtwatch::close();

        if (! rtwatch::counting)
            continue; // under a sanitizer the blocks still run, unwatched

        SCOPED_TRACE ("block " + std::to_string (block) + " of " + std::to_string (plan.samples) + " samples");
        EXPECT_EQ (seen.allocations, 0) << "heap allocations in the block routine";
        EXPECT_EQ (seen.frees, 0) << "heap releases in the block routine";
        EXPECT_EQ (seen.locks, instrument ? 1 : 0) << "mutex locks in the block routine";
        for (int k = 0; k < std::min<long> (seen.locks, rtwatch::maxRecordedLocks); ++k)
            EXPECT_TRUE (instrument && insideKeyboardState (processor, seen.lockedMutexes[k]))
                << "lock " << k << " is not the keyboard state's own";

        if (HasFailure())
            break; // one block's report says it all
    }
}

INSTANTIATE_TEST_SUITE_P (EveryDistinctProduct, RealtimeSafety, ::testing::ValuesIn (vendreltest::distinctProducts (true)),
                          [] (const auto& info)
                          { return info.param < 0 ? "minus" + std::to_string (-info.param) : std::to_string (info.param); });

} // namespace

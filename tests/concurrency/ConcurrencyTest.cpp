// The audio thread and the message thread at once, as in a host with the editor open: one thread
// runs processBlock the way the framework's VST3 client does (under the processor's callback
// lock, skipping blocks while processing is suspended), while the message thread runs the
// editor's timer and paints it, moves parameters through the controls and as host automation, completes
// preset and impulse-response dialogs, saves and restores the state and, for the cabinet
// product, installs new responses.
//
// Built with ThreadSanitizer (the tsan preset), this is the test that finds data races between
// the two threads; in the ordinary build it checks that nothing deadlocks, the audio keeps
// flowing while the editor works, and the output stays finite.

#include "editor/Editor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>

namespace juce
{
// The framework's own message pump (what runDispatchLoop calls): delivers one pending message,
// timer callback or repaint. The build has no modal loops, so the public timed pump is absent.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using vendrel::Editor;
using vendrel::Processor;

// Delivers messages, timers and repaints for a while.
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// The host's audio callback on its own thread.
class AudioThread
{
public:
    explicit AudioThread (Processor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<long> blocks { 0 };
    std::atomic<long> suspendedBlocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        const bool instrument = processor.acceptsMidi();

        for (long block = 0; running; ++block)
        {
            const int n = 32 + (int) (block % 7) * 32;
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, noise (random));
            midi.clear();
            if (instrument)
                midi.addEvent (block % 2 == 0 ? juce::MidiMessage::noteOn (1, 48 + (int) (block % 24), (juce::uint8) 90)
                                              : juce::MidiMessage::noteOff (1, 48 + (int) ((block - 1) % 24)),
                               0);

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                {
                    buffer.clear();
                    ++suspendedBlocks;
                }
                else
                {
                    processor.processBlock (buffer, midi);
                    ++blocks;
                }
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite = true;

            // A real device waits for its next period; the pause also lets the message thread
            // take the callback lock.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    Processor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

juce::File writeImpulseResponse (const juce::File& file, int frames, float scale)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        audio.setSample (0, i, scale * std::exp (-0.01f * (float) i));
        audio.setSample (1, i, -scale * std::exp (-0.02f * (float) i));
    }
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    return file;
}

class EditorWithAudio : public ::testing::TestWithParam<int>
{
};

TEST_P (EditorWithAudio, MessageThreadWorkRacesNothingOnTheAudioThread)
{
    const int id = GetParam();
    Processor processor (id);
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> owned (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<Editor*> (owned.get());
    ASSERT_NE (editor, nullptr);
    int warnings = 0;
    editor->warn = [&warnings] (const juce::String&, const juce::String&) { ++warnings; };
    editor->setVisible (true);

    const juce::TemporaryFile preset (".vendrelpreset");
    const juce::TemporaryFile foreignPreset (".vendrelpreset");
    {
        Processor other (id == 5 ? 6 : 5);
        ASSERT_TRUE (other.savePreset (foreignPreset.getFile()));
    }
    const juce::TemporaryFile ir (".wav");
    writeImpulseResponse (ir.getFile(), 300, 0.5f);

    const juce::Component::SafePointer<Editor> safe (editor);
    std::minstd_rand random ((unsigned) id);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto& parameters = processor.getParameters();

    AudioThread audio (processor);

    constexpr int rounds = 120;
    for (int round = 0; round < rounds; ++round)
    {
        // Host automation, and the user turning a control (a gesture through the attachment).
        for (auto* parameter : parameters)
            if (unit (random) < 0.3f)
                parameter->setValueNotifyingHost (unit (random));
        if (! editor->sliders.empty())
        {
            auto& slider = *editor->sliders[(size_t) round % editor->sliders.size()];
            slider.setValue (slider.getMinimum() + (slider.getMaximum() - slider.getMinimum()) * unit (random),
                             juce::sendNotificationSync);
        }
        if (round % 9 == 4)
            editor->bypassButton.setToggleState (! editor->bypassButton.getToggleState(), juce::sendNotificationSync);

        switch (round % 6)
        {
            case 0:
            {
                // The host saves the session and, later, restores it.
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case 1: Editor::completeDialog (safe, Editor::savePresetDialog, preset.getFile()); break;
            case 2: Editor::completeDialog (safe, Editor::loadPresetDialog, preset.getFile()); break;
            case 3: Editor::completeDialog (safe, Editor::loadPresetDialog, foreignPreset.getFile()); break;
            case 4:
                if (id == 53)
                    Editor::completeDialog (safe, Editor::loadImpulseResponseDialog, ir.getFile());
                else
                    editor->resetToDefaults();
                break;
            default:
                if (id == 53)
                {
                    std::vector<float> response ((size_t) (1 + round * 17 % 2048));
                    for (auto& x : response)
                        x = unit (random) - 0.5f;
                    processor.installCabinet (std::move (response), 96000.0, "room.wav");
                }
                break;
        }

        if (processor.acceptsMidi())
        {
            processor.keyboardState.noteOn (1, 60 + round % 12, 0.7f);
            if (round % 2 == 1)
                processor.keyboardState.allNotesOff (1);
        }

        // The editor's 30 Hz timer reads the published meters and asks for a repaint; the paint
        // itself is done into an image here (the virtual display has no window manager, and a
        // window of its own gains nothing over painting the same components).
        if (round % 3 == 0)
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
        pumpMessages (4);
    }

    // The audio kept running while the editor worked.
    const long before = audio.blocks.load();
    pumpMessages (50);
    audio.stop();
    EXPECT_GT (audio.blocks.load(), before) << "the audio thread stalled";
    EXPECT_GT (before, rounds / 2);
    EXPECT_FALSE (audio.nonFinite.load());
    EXPECT_EQ (warnings, rounds / 6) << "one \"Wrong preset\" per foreign preset, nothing else";

    owned.reset();
}

// The compressor, an equaliser (spectrum tap), the cabinet (responses swapped under the lock)
// and an instrument (the keyboard state shared by both threads).
INSTANTIATE_TEST_SUITE_P (Products, EditorWithAudio, ::testing::Values (5, 11, 53, 55),
                          [] (const auto& info) { return std::to_string (info.param); });

} // namespace

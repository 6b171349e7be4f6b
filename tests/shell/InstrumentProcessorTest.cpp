// An instrument product through the processor's MIDI path with its real engine: the sustain
// pedal keeps a released key sounding, lifting it lets the release run out to exact silence.

#include "shell/Processor.h"

#include <gtest/gtest.h>

using vendrel::Processor;

TEST (InstrumentProcessor, PedalHoldsAReleasedKeyAndLiftingItRingsOutToSilence)
{
    Processor p (55);
    p.prepareToPlay (48000.0, 512);
    auto block = [&p] (std::initializer_list<juce::MidiMessage> events) {
        juce::MidiBuffer midi;
        int at = 0;
        for (const auto& m : events)
            midi.addEvent (m, at += 10);
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        p.processBlock (audio, midi);
        return audio.getMagnitude (0, 512);
    };

    block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent (1, 64, 127),
             juce::MidiMessage::noteOff (1, 60) });
    for (int i = 0; i < 100; ++i) // a second with the key up and the pedal down: still sounding
        ASSERT_GT (block ({}), 1.0e-3f) << "block " << i;

    block ({ juce::MidiMessage::controllerEvent (1, 64, 0) });
    for (int i = 0; i < 60; ++i) // the 0.3 s release falls below 1e-5 within 0.4 s
        block ({});
    EXPECT_EQ (block ({}), 0.0f);

    // Velocity 0 is a key release too.
    block ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
    EXPECT_GT (block ({}), 1.0e-3f);
    block ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0) });
    for (int i = 0; i < 60; ++i)
        block ({});
    EXPECT_EQ (block ({}), 0.0f);
}

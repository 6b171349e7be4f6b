#pragma once
// One second of a busy demo signal through a processor, with the editor's display timer ticking
// at 30 Hz alongside, so meters, reduction and waveform show what a running session would; the
// equalisers' spectrum view ticks with it and finally takes every whole block still waiting, so
// its picture shows the spectrum as the second ends. Instruments get a held chord from the MIDI input instead.

#include "editor/Editor.h"
#include "DemoSignal.h"

#include <algorithm>

namespace vendrel::demo
{

inline void feedOneSecond (Processor& processor, Editor* editor, double rate = 48000.0, int blockSize = 480)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const int channels = std::max (2, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const int total = (int) rate;
    // The renderer's demo material: its first second of audio, or its MIDI phrase for instruments.
    const auto signal = render::makeDemoSignal (rate);
    const auto phrase = render::makeDemoPhrase (rate);
    const int samplesPerFrame = (int) (rate / 30.0);
    int sinceFrame = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();
        if (processor.descriptor.traits.midiInput)
        {
            buffer.clear();
            for (const auto* event : phrase)
            {
                const auto when = (int) event->message.getTimeStamp();
                if (when >= start && when < start + blockSize)
                    midi.addEvent (event->message, when - start);
            }
        }
        else
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, signal, std::min (c, signal.getNumChannels() - 1), start, blockSize);
        }

        processor.processBlock (buffer, midi);

        sinceFrame += blockSize;
        if (editor != nullptr && sinceFrame >= samplesPerFrame)
        {
            sinceFrame -= samplesPerFrame;
            editor->timerCallback();
            if (editor->spectrumView != nullptr)
                editor->spectrumView->timerCallback();
        }
    }

    if (editor != nullptr && editor->spectrumView != nullptr)
        while (processor.published.spectrumTap.fillLevel() >= (std::uint32_t) vendrelspectrum::View::blockFrames)
            editor->spectrumView->updateSpectrum();
}

} // namespace vendrel::demo

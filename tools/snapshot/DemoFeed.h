#pragma once
// One second of a busy demo signal through a processor, with the editor's display timer ticking
// at 30 Hz alongside, so meters, reduction and waveform show what a running session would.
// Instruments get a held chord from the MIDI input instead.

#include "editor/Editor.h"

#include <cmath>

namespace vendrel::demo
{

// A kick on every beat at 120 BPM, a noise snap on the off-beats and a sustained two-note pad:
// enough level for compressors to work, enough motion for the waveform.
inline float demoSample (int n, double rate, int channel)
{
    const double t = n / rate;
    const double beat = std::fmod (t, 0.5);
    const double kick = 0.9 * std::exp (-beat * 18.0) * std::sin (2.0 * juce::MathConstants<double>::pi * (52.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
    const double offBeat = std::fmod (t + 0.25, 0.5);
    const auto hash = (std::uint32_t) (n * 2654435761u + (std::uint32_t) channel * 40503u);
    const double noise = ((double) (hash >> 8) / (double) (1u << 24)) * 2.0 - 1.0;
    const double snap = 0.35 * std::exp (-offBeat * 40.0) * noise;
    const double pad = 0.12 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                     + 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * (channel == 0 ? 277.18 : 329.63) * t);
    return (float) (kick + snap + pad);
}

inline void feedOneSecond (Processor& processor, Editor* editor, double rate = 48000.0, int blockSize = 480)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const int channels = std::max (2, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const int total = (int) rate;
    const int samplesPerFrame = (int) (rate / 30.0);
    int sinceFrame = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();
        if (processor.catalogId > 54)
        {
            buffer.clear();
            if (start == 0)
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        }
        else
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, demoSample (start + i, rate, c));
        }

        processor.processBlock (buffer, midi);

        sinceFrame += blockSize;
        if (editor != nullptr && sinceFrame >= samplesPerFrame)
        {
            sinceFrame -= samplesPerFrame;
            editor->timerCallback();
        }
    }
}

} // namespace vendrel::demo

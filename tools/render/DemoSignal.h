#pragma once
// The built-in demo material: what vendrel-render plays when it is given no input file.

#include <juce_audio_basics/juce_audio_basics.h>

namespace vendrel::render
{

// Length of the demo in seconds, whatever the rate.
constexpr double demoSeconds = 6.0;

// A stereo loop of 120 BPM drums (kick, snare, hats), an eighth-note bass line and a sustained
// chord, peaking at -1 dBFS. Built from fixed seeds only: the same rate gives the same samples on
// every run.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);

// For the instrument products, which take no audio: a phrase of chords and bass notes over the
// demo's length, timestamps in samples at the given rate. Every note is released a second before
// the end so the release is heard too.
juce::MidiMessageSequence makeDemoPhrase (double sampleRate);

} // namespace vendrel::render

#pragma once
// Cabinet impulse responses from audio files (WAV, AIFF, FLAC): at most 65536 frames and two
// channels are read, mixed to mono and resampled linearly to the processor's rate, capped at
// 2048 samples.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace juce
{
class AudioFormatReader;
}

namespace vendrel
{

// Empty when the file is unusable (no reader, no frames, a failed read, nothing left after
// resampling, a sample louder than a saved state keeps). Non-finite samples come out as 0.
std::optional<std::vector<float>> readImpulseResponse (const juce::File& file, double currentRate);

// The same from a reader that is already open (the file path above creates one by extension).
std::optional<std::vector<float>> readImpulseResponse (juce::AudioFormatReader& reader, double currentRate);

} // namespace vendrel

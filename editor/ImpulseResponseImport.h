#pragma once
// Cabinet impulse responses from audio files (WAV, AIFF, FLAC): at most 65536 frames and two
// channels are read, mixed to mono and resampled linearly to the processor's rate, capped at
// 2048 samples.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vendrel
{

// Empty when the file is unusable (no reader, no frames, a failed read, nothing left after
// resampling). Non-finite samples come out as 0.
std::optional<std::vector<float>> readImpulseResponse (const juce::File& file, double currentRate);

} // namespace vendrel

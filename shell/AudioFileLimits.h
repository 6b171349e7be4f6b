#pragma once
// Audio files from outside (cabinet impulse responses, the renderer's input) are read through the
// framework's readers. Its WAV and AIFF readers copy a file in pieces of 5760 bytes and never move
// on when a single frame is larger than that: a header that claims thousands of channels or huge
// samples hangs them; one that claims samples of a few bits makes the AIFF reader divide by
// zero. Such files are refused before anything is read.

#include <juce_audio_formats/juce_audio_formats.h>

namespace vendrel
{

// Up to 64 channels of 8 to 64 bits: a frame of at most 512 bytes. Below 8 bits a mono frame
// would count 0 bytes, and the AIFF reader divides by that.
inline bool hasReadableFrames (const juce::AudioFormatReader& reader) noexcept
{
    return reader.numChannels >= 1 && reader.numChannels <= 64 && reader.bitsPerSample >= 8 && reader.bitsPerSample <= 64;
}

} // namespace vendrel

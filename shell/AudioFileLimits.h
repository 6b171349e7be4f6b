#pragma once
// Audio files from outside (cabinet impulse responses, the renderer's input) are read through the
// framework's readers. Two kinds of header make those readers misbehave, and both are refused
// before a reader is made or anything is read:
//
// - Frames. The WAV and AIFF readers copy a file in pieces of 5760 bytes and never move on when a
//   single frame is larger than that: a header that claims thousands of channels or huge samples
//   hangs them; one that claims samples of a few bits makes the AIFF reader divide by zero.
// - Metadata chunks. While it opens a file, the WAV reader allocates what a "smpl", "cue ", "bext"
//   or "inst" chunk says it holds and turns every loop and cue in that space into strings; the
//   AIFF reader reads as many markers and comments as a "MARK" or "COMT" chunk counts, whatever
//   the chunk's size. A 400-byte file claiming a 4.5 MB "smpl" chunk kept the reader busy for
//   seconds (minutes under the sanitizers), and each AIFF chunk counting 65535 markers costs about
//   a second. Worse, the WAV reader walks a "LIST" of cue labels until the list's end, and at the
//   end of the file it stands still: a list reaching past the end hung it for good. Such chunks
//   must lie inside the file and have room for what they count.

#include <juce_audio_formats/juce_audio_formats.h>

namespace vendrel
{

// Up to 64 channels of 8 to 64 bits: a frame of at most 512 bytes. Below 8 bits a mono frame
// would count 0 bytes, and the AIFF reader divides by that.
inline bool hasReadableFrames (const juce::AudioFormatReader& reader) noexcept
{
    return reader.numChannels >= 1 && reader.numChannels <= 64 && reader.bitsPerSample >= 8 && reader.bitsPerSample <= 64;
}

// Walks the chunks of a RIFF/RF64 WAVE or FORM AIFF/AIFC stream (anything else, FLAC included,
// passes untouched) and says whether every metadata chunk the readers load whole lies inside the
// stream and has room for the loops, cues, markers or comments it counts. Chunks the readers skip
// are skipped here too; the audio data may run past the end (a recording cut short still reads).
// Reads from the start of the stream and leaves it there.
bool hasSoundMetadataChunks (juce::InputStream& stream);

// The same for a file; false when it cannot be opened.
bool hasSoundMetadataChunks (const juce::File& file);

} // namespace vendrel

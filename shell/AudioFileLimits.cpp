#include "AudioFileLimits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vendrel
{
namespace
{

using Id = std::array<char, 4>;

bool is (const Id& id, const char* name) noexcept { return std::memcmp (id.data(), name, 4) == 0; }

std::uint32_t littleEndian32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | (std::uint32_t) p[3];
}

// Reads exactly `size` bytes at `position`; false past the end.
bool readAt (juce::InputStream& stream, std::int64_t position, void* into, int size)
{
    return stream.setPosition (position) && stream.read (into, size) == size;
}

// A chunk's identifier and the body size its header gives (little-endian in RIFF, big-endian in
// AIFF); nothing when the header runs past the end of the stream.
struct ChunkHeader
{
    Id id;
    std::uint64_t length;
};

std::optional<ChunkHeader> chunkAt (juce::InputStream& stream, std::int64_t position, bool bigEndian)
{
    std::uint8_t header[8];
    if (! readAt (stream, position, header, 8))
        return std::nullopt;
    ChunkHeader chunk;
    std::memcpy (chunk.id.data(), header, 4);
    chunk.length = bigEndian ? bigEndian32 (header + 4) : littleEndian32 (header + 4);
    return chunk;
}

// Where the chunk after one at `position` starts: the readers align chunks to even offsets.
std::int64_t nextChunk (std::int64_t position, std::uint64_t length) noexcept
{
    return position + 8 + (std::int64_t) length + (std::int64_t) (length & 1);
}

// A chunk starting at `start` (its 8-byte header included) whose body of `length` bytes must lie
// inside a stream of `total` bytes. All in 64 bits: start + 8 + 4 GB cannot overflow.
bool fits (std::int64_t start, std::uint64_t length, std::int64_t total) noexcept
{
    return (std::uint64_t) start + 8 + length <= (std::uint64_t) total;
}

// `end` is where the outer chunk says the file ends: the readers look at every chunk that starts
// before it (its header may cross it) and at none after, so the walk does the same; what a chunk
// holds is measured against the stream's real size `total`.
bool wavIsSound (juce::InputStream& stream, std::int64_t total, std::int64_t end, bool rf64)
{
    // RF64 keeps the real data size in "ds64" (riff size, data size, ...) and writes 0xFFFFFFFF in
    // the "data" header; the reader skips the data by the former, so the walk does too.
    std::uint64_t rf64DataSize = 0;
    std::int64_t position = 12;
    while (position < end && position + 8 <= total)
    {
        const auto chunk = chunkAt (stream, position, false);
        if (! chunk)
            return true;
        const auto& id = chunk->id;
        auto length = chunk->length;

        if (rf64 && is (id, "ds64") && length >= 16)
        {
            std::uint8_t sizes[16];
            if (readAt (stream, position + 8, sizes, 16))
                rf64DataSize = (std::uint64_t) littleEndian32 (sizes + 8) | ((std::uint64_t) littleEndian32 (sizes + 12) << 32);
        }
        else if (is (id, "data"))
        {
            if (rf64 && length == 0xffffffffu && rf64DataSize > 0)
                length = rf64DataSize;
            // Audio that runs past the end is read as far as it goes; nothing follows it.
            if (! fits (position, length, total))
                return true;
        }
        else if (is (id, "LIST"))
        {
            // An associated-data list ("adtl") is walked sub-chunk by sub-chunk until its end; at
            // the end of the file every read gives 0 and the walk stands still, so a list reaching
            // past the end never finished. It must end inside (a missing pad byte after it is
            // harmless: a file's position can move past its end, and the walk then stops).
            if (! fits (position, length, total))
                return false;
        }
        else if (is (id, "smpl") || is (id, "cue ") || is (id, "bext") || is (id, "inst") || is (id, "INST"))
        {
            // Loaded whole at the size the header gives; the loops and cues are then bounded by
            // that size, so a chunk inside the file costs no more than the file's own bytes.
            if (! fits (position, length, total))
                return false;
        }
        position = nextChunk (position, length);
    }
    return true;
}

// The framework reads an AIFF "cate" chunk (Apple Loops category tags) by walking its body (the
// first four bytes skipped) in steps of 50, 118 or 168 bytes and testing three bytes at each
// step, without looking at where the body ends: a walk that stops one or two bytes before the end
// on a capital letter read past the buffer (found by AddressSanitizer). This is the reader's own
// walk, done first on our copy of the body, refusing the chunk when any test would go past.
bool categoryTagsStayInside (const std::vector<char>& body)
{
    const auto n = body.size();
    bool past = false;
    const auto at = [&] (std::size_t i) -> char
    {
        if (i >= n)
        {
            past = true;
            return 0;
        }
        return body[i];
    };
    // The reader's test, with the same short-circuits: capital letter, then two small letters.
    const auto validTag = [&] (std::size_t i)
    {
        using juce::CharacterFunctions;
        const auto letter = [] (char c, bool upper)
        {
            return CharacterFunctions::isLetterOrDigit (c)
                && (upper ? CharacterFunctions::isUpperCase ((juce::juce_wchar) c) : CharacterFunctions::isLowerCase ((juce::juce_wchar) c));
        };
        return letter (at (i), true) && letter (at (i + 1), false) && letter (at (i + 2), false);
    };
    static const char* const genres[] = { "Rock/Blues", "Electronic/Dance", "Jazz", "Urban", "World/Ethnic",
                                          "Cinematic/New Age", "Orchestral", "Country/Folk", "Experimental", "Other Genre" };

    std::size_t i = 0;
    while (i < n && ! past)
    {
        bool isGenre = false;
        if (validTag (i) && ! past)
        {
            const juce::String tag (juce::CharPointer_UTF8 (body.data() + i), juce::CharPointer_UTF8 (body.data() + n));
            for (const auto* genre : genres)
                isGenre = isGenre || tag == genre;
        }
        i += isGenre ? 118 : 50;
        if (i < n && body[i] == 0)
        {
            if (i + 52 < n && validTag (i + 50))
                i += 50;
            else if (i + 120 < n && validTag (i + 118))
                i += 118;
            else if (i + 170 < n && validTag (i + 168))
                i += 168;
        }
    }
    return ! past;
}

bool aiffIsSound (juce::InputStream& stream, std::int64_t total, std::int64_t end)
{
    std::int64_t position = 12;
    while (position < end && position + 8 <= total)
    {
        const auto chunk = chunkAt (stream, position, true);
        if (! chunk)
            return true;
        const auto& id = chunk->id;
        const auto length = chunk->length;

        if (is (id, "SSND"))
        {
            if (! fits (position, length, total))
                return true;
        }
        else if (is (id, "MARK") || is (id, "COMT"))
        {
            // A 16-bit count, then the entries: a marker is an id (2), a position (4) and a Pascal
            // string padded to even length (at least 2); a comment a time stamp (4), a marker id
            // (2) and a text length (2). At least 8 bytes each, read count times regardless of the
            // chunk's size.
            std::uint8_t count[2];
            if (! fits (position, length, total) || length < 2 || ! readAt (stream, position + 8, count, 2))
                return false;
            const std::uint64_t entries = ((std::uint64_t) count[0] << 8) | count[1];
            if (2 + 8 * entries > length)
                return false;
        }
        else if (is (id, "INST"))
        {
            if (! fits (position, length, total))
                return false;
        }
        else if (is (id, "cate"))
        {
            // What the reader copies: from four bytes into the body, `length - 4` bytes as far as
            // the file goes (all of the rest when the length is under 4, read as a negative count).
            const auto start = position + 12;
            const auto available = std::max<std::int64_t> (total - start, 0);
            const auto wanted = length >= 4 ? std::min<std::int64_t> ((std::int64_t) length - 4, available) : available;
            std::vector<char> body ((std::size_t) wanted);
            if (wanted > 0 && ! readAt (stream, start, body.data(), (int) wanted))
                return false;
            if (! categoryTagsStayInside (body))
                return false;
        }
        position = nextChunk (position, length);
    }
    return true;
}

} // namespace

bool hasSoundMetadataChunks (juce::InputStream& stream)
{
    const auto total = (std::int64_t) stream.getTotalLength();
    std::uint8_t header[12];
    bool sound = true;
    if (total >= 12 && readAt (stream, 0, header, 12))
    {
        Id outer, kind;
        std::memcpy (outer.data(), header, 4);
        std::memcpy (kind.data(), header + 8, 4);
        // RF64 writes 0xFFFFFFFF as its outer size (the real one is in "ds64"): the stream's end.
        if (is (outer, "RIFF") && is (kind, "WAVE"))
            sound = wavIsSound (stream, total, 8 + (std::int64_t) littleEndian32 (header + 4), false);
        else if (is (outer, "RF64") && is (kind, "WAVE"))
            sound = wavIsSound (stream, total, total, true);
        else if (is (outer, "FORM") && (is (kind, "AIFF") || is (kind, "AIFC")))
            sound = aiffIsSound (stream, total, 8 + (std::int64_t) bigEndian32 (header + 4));
    }
    stream.setPosition (0);
    return sound;
}

bool hasSoundMetadataChunks (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() && hasSoundMetadataChunks (stream);
}

} // namespace vendrel

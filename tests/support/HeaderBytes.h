#pragma once
// Damaged audio files for the readers' refusals: a copy of a written file with some header bytes
// replaced.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vendreltest
{

// Copies `original` to `copy` with `replacement` written `at` bytes after the start of the first
// chunk whose identifier is `chunk` ("fmt ", "COMM").
inline juce::File withHeaderBytes (const juce::File& original, const juce::File& copy, const char* chunk, size_t at,
                                   std::initializer_list<juce::uint8> replacement)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (original.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    bool found = false;
    for (size_t i = 0; ! found && i + at + replacement.size() <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, chunk, 4) == 0)
        {
            std::copy (replacement.begin(), replacement.end(), data + i + at);
            found = true;
        }
    EXPECT_TRUE (found) << chunk << " not in " << original.getFullPathName();
    EXPECT_TRUE (copy.replaceWithData (bytes.getData(), bytes.getSize()));
    return copy;
}

// Copies `original` to `copy` with `count` chunks appended, each with identifier `chunk`, the size
// field `claimed` (which may lie) and the body `body`, padded to even length unless `pad` is
// false; the outer RIFF or FORM size grows by what was appended, so the readers walk into the
// new chunks.
inline juce::File withChunks (const juce::File& original, const juce::File& copy, const char* chunk, juce::uint32 claimed,
                              std::initializer_list<juce::uint8> body, int count = 1, bool pad = true)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (original.loadFileAsData (bytes));
    const bool aiff = bytes.getSize() >= 4 && std::memcmp (bytes.getData(), "FORM", 4) == 0;
    const auto put32 = [aiff] (juce::uint8* p, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (v >> (aiff ? 24 - 8 * i : 8 * i));
    };
    for (int n = 0; n < count; ++n)
    {
        juce::uint8 header[8];
        std::memcpy (header, chunk, 4);
        put32 (header + 4, claimed);
        bytes.append (header, 8);
        bytes.append (std::data (body), body.size());
        if (pad && body.size() % 2 != 0)
            bytes.append ("", 1);
    }
    auto* outer = static_cast<juce::uint8*> (bytes.getData()) + 4;
    put32 (outer, (juce::uint32) bytes.getSize() - 8);
    EXPECT_TRUE (copy.replaceWithData (bytes.getData(), bytes.getSize()));
    return copy;
}

} // namespace vendreltest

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

} // namespace vendreltest

// The cabinet's impulse-response import reads WAV, AIFF and FLAC in the Windows build too: FLAC
// goes through libFLAC, which this build compiles for Windows itself. A short response of 16-bit
// values (stored exactly in all three formats) is written in each format and read back through
// the import at its own rate, where nothing is resampled: every sample must come back exactly.

#include "editor/ImpulseResponseImport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace
{

constexpr double rate = 48000.0;

// A decaying, sign-alternating response as 16-bit values.
std::vector<int> response()
{
    std::vector<int> samples;
    int value = 24000;
    for (int i = 0; i < 300; ++i, value = value * 15 / 16)
        samples.push_back (i % 2 == 0 ? value : -value);
    return samples;
}

struct FormatCase
{
    const char* extension;
    std::unique_ptr<juce::AudioFormat> (*make)();
};

void PrintTo (const FormatCase& c, std::ostream* out)
{
    *out << c.extension;
}

class ImpulseResponseFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (ImpulseResponseFormats, ReadsBackEverySampleAtTheSameRate)
{
    const auto values = response();
    const juce::TemporaryFile file (GetParam().extension);
    {
        auto format = GetParam().make();
        auto stream = std::make_unique<juce::FileOutputStream> (file.getFile());
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr) << GetParam().extension;
        stream.release(); // the writer owns it now
        // The writers take integers left-justified in 32 bits; the values go in exactly (the
        // float path would scale by 2^31 - 1 and lose the last step).
        std::vector<int> justified;
        for (const int v : values)
            justified.push_back (v * 65536);
        const int* channels[] = { justified.data(), nullptr };
        ASSERT_TRUE (writer->write (channels, (int) justified.size()));
    }

    const auto imported = vendrel::readImpulseResponse (file.getFile(), rate);
    ASSERT_TRUE (imported.has_value()) << GetParam().extension;
    ASSERT_EQ (imported->size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ ((*imported)[i], (float) (values[i] / 32768.0)) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Formats, ImpulseResponseFormats,
                          ::testing::Values (FormatCase { ".wav", [] { return std::unique_ptr<juce::AudioFormat> (new juce::WavAudioFormat()); } },
                                             FormatCase { ".aiff", [] { return std::unique_ptr<juce::AudioFormat> (new juce::AiffAudioFormat()); } },
                                             FormatCase { ".flac", [] { return std::unique_ptr<juce::AudioFormat> (new juce::FlacAudioFormat()); } }),
                          [] (const auto& info) { return juce::String (info.param.extension).substring (1).toStdString(); });

} // namespace

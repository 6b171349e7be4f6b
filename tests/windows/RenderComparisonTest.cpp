// The Windows build's output against the Linux build's. Both builds' renderers have run before
// this suite (CTest fixtures): the Linux one wrote the demo signal once (Brakka bypassed, so the
// file is the demo itself) and rendered it through each compared product; this build's renderer,
// under Wine, rendered the same file with the same settings, and generated the demo itself once.
//
// Engine code takes its transcendental functions in double through one header and rounds once to
// float, or uses our own exact fast versions, so the two builds differ only where a double-precision
// libm result differs in its last bits between the platforms' maths runtimes and that difference
// survives the rounding. The table prints both figures of every case so a change shows up even
// while it stays within the bound.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

namespace
{

struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    bool read = false;
};

Audio readWav (const juce::File& file)
{
    Audio audio;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return audio;
    audio.rate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    audio.read = reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

struct Difference
{
    double largest = 0.0;
    long long differing = 0;
    long long total = 0;
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (c, i), y = b.getSample (c, i);
            ++d.total;
            if (x != y)
            {
                ++d.differing;
                d.largest = std::max (d.largest, std::abs ((double) x - (double) y));
            }
        }
    return d;
}

struct Case
{
    std::string name;
    std::string linuxFile, windowsFile;
    bool processed; // a product's render, which must differ from the input it was given
};

void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Case> cases()
{
    std::vector<Case> list { { "demo signal", "input.wav", "windows-demo.wav", false } };
    for (const int product : { VENDREL_TEST_COMPARED_PRODUCTS })
        list.push_back ({ "product " + std::to_string (product), "linux-" + std::to_string (product) + ".wav",
                          "windows-" + std::to_string (product) + ".wav", true });
    return list;
}

class WindowsAgainstLinux : public ::testing::TestWithParam<Case>
{
};

TEST_P (WindowsAgainstLinux, SameOutputWithinOneMillionth)
{
    const juce::File folder (VENDREL_TEST_RENDER_DIR);
    const auto linuxAudio = readWav (folder.getChildFile (GetParam().linuxFile));
    const auto windowsAudio = readWav (folder.getChildFile (GetParam().windowsFile));
    ASSERT_TRUE (linuxAudio.read) << GetParam().linuxFile;
    ASSERT_TRUE (windowsAudio.read) << GetParam().windowsFile;
    ASSERT_EQ (linuxAudio.rate, windowsAudio.rate);
    ASSERT_EQ (linuxAudio.samples.getNumChannels(), windowsAudio.samples.getNumChannels());
    ASSERT_EQ (linuxAudio.samples.getNumSamples(), windowsAudio.samples.getNumSamples());

    // Two silent files, or two copies of the input, would agree trivially.
    const float peak = linuxAudio.samples.getMagnitude (0, linuxAudio.samples.getNumSamples());
    EXPECT_GT (peak, 0.01f);
    if (GetParam().processed)
    {
        const auto input = readWav (folder.getChildFile ("input.wav"));
        ASSERT_TRUE (input.read);
        ASSERT_EQ (input.samples.getNumSamples(), linuxAudio.samples.getNumSamples());
        EXPECT_GT (compare (input.samples, linuxAudio.samples).differing, linuxAudio.samples.getNumSamples())
            << "the product left most of the input as it was";
    }

    const auto d = compare (linuxAudio.samples, windowsAudio.samples);
    std::cout << GetParam().name << ": largest absolute difference " << d.largest << ", " << d.differing
              << " of " << d.total << " samples differ" << std::endl;
    RecordProperty ("largest_difference", std::to_string (d.largest));
    RecordProperty ("differing_samples", std::to_string (d.differing));
    EXPECT_LE (d.largest, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Renders, WindowsAgainstLinux, ::testing::ValuesIn (cases()),
                          [] (const auto& info)
                          {
                              auto name = info.param.name;
                              for (auto& ch : name)
                                  if (! std::isalnum ((unsigned char) ch))
                                      ch = '_';
                              return name;
                          });

} // namespace

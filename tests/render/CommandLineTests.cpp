// The command line run in-process, where the console can be watched: an interrupted render and
// the progress bar.

#include "RenderTestSupport.h"

#include <sstream>

namespace vendrel::render::test
{

TEST (CommandLine, InterruptedRenderLeavesNoFileAndKeepsTheOldOne)
{
    ScratchFolder scratch;
    (scratch / "out.wav").replaceWithText ("the previous render");

    std::ostringstream out, err;
    const std::atomic<bool> interrupted { true };
    Console console { out, err, false, &interrupted };
    EXPECT_EQ (runCommandLine ({ (scratch / "out.wav").getFullPathName() }, console), exitFailure);

    EXPECT_EQ (err.str(), "vendrel-render: interrupted: nothing written\n");
    EXPECT_EQ (out.str(), "");
    EXPECT_EQ ((scratch / "out.wav").loadFileAsString(), "the previous render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
}

TEST (CommandLine, LongRendersShowProgressOnATerminal)
{
    ScratchFolder scratch;
    const int frames = 11 * 44100;
    juce::AudioBuffer<float> tone (1, frames);
    for (int i = 0; i < frames; ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));
    writeAudio (scratch / "long.wav", tone, 44100.0, 24);

    for (const bool terminal : { true, false })
    {
        SCOPED_TRACE (terminal ? "terminal" : "not a terminal");
        std::ostringstream out, err;
        Console console { out, err, terminal };
        ASSERT_EQ (runCommandLine ({ (scratch / "long.wav").getFullPathName(), (scratch / "out.wav").getFullPathName() }, console), 0)
            << err.str();

        EXPECT_EQ (juce::String (err.str()).contains ("[##############################] 100 %"), terminal) << err.str();
        EXPECT_TRUE (juce::String (out.str()).contains ("11.000 s")) << out.str();
        EXPECT_TRUE (juce::String (out.str()).contains ("input peak      -6.0 dBFS")) << out.str();
    }
}

// The arguments arrive as bytes. UTF-8 is decoded; anything else (a name from an older system,
// or noise) stands byte for byte, as Latin-1, so no malformed text reaches the framework's
// strings, which would read and write past their buffers on it.
TEST (CommandLine, ArgumentsAreUtf8AndOtherBytesStandForThemselves)
{
    const char* argv[] = { "vendrel-render", "Mischung-\xc3\xa4.wav", "caf\xe9.wav", "x\xc0\x80y.wav", "\xc3" };
    const auto args = argumentsFrom (5, argv);
    ASSERT_EQ (args.size(), 4);
    EXPECT_EQ (args[0], juce::String (juce::CharPointer_UTF8 ("Mischung-\xc3\xa4.wav")));
    EXPECT_EQ (args[1], juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.wav")));
    EXPECT_EQ (args[2], juce::String (juce::CharPointer_UTF8 ("x\xc3\x80\xc2\x80y.wav")));
    EXPECT_EQ (args[3], juce::String (juce::CharPointer_UTF8 ("\xc3\x83")));
}

} // namespace vendrel::render::test

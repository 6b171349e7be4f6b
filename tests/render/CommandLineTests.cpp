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

} // namespace vendrel::render::test

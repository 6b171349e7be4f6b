// GoogleTest main for suites that need the framework: the message manager must exist before
// any processor, parameter tree or component is created.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if defined(_WIN32)
 #include <fcntl.h>
 #include <io.h>
 #include <cstdio>
#endif

int main (int argc, char** argv)
{
#if defined(_WIN32)
    // The Windows C runtime writes "\r\n" for each "\n" in text mode; CTest's test discovery reads
    // the list of tests from this output and would take the "\r" as part of every name.
    _setmode (_fileno (stdout), _O_BINARY);
#endif
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

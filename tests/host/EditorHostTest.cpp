// The editor through the built binary: a host loads the VST3 module, opens the plug-in's window
// and sees the Brakka editor's design size.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (EditorThroughTheHost, OpensAtTheDesignSizeOfTheBuildProduct)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VENDREL_TEST_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1) << VENDREL_TEST_VST3_BUNDLE;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 1100);
    EXPECT_EQ (window->getHeight(), 581);

    window.reset();
    instance.reset();
}

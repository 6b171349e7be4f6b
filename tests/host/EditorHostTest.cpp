// The editor through the built binary: a host loads the VST3 module, opens the plug-in's window
// and sees the design size of the build's product (1100 x 581 for Brakka).

#include "HostSupport.h"

#include "catalog/Catalog.h"
#include "editor/SectionLayout.h"
#include "shell/Processor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (EditorThroughTheHost, OpensAtTheDesignSizeOfTheBuildProduct)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, hosttest::hostedPluginPath());
    ASSERT_EQ (types.size(), 1) << hosttest::hostedPluginPath();

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    const int id = vendrel::buildCatalogId();
    const int height = vendrel::designHeightFor (id, vendrel::buildSectionLayout (id, vendrelsuite::describe (id)));
    if (id == 5)
        EXPECT_EQ (height, 581);
    EXPECT_EQ (window->getWidth(), 1100);
    EXPECT_EQ (window->getHeight(), height);

    window.reset();
    instance.reset();
}

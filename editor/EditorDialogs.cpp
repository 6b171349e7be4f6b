// The header keys that open file dialogs: preset save and load, and the cabinet product's
// impulse-response import.

#include "Editor.h"
#include "ImpulseResponseImport.h"

namespace vendrel
{

void Editor::dialog (int kind)
{
    constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting;

    const juce::String pattern = kind == loadImpulseResponseDialog ? "*.wav;*.aiff;*.flac" : "*.vendrelpreset";
    const juce::String title = kind == savePresetDialog            ? "Save Vendrel preset"
                             : kind == loadImpulseResponseDialog ? "Load cabinet impulse response"
                                                                 : "Load Vendrel preset";

    // A new dialog replaces (and so abandons) the one before it.
    chooser = std::make_unique<juce::FileChooser> (
        title, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), pattern, true, false, nullptr);

    chooser->launchAsync (kind == savePresetDialog ? saveFlags : openFlags,
                          [safe = juce::Component::SafePointer<Editor> (this), kind] (const juce::FileChooser& fc)
                          { completeDialog (safe, kind, fc.getResult()); });
}

void Editor::completeDialog (juce::Component::SafePointer<Editor> editor, int kind, const juce::File& chosen)
{
    if (editor == nullptr || chosen.getFullPathName().isEmpty())
        return;

    auto& processor = editor->processor;
    switch (kind)
    {
        case savePresetDialog:
            if (! processor.savePreset (chosen))
                editor->warn ("Save failed", "Cannot write this preset.");
            break;

        case loadPresetDialog:
            // An unreadable file ends here without a word; a loaded one has already reached the
            // parameters, which the controls follow through their attachments.
            if (processor.loadPreset (chosen) == Processor::PresetLoadResult::wrongProduct)
                editor->warn ("Wrong preset", "Choose a preset for this Vendrel product.");
            break;

        case loadImpulseResponseDialog:
            if (auto response = readImpulseResponse (chosen, processor.currentRate))
                processor.installCabinet (std::move (*response), processor.currentRate, chosen.getFileName());
            else
                editor->warn ("IR load failed", "Choose a valid WAV, AIFF or FLAC impulse response.");
            break;

        default:
            break;
    }
}

} // namespace vendrel

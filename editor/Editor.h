#pragma once
// The plug-in window. One editor serves every product: one knob or fader per parameter in the
// product's titled sections, the bypass lever, the preset keys, the meter panel, and per product
// the impulse-response key (53), the on-screen keyboard (instruments) and the spectrum view
// (equalisers). Everything is laid out in a design space 1100 units wide that scales with the
// window at a fixed aspect ratio.

#include "Look.h"
#include "SpectrumView.h"
#include "../shell/Processor.h"

#include <functional>
#include <memory>
#include <vector>

namespace vendrel
{

class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit Editor (Processor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The file dialogs of the header keys.
    enum DialogKind
    {
        loadPresetDialog = 0,
        savePresetDialog = 1,
        loadImpulseResponseDialog = 2
    };

    // Opens the chooser of the given kind asynchronously; its completion runs completeDialog.
    void dialog (int kind);

    // What a dialog does with the chosen file, on the message thread. Does nothing when the
    // editor has gone in the meantime or the user cancelled (empty path).
    static void completeDialog (juce::Component::SafePointer<Editor> editor, int kind, const juce::File& chosen);

    // "DEFAULT": every product parameter back to its catalog default, each change announced to the
    // host as a gesture; bypass is left alone.
    void resetToDefaults();

    // Shows a warning box; tests replace it to see the message without a window.
    std::function<void (const juce::String& title, const juce::String& message)> warn;

    Processor& processor;
    vendrelhardware::Look look;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    juce::ToggleButton bypassButton { "BYPASS" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton loadButton { "LOAD" };
    juce::TextButton defaultButton { "DEFAULT" };
    juce::TextButton loadIrButton { "LOAD IR" };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    static constexpr int keyboardFirstVisibleKey = 36;
    // The equalisers' interactive spectrum view, at (55, 120, 990, 240) of the design space.
    std::unique_ptr<vendrelspectrum::View> spectrumView;
    juce::Image background;
    float displayedReduction = 0.0f;
    int designHeight = 0;

    // Knob or fader for a parameter position of a product.
    static juce::Slider::SliderStyle sliderStyleFor (int catalogId, int position) noexcept;

private:
    void place (juce::Component& child, juce::Rectangle<int> designBounds) const;

    // Everything painted that never changes (texture, rack, header, section boxes, meter panel
    // and illustration, footer), kept at the window's physical pixel size so each timer frame
    // only blits it and draws the readouts on top.
    void paintStaticLayer (juce::Graphics& g) const;
    void applyDesignScale (juce::Graphics& g) const;
    juce::Image staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace vendrel

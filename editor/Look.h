#pragma once
// The product line's hardware look: machined knobs on knurled bodies, faders in a dark slot,
// recessed push keys and a lever switch for bypass. Everything else (value boxes, button texts,
// tooltips, the resize corner) keeps the framework's dark scheme.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vendrelhardware
{

class Look : public juce::LookAndFeel_V4
{
public:
    Look() = default;
    ~Look() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool isHighlighted, bool isDown) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

} // namespace vendrelhardware

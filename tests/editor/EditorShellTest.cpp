// The window: size and resize limits, one attached control per parameter with its style,
// label, tooltip and reset gestures, and the product-specific extras.

#include "EditorTestSupport.h"
#include "editor/Panels.h"
#include "support/CatalogSweep.h"

using namespace vendrel;
using vendrel::testing::rect;

namespace
{

// Builds a synthetic mouse event at the component's centre, with the component as both event and
// original component and the given click count. Tests can then call mouseDown, mouseUp or
// mouseDoubleClick directly, with no window or event dispatch.
juce::MouseEvent clickOn (juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    // Local coordinates, so the position is the same whatever the component's bounds are within
    // the editor.
    const auto position = c.getLocalBounds().getCentre().toFloat();
    // The event time and the mouse-down time are the same moment, so each event reports no elapsed
    // time since the press.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, position, now, clicks, false };
}

// A press at the centre and drags upwards by `steps` of 2 pixels, then the release.
void dragUp (juce::Component& c, juce::ModifierKeys mods, int steps)
{
    // Every event records this centre as its mouse-down position, so the slider measures each drag
    // from the same starting point.
    const auto start = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Builds one event at p, always with a click count of 1.
    const auto at = [&] (juce::Point<float> p)
    {
        return juce::MouseEvent { juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &c, &c, now, start, now, 1, false };
    };
    // Press, then drags, then release: the same order a real gesture would deliver, called
    // directly on the component.
    c.mouseDown (at (start));
    // Step i is 2·i pixels above the start, so 20 steps end 40 pixels up. The tests below rely on
    // upward movement raising the value.
    for (int i = 1; i <= steps; ++i)
        c.mouseDrag (at (start.translated (0.0f, -2.0f * (float) i)));
    // The release happens where the last drag ended, so it adds no further movement.
    c.mouseUp (at (start.translated (0.0f, -2.0f * (float) steps)));
}

// Reads the raw value through the atomic, so the result is in the parameter's own units (60 for
// Crush's default, not a 0 to 1 fraction).
float valueOf (Processor& p, const char* id)
{
    return p.parameterState.getRawParameterValue (id)->load();
}

// Takes a plain value and converts it through the parameter's own range, because
// setValueNotifyingHost expects a normalised 0 to 1 value.
void setValue (Processor& p, const char* id, float value)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Counts only the gesture begin and end callbacks and ignores the rest. A test registers it with
// addListener and removes it before it goes out of scope.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    // Both counts start at zero, so after one Default press they equal the number of gestures
    // sent.
    int begun = 0, ended = 0;
};

} // namespace

// Checks catalog ID 5 at 1x: its design size, six rotary controls labelled in order, their
// attachments, and where each control sits.
TEST (EditorShell, BrakkaOpensAtItsDesignSizeWithSixKnobs)
{
    Processor processor (5);
    Editor editor (processor);

    // The window opens at 1100 by its design height. The background is rendered at exactly that
    // size.
    EXPECT_EQ (editor.designHeight, 581);
    EXPECT_EQ (editor.getWidth(), 1100);
    EXPECT_EQ (editor.getHeight(), 581);
    EXPECT_EQ (editor.background.getWidth(), 1100);
    EXPECT_EQ (editor.background.getHeight(), 581);

    // These are ASSERTs so the indexing in the loop below never runs past the end of a shorter
    // vector.
    ASSERT_EQ (editor.sliders.size(), 6u);
    ASSERT_EQ (editor.labels.size(), 6u);
    ASSERT_EQ (editor.sliderAttachments.size(), 6u);
    const char* expectedLabels[] = { "Crush", "Attack", "Sustain", "Blend", "Tone", "Output" };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (editor.sliders[i]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (editor.labels[i]->getText(), expectedLabels[i]);
        EXPECT_TRUE (editor.sliders[i]->isVisible());
    }

    // Attached: the controls show the parameters and move them.
    EXPECT_NEAR (editor.sliders[0]->getValue(), 60.0, 1e-3);
    // The Tone slider's text shows three decimals and the " Hz" suffix.
    EXPECT_DOUBLE_EQ (editor.sliders[4]->getMaximum(), 18000.0);
    EXPECT_EQ (editor.sliders[4]->getTextFromValue (8000.0), "8000.000 Hz");
    // A synchronous notification makes the attachment write the parameter before the next line
    // reads it.
    editor.sliders[3]->setValue (25.0, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "blend"), 25.0f, 1e-3f);

    // All bounds here are in design coordinates, because the window is at 1100 wide.
    EXPECT_EQ (editor.sliders[0]->getBounds(), rect (61, 338, 168, 108));
    EXPECT_EQ (editor.labels[0]->getBounds(), rect (58, 302, 174, 34));
    EXPECT_EQ (editor.sliders[3]->getBounds(), rect (759, 418, 137, 108));
    EXPECT_EQ (editor.saveButton.getBounds(), rect (770, 35, 75, 28));
    EXPECT_EQ (editor.bypassButton.getBounds(), rect (905, 79, 130, 28));
    EXPECT_EQ (editor.loadIrButton.getBounds(), rect (740, 79, 145, 28));

    EXPECT_TRUE (editor.saveButton.isVisible());
    // For this product the Load IR button exists at its fixed place but is hidden.
    EXPECT_FALSE (editor.loadIrButton.isVisible());
    // The optional keyboard and spectrum views are null pointers when a product does not use them.
    EXPECT_EQ (editor.keyboard, nullptr);
    EXPECT_EQ (editor.spectrumView, nullptr);
    // The editor is its own top-level component, so every check runs without a desktop window.
    EXPECT_EQ (editor.getTopLevelComponent(), &editor); // no window needed for any of this
}

TEST (EditorShell, ResizesWithinLimitsAtAFixedAspectAndScalesEveryChild)
{
    Processor processor (5);
    Editor editor (processor);
    // This is an ASSERT because every check below dereferences the constrainer.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor.isResizable());

    EXPECT_EQ (constrainer->getMinimumWidth(), 990);
    // The limits are 0.9x and 1.5x of the design size, truncated: 0.9 × 581 = 522.9 gives 522, and
    // 1.5 × 581 = 871.5 gives 871.
    EXPECT_EQ (constrainer->getMinimumHeight(), 522); // trunc(0.9 x 581)
    EXPECT_EQ (constrainer->getMaximumWidth(), 1650);
    EXPECT_EQ (constrainer->getMaximumHeight(), 871); // trunc(1.5 x 581)
    // The fixed aspect is design width over design height, so resizing never distorts the layout.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 581.0);

    // Dragging the corner far out stops at the largest size; the aspect holds to a pixel.
    editor.setBoundsConstrained ({ 0, 0, 3000, 2000 });
    // A request of 3000 by 2000 clamps to a height of 871. The width follows as 871 × 1100 / 581 ≈
    // 1649.1, hence the 1-pixel tolerance.
    EXPECT_EQ (editor.getHeight(), 871);
    EXPECT_NEAR (editor.getWidth(), 1650, 1);
    // A request too small clamps to a width of 990. The height follows as 990 × 581 / 1100 ≈
    // 522.9, which lands within a pixel of 523.
    editor.setBoundsConstrained ({ 0, 0, 200, 100 });
    EXPECT_EQ (editor.getWidth(), 990);
    EXPECT_NEAR (editor.getHeight(), 523, 1);

    // Every placement is scaled and truncated: 1.5 across, 871 / 581 down.
    editor.setSize (1650, 871);
    // The vertical scale 871 / 581 ≈ 1.4991 is slightly below the horizontal 1.5. So y values use
    // sy: 338 × sy ≈ 506.7 truncates to 506, while x is 61 × 1.5 = 91.5, giving 91.
    const float sy = 871.0f / 581.0f;
    EXPECT_EQ (editor.sliders[0]->getBounds(), rect (91, (int) (338 * sy), 252, (int) (108 * sy)));
    EXPECT_EQ (editor.labels[5]->getBounds(), rect (1348, (int) (382 * sy), 214, (int) (34 * sy)));
    EXPECT_EQ (editor.defaultButton.getBounds(), rect (1410, (int) (35 * sy), 142, (int) (28 * sy)));
}

// sliderStyleFor is static and takes a catalog ID and a control position. Only the positions
// listed for each ID are checked.
TEST (EditorShell, SliderStylesFollowTheProductTable)
{
    using S = juce::Slider::SliderStyle;
    // Two shorthands, so each table row reads as a sequence of faders and knobs.
    constexpr auto fader = juce::Slider::LinearVertical;
    constexpr auto knob = juce::Slider::RotaryHorizontalVerticalDrag;
    const struct { int id; std::vector<S> styles; } cases[] = {
        { 5, { knob, knob, knob, knob, knob, knob } },
        { 6, { fader, fader, knob, knob, knob, knob } },
        { 9, { fader, knob, knob, fader, knob } },
        { 10, { knob, knob, fader, fader, fader, knob, knob, knob } },
        { 15, { fader, fader, fader, fader, fader, fader, knob, knob } },
        { 16, { fader, fader, fader, fader, fader, fader, fader, fader, fader, fader, fader, fader, fader, knob } },
        { 17, { fader, fader, fader, fader, knob, knob, knob, knob } },
        { 60, { knob, knob, knob, knob, knob, fader, fader, fader, fader, fader, fader, fader, fader, fader, knob, knob, knob, knob, knob, knob } },
        { 61, { knob, knob, knob, knob, knob, knob, knob, fader, fader, fader, fader, fader, fader, knob } },
        { 11, { knob, knob, knob } },
    };
    // The failure message names both the ID and the position, so a mismatch points to one table
    // cell.
    for (const auto& c : cases)
        for (size_t i = 0; i < c.styles.size(); ++i)
            EXPECT_EQ (Editor::sliderStyleFor (c.id, (int) i), c.styles[i]) << "ID " << c.id << " position " << i;
}

TEST (EditorShell, ControlsCarryTheirFormatTooltipAndResetGestures)
{
    Processor processor (5);
    Editor editor (processor);
    auto& crush = *editor.sliders[0];

    EXPECT_EQ (crush.getName(), "Crush");
    // The tooltip begins with the control's name and lists the three input gestures.
    EXPECT_EQ (crush.getTooltip(), "Crush: Shift-drag for fine control; double-click resets; type in the value box.");
    // The editable value box sits below the control at 115 by 25, with a suffix taken from the
    // parameter's unit.
    EXPECT_EQ (crush.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (crush.getTextBoxWidth(), 115);
    EXPECT_EQ (crush.getTextBoxHeight(), 25);
    EXPECT_TRUE (crush.isTextBoxEditable());
    EXPECT_EQ (crush.getTextValueSuffix(), " %");
    EXPECT_TRUE (crush.getWantsKeyboardFocus());
    // The value box colours are fixed values, checked exactly.
    EXPECT_EQ (crush.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xff232b2b));
    EXPECT_EQ (crush.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xfffffff0));
    EXPECT_EQ (crush.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff78827a));
    EXPECT_EQ (editor.labels[0]->getFont().getHeight(), 13.0f);
    EXPECT_TRUE (editor.labels[0]->getFont().isBold());

    // Double-click returns to the catalog default...
    setValue (processor, "crush", 90.0f);
    // The attachment carries a change made on the processor side back to the slider.
    EXPECT_NEAR (crush.getValue(), 90.0, 1e-3);
    // A left-button double-click (click count 2) resets Crush to its catalog default, the 60 seen
    // when the editor opened.
    crush.mouseDoubleClick (clickOn (crush, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (valueOf (processor, "crush"), 60.0f, 1e-3f);

    // ...and so does a single Alt-click; a plain click does not.
    setValue (processor, "sustain", 900.0f);
    auto& sustain = *editor.sliders[2];
    // A plain press and release without Alt must leave Sustain at 900.
    sustain.mouseDown (clickOn (sustain, juce::ModifierKeys::leftButtonModifier, 1));
    sustain.mouseUp (clickOn (sustain, juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_NEAR (valueOf (processor, "sustain"), 900.0f, 1e-3f);
    // Alt held with the left button resets on a single press and release, to Sustain's default of
    // 250.
    sustain.mouseDown (clickOn (sustain, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1));
    sustain.mouseUp (clickOn (sustain, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1));
    EXPECT_NEAR (valueOf (processor, "sustain"), 250.0f, 1e-3f);

    // A slow drag moves Crush by a good part of its range; the same drag with Shift held only
    // nudges it.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Crush is set back to 50 before each drag, so both drags are measured from the same value.
    setValue (processor, "crush", 50.0f);
    dragUp (crush, left, 20);
    // The change is in Crush's own units, because valueOf returns raw values.
    const float plain = valueOf (processor, "crush") - 50.0f;
    setValue (processor, "crush", 50.0f);
    dragUp (crush, shiftLeft, 20);
    const float fine = valueOf (processor, "crush") - 50.0f;
    EXPECT_GT (plain, 5.0f);
    // A fine drag may not move the value backwards, and it must move it less than a tenth of the
    // plain drag.
    EXPECT_GE (fine, 0.0f);
    EXPECT_LT (fine, plain / 10.0f) << "plain drag " << plain;
}

TEST (EditorShell, DefaultResetsEveryParameterAsHostGesturesAndLeavesBypass)
{
    Processor processor (5);
    Editor editor (processor);
    // Counts the gesture callbacks the host would receive when Default is pressed.
    GestureCounter gestures;
    processor.addListener (&gestures);

    setValue (processor, "crush", 95.0f);
    setValue (processor, "tone", 1200.0f);
    setValue (processor, "output", -6.0f);
    // Bypass is set directly as normalised 1.0, that is, on.
    processor.parameterState.getParameter ("bypass")->setValueNotifyingHost (1.0f);

    // This is an ASSERT so an empty onClick function is never called.
    ASSERT_TRUE (editor.defaultButton.onClick != nullptr);
    editor.defaultButton.onClick();

    EXPECT_NEAR (valueOf (processor, "crush"), 60.0f, 1e-3f);
    EXPECT_NEAR (valueOf (processor, "tone"), 8000.0f, 1e-3f);
    EXPECT_NEAR (valueOf (processor, "output"), 0.0f, 1e-3f);
    // Default leaves bypass as it was, on, and the button still shows it.
    EXPECT_NEAR (valueOf (processor, "bypass"), 1.0f, 1e-3f);
    EXPECT_TRUE (editor.bypassButton.getToggleState());
    // Six begin and end pairs match Brakka's six controls. The untouched bypass adds none.
    EXPECT_EQ (gestures.begun, 6);
    EXPECT_EQ (gestures.ended, 6);
    // The listener is removed before the counter is destroyed, so the processor keeps no pointer
    // to it.
    processor.removeListener (&gestures);
}

TEST (EditorShell, TextColourFollowsTheAccentBrightness)
{
    // Each accent is paired with the text colour expected on it. The ivory cases reach about 0.56
    // and the dark-text cases start near 0.63, so the switch lies between those two readings.
    const struct { juce::uint32 accent; juce::uint32 text; } cases[] = {
        { 0xffa73732, 0xfffffff0 }, // Brakka red, about 0.37
        { 0xffb7bac0, 0xff1c2524 }, // pale grey, about 0.73
        { 0xffa0a0a0, 0xff1c2524 }, // about 0.63
        { 0xff909090, 0xfffffff0 }, // about 0.56
        { 0xffffff00, 0xff1c2524 },
        { 0xff0000ff, 0xfffffff0 },
    };
    // The accent is printed in hex when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ (accentTextColour (juce::Colour (c.accent)), juce::Colour (c.text)) << std::hex << c.accent;

    // The editor applies it to the labels and the bypass caption.
    Processor brakka (5);
    // Brakka's dark red accent gives ivory text on the labels and on the bypass caption.
    Editor dark (brakka);
    EXPECT_EQ (dark.labels[0]->findColour (juce::Label::textColourId), juce::Colour (0xfffffff0));
    EXPECT_EQ (dark.bypassButton.findColour (juce::ToggleButton::textColourId), juce::Colour (0xfffffff0));

    // The pale placeholder for ID 0 gets the dark text colour instead.
    Processor placeholder (0); // the dynamics placeholder is pale
    Editor light (placeholder);
    EXPECT_EQ (light.bypassButton.findColour (juce::ToggleButton::textColourId), juce::Colour (0xff1c2524));
}

TEST (EditorShell, ProductExtrasAppearWhereTheyBelong)
{
    // The cabinet product shows Load IR at the same place Brakka keeps hidden, as a direct child
    // of the editor.
    Processor cabinet (53);
    Editor withIr (cabinet);
    EXPECT_TRUE (withIr.loadIrButton.isVisible());
    EXPECT_EQ (withIr.loadIrButton.getParentComponent(), &withIr);
    EXPECT_EQ (withIr.loadIrButton.getBounds(), rect (740, 79, 145, 28));
    EXPECT_EQ (withIr.keyboard, nullptr);

    // The instrument product is taller at 931 and adds a horizontal keyboard from key 24 to key
    // 96.
    Processor instrument (55);
    Editor withKeys (instrument);
    EXPECT_EQ (withKeys.designHeight, 931);
    EXPECT_EQ (withKeys.getHeight(), 931);
    EXPECT_FALSE (withKeys.loadIrButton.isVisible());
    ASSERT_NE (withKeys.keyboard, nullptr);
    EXPECT_EQ (withKeys.keyboard->getRangeStart(), 24);
    EXPECT_EQ (withKeys.keyboard->getRangeEnd(), 96);
    EXPECT_EQ (withKeys.keyboard->getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    // The keyboard's bounds at 1x sit near the bottom of the taller window.
    EXPECT_EQ (withKeys.keyboard->getBounds(), rect (50, 826, 1000, 75));
    EXPECT_TRUE (withKeys.keyboard->isVisible());
}

TEST (EditorShell, OnScreenKeysFillTheStripAtEveryWindowSize)
{
    Processor instrument (55);
    Editor editor (instrument);
    ASSERT_NE (editor.keyboard, nullptr);
    auto& keys = *editor.keyboard;
    // C2 (36) to C7 (96): five octaves of seven white keys and the top C.
    constexpr int whiteKeys = 36;
    // The widths cover the minimum size, the design size, an in-between size and the maximum size.
    for (const int width : { 990, 1100, 1320, 1650 })
    {
        SCOPED_TRACE ("window width " + std::to_string (width));
        // The height keeps the design aspect: at 990 wide it is round(990 × 931 / 1100) = 838.
        editor.setSize (width, juce::roundToInt (width * editor.designHeight / 1100.0));
        // Scrolling to 30 changes the view without changing the size.
        keys.setLowestVisibleKey (30); // scrolled away, as a user may leave it; a resize brings 36 back
        // setSize has already laid the editor out, so resized is called again to check that the
        // layout brings key 36 back.
        editor.resized();
        EXPECT_EQ (keys.getLowestVisibleKey(), 36);
        // Keys 36 to 96 hold 36 white keys, so one key width times 36 must equal the strip width.
        EXPECT_NEAR (keys.getKeyWidth() * whiteKeys, (float) keys.getWidth(), 1e-3f);
        // C2 starts on the strip's left edge and the top C ends on its right edge.
        EXPECT_NEAR (keys.getKeyStartPosition (36), 0.0f, 1e-3f);
        // The right edge allows a looser tolerance than the left edge, which is checked to 1e-3.
        EXPECT_NEAR (keys.getKeyStartPosition (96) + keys.getKeyWidth(), (float) keys.getWidth(), 1e-2f);
        // The lower octave is one scroll away.
        keys.setLowestVisibleKey (24);
        // Key 24, the start of the range, can still be scrolled to.
        EXPECT_EQ (keys.getLowestVisibleKey(), 24);
        // Key 36 is restored before the next width is tried.
        keys.setLowestVisibleKey (36);
    }
}

TEST (EditorShell, EveryCatalogIdBuildsAnEditorThatFitsItsDesignSpace)
{
    // Rows and placeholder descriptors disagree on parameter counts for most IDs today: the
    // editor must still build, place every control it has, and stay within its own bounds.
    for (int id : vendreltest::distinctProducts (true))
    {
        // The trace names the catalog ID that failed.
        SCOPED_TRACE ("catalog ID " + std::to_string (id));
        Processor processor (id);
        Editor editor (processor);
        // There is one slider per parameter in the descriptor, whatever that count is.
        EXPECT_EQ (editor.sliders.size(), (size_t) processor.descriptor.parameterCount);
        EXPECT_EQ (editor.getWidth(), 1100);
        // Each editor opens at 1100 wide and its own design height.
        EXPECT_EQ (editor.getHeight(), editor.designHeight);
        for (auto& slider : editor.sliders)
        {
            EXPECT_FALSE (slider->getBounds().isEmpty());
            // Every slider has a non-empty area, and that area lies entirely inside the editor's
            // bounds.
            EXPECT_TRUE (editor.getLocalBounds().contains (slider->getBounds()));
        }
    }
}

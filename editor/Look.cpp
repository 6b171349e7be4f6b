/*
 * Draws the product line's controls from fixed colours and vector shapes: a recessed push key, a
 * lever switch, a vertical fader in a slot and a layered rotary knob. Each override paints
 * straight into the bounds and state the framework passes in and keeps nothing between calls. Knob
 * angles go through onCircle, so ticks, knurling and pointer all agree on direction.
 */
#include "Look.h"

#include <cmath>

namespace vendrelhardware
{
namespace
{

const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

// Angles run clockwise from 12 o'clock, as the framework's rotary sliders measure them.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle) noexcept
{
    // At angle 0 the point is straight above the centre, since screen y grows downward. At pi/2 it
    // lies one radius to the right: centre (50, 50) with radius 20 gives (70, 50).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void radialLine (juce::Graphics& g, float cx, float cy, float angle, float from, float to, float thickness)
{
    g.drawLine (juce::Line<float> (onCircle (cx, cy, from, angle), onCircle (cx, cy, to, angle)), thickness);
}

} // namespace

Look::~Look() = default;

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                 bool isHighlighted, bool isDown)
{
    const auto b = button.getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    // The well the key sits in.
    g.setColour (juce::Colour (0xff111512));
    // The well is inset 2 units and the face 4 on each side. The max calls keep sizes from going
    // negative on keys under 8 units wide or high.
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f), 3.0f);

    // The key face drops two pixels when pressed.
    const float fx = x + 4.0f;
    // When up, the face runs from y + 3 to y + h - 5; when down, from y + 5 to y + h - 3. Its
    // height stays h - 8 either way.
    const float fy = isDown ? y + 4.0f + 1.0f : y + 4.0f - 1.0f;
    const float iw = std::max (w - 8.0f, 0.0f), ih = std::max (h - 8.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (isHighlighted ? 0xff54584fu : 0xff454940u), fx, fy,
                                             juce::Colour (0xff1c201c), fx, fy + ih, false));
    g.fillRoundedRectangle (fx, fy, iw, ih, 2.0f);

    // A one-unit highlight runs along the face's top. It is dimmer while pressed.
    g.setColour (white.withAlpha (isDown ? 0.08f : 0.22f));
    g.drawLine (fx + 2.0f, fy + 1.0f, fx + iw - 2.0f, fy + 1.0f);
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool, bool)
{
    const float w = (float) toggle.getWidth(), h = (float) toggle.getHeight();

    g.setColour (black.withAlpha (0.65f));
    // The lever's slot has a fixed width of 34 units at the left, and the caption starts at x 40,
    // whatever the toggle's width.
    g.fillRoundedRectangle (1.0f, 3.0f, 34.0f, std::max (h - 6.0f, 0.0f), 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa7a99c), 3.0f, 5.0f,
                                             juce::Colour (0xff353d36), 33.0f, h - 5.0f, false));
    g.fillRoundedRectangle (3.0f, 5.0f, 30.0f, h - 10.0f, 2.0f);

    // Lever up means bypass engaged.
    const float e = toggle.getToggleState() ? 10.0f : h - 10.0f;
    g.setColour (juce::Colour (0xff111610));
    // e is the centre of the lever tip, 10 units from the top when on and 10 from the bottom when
    // off. The dark ellipse is its hole, and the rounded cap drawn next is the tip.
    g.fillEllipse (12.0f, e - 4.0f, 12.0f, 8.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f0dd), 13.0f, e - 3.0f,
                                             juce::Colour (0xff616a60), 23.0f, e + 3.0f, false));
    g.fillRoundedRectangle (13.0f, e - 3.0f, 11.0f, 6.0f, 2.0f);

    g.setColour (toggle.findColour (juce::ToggleButton::textColourId));
    g.setFont (juce::Font (12.0f));
    g.drawText (toggle.getButtonText(), juce::Rectangle<float> (40.0f, 0.0f, w - 40.0f, h),
                juce::Justification::centredLeft, true);
}

void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    // Always a vertical fader: the editor creates no other linear style.
    const float c = (float) x + 0.5f * (float) width;
    const float top = (float) y, length = (float) height;

    g.setColour (juce::Colour (0xff151a16));
    // The slot is 8 wide and centred. sliderPos is the thumb's centre in the slider's own y
    // coordinates, as the framework computes it for the current value.
    g.fillRoundedRectangle (c - 4.0f, top, 8.0f, length, 3.0f);

    g.setColour (white.withAlpha (0.2f));
    g.drawLine (c + 5.0f, top, c + 5.0f, top + length);

    g.setColour (black.withAlpha (0.35f));
    // The thumb shadow sits down and to the right: it reaches 1 unit past the 34 by 18 thumb on
    // the left, 3 on the right and 5 below.
    g.fillRoundedRectangle (c - 18.0f, sliderPos - 8.0f, 38.0f, 22.0f, 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd1d0c1), c, sliderPos - 9.0f,
                                             juce::Colour (0xff656c60), c, sliderPos + 9.0f, false));
    g.fillRoundedRectangle (c - 17.0f, sliderPos - 9.0f, 34.0f, 18.0f, 2.0f);

    g.setColour (juce::Colour (0xff272e25));
    g.drawLine (c - 14.0f, sliderPos, c + 14.0f, sliderPos, 2.0f);
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The 12-unit margin leaves room for the tick ring, which reaches r + 8, and for the shadow.
    // An 80 by 100 area gives r = 28 and d = 56, so the ticks end 36 from a centre that is 40 from
    // the nearest edge.
    const float r = 0.5f * (float) std::min (width, height) - 12.0f;
    const float d = 2.0f * r;
    const float cx = (float) x + 0.5f * (float) width, cy = (float) y + 0.5f * (float) height;
    const float sweep = rotaryEndAngle - rotaryStartAngle;

    // Soft shadow: five widening discs, lighter the wider, offset down and right.
    for (int n = 5; n >= 1; --n)
    {
        // The n = 5 disc is drawn first, widest, at alpha 0.037; n = 1 comes last, narrowest, at
        // 0.073. Their overlaps make the shadow darkest close to the knob. Every disc is centred 2
        // right and 4 down.
        g.setColour (black.withAlpha ((float) (6 - n) * 0.009f + 0.028f));
        const float size = std::max (d + 2.0f * (float) n, 0.0f);
        g.fillEllipse (cx - r - (float) n + 2.0f, cy - r - (float) n + 4.0f, size, size);
    }

    g.setColour (juce::Colour (0xff817e70));
    // There are eleven ticks, i = 0 to 10, so both ends of the sweep get one.
    for (int i = 0; i <= 10; ++i)
        radialLine (g, cx, cy, rotaryStartAngle + (float) i * sweep / 10.0f, r + 5.0f, r + 8.0f, 1.0f);

    // A small knob (r <= 0) loses its body and cap; ticks and pointer still draw round the centre.
    const float body = std::max (d, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff676962), cx - r, cy - r,
                                             juce::Colour (0xff070a09), cx + r, cy + r, false));
    g.fillEllipse (cx - r, cy - r, body, body);

    // Knurling, lit from the upper left: brighter where cos - sin is positive.
    for (int k = 0; k < 64; ++k)
    {
        // k = 56, at theta 7pi/4 (upper left), gives light of about 1.41 and alpha of about 0.40.
        // The whole lower-right half stays at 0.12.
        const float theta = (float) k * juce::MathConstants<float>::twoPi / 64.0f;
        const float light = std::cos (theta) - std::sin (theta);
        g.setColour (white.withAlpha (light > 0.0f ? 0.12f + 0.2f * light : 0.12f));
        radialLine (g, cx, cy, theta, r - 1.0f, r - 6.0f, 0.8f);
    }

    const float s = std::max (d - 10.0f, 0.0f);
    juce::ColourGradient skirt (juce::Colour (0xff41423d), cx - r + 5.0f, cy - r + 5.0f,
                                juce::Colour (0xff101411), cx - r + 5.0f + s, cy - r + 5.0f + s, false);
    skirt.addColour (0.4, juce::Colour (0xff292c26));
    g.setGradientFill (skirt);
    g.fillEllipse (cx - r + 5.0f, cy - r + 5.0f, s, s);
    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (cx - r + 5.0f, cy - r + 5.0f, s, s, 1.0f);

    // The cap is inset 0.39 r, so its diameter q is 1.22 r. For r = 28 that is an inset of about
    // 10.9 and q of about 34.2.
    const float k = 0.39f * r;
    const float q = std::max (d - 2.0f * k, 0.0f);
    const float capX = cx - r + k, capY = cy - r + k;
    juce::ColourGradient cap (juce::Colour (0xffd8d5c7), capX, capY,
                              juce::Colour (0xff5c6058), capX + q, capY + q, false);
    cap.addColour (0.34, juce::Colour (0xffa3a69a));
    cap.addColour (0.51, juce::Colour (0xffc9c9ba));
    cap.addColour (0.7, juce::Colour (0xff858a7f));
    g.setGradientFill (cap);
    g.fillEllipse (capX, capY, q, q);

    // Concentric machining marks, alternating faint light and dark.
    for (int i = 1; i <= 13; ++i)
    {
        // Each ring steps 0.65 further inward, so the 13 rings end 8.45 in from the cap's edge.
        const float o = 0.65f * (float) i;
        const float ring = std::max (q - 2.0f * o, 0.0f);
        g.setColour ((i % 2 != 0 ? white : black).withAlpha (0.045f));
        g.drawEllipse (capX + o, capY + o, ring, ring, 0.4f);
    }

    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (capX, capY, q, q, 0.8f);

    // The pointer runs from 0.48 r to 0.85 r. It starts inside the cap, whose radius is 0.61 r,
    // and ends on the skirt. A wider dark copy, one unit down and right, is drawn first as its
    // shadow.
    const float angle = rotaryStartAngle + sliderPosProportional * sweep;
    const auto from = onCircle (cx, cy, 0.48f * r, angle), to = onCircle (cx, cy, 0.85f * r, angle);
    g.setColour (black.withAlpha (0.6f));
    g.drawLine (juce::Line<float> (from.translated (1.0f, 1.0f), to.translated (1.0f, 1.0f)), 3.0f);
    g.setColour (juce::Colour (0xffeee5cb));
    g.drawLine (juce::Line<float> (from, to), 2.0f);
}

} // namespace vendrelhardware

// Pixels where they prove behaviour: lever position, reduction bar, waveform pinning, meter
// bars, header ink, and a texture that is the same for a product and differs between products.

#include "EditorTestSupport.h"
#include "editor/Panels.h"

using namespace vendrel;
using vendrel::testing::closerTo;
using vendrel::testing::colourDistance;
using vendrel::testing::snapshotOf;

namespace
{

const juce::Colour leverShadow (0xff111610);

bool isDark (juce::Colour c) { return c.getPerceivedBrightness() < 0.12f; }

void fillWaveform (Processor& p, float value)
{
    for (auto& v : p.published.waveform)
        v.store (value);
}

} // namespace

TEST (EditorPixels, BypassLeverIsUpWhenEngagedAndDownWhenNot)
{
    Processor processor (5);
    Editor editor (processor);
    auto& lever = editor.bypassButton;
    ASSERT_EQ (lever.getHeight(), 28);

    // The lever's shadow shows in the row just below the lever: y 13 when up (e = 10), y 21 when
    // down (e = h - 10 = 18). Hover and press do not change the drawing.
    const auto off = snapshotOf (lever);
    EXPECT_TRUE (isDark (off.getPixelAt (18, 21)));
    EXPECT_FALSE (isDark (off.getPixelAt (18, 13)));

    processor.parameterState.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (lever.getToggleState());
    const auto on = snapshotOf (lever);
    EXPECT_TRUE (isDark (on.getPixelAt (18, 13)));
    EXPECT_FALSE (isDark (on.getPixelAt (18, 21)));
    EXPECT_LT (colourDistance (on.getPixelAt (18, 13), leverShadow), 12);

    lever.setState (juce::Button::buttonDown);
    const auto pressed = snapshotOf (lever);
    for (int y = 0; y < 28; ++y)
        EXPECT_EQ (pressed.getPixelAt (18, y), on.getPixelAt (18, y)) << y;
}

TEST (EditorPixels, ReductionBarLengthFollowsTheDisplayedReduction)
{
    Processor processor (5);
    Editor editor (processor);
    const juce::Colour bar (0xff835335), track (0xffada388);

    // 18 dB of 36 fills half of the 230-unit bar: up to x = 550 + 115.
    editor.displayedReduction = 18.0f;
    auto image = snapshotOf (editor);
    EXPECT_LT (colourDistance (image.getPixelAt (552, 213), bar), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (663, 213), bar), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (666, 213), track), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (778, 213), track), 4);

    // Beyond the scale the bar is full; negative and non-finite values read as none.
    editor.displayedReduction = 40.0f;
    image = snapshotOf (editor);
    EXPECT_LT (colourDistance (image.getPixelAt (778, 213), bar), 4);

    for (float r : { -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        editor.displayedReduction = r;
        image = snapshotOf (editor);
        EXPECT_LT (colourDistance (image.getPixelAt (551, 213), track), 4) << r;
    }

    // The display glides a fifth of the way per timer tick.
    editor.displayedReduction = 0.0f;
    processor.published.reductionLevel.store (10.0f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.displayedReduction, 2.0f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.displayedReduction, 3.6f);
}

TEST (EditorPixels, WaveformIsPinnedAtFullScaleAndCentredWhenNotFinite)
{
    Processor processor (21); // a colour product: it shows the waveform, not the reduction meter
    Editor editor (processor);
    const juce::Colour trace (0xffa9d9cd), panel (0xff0e1c20), centre (0xff34464a);

    fillWaveform (processor, 5.0f); // far beyond +1: the top edge, y 151.08
    auto image = snapshotOf (editor);
    EXPECT_TRUE (closerTo (image.getPixelAt (650, 151), trace, panel));
    EXPECT_TRUE (closerTo (image.getPixelAt (650, 185), centre, trace));

    fillWaveform (processor, -5.0f); // the bottom edge, y 218.92
    image = snapshotOf (editor);
    EXPECT_TRUE (closerTo (image.getPixelAt (560, 218), trace, panel));
    EXPECT_TRUE (closerTo (image.getPixelAt (560, 151), panel, trace));

    fillWaveform (processor, std::numeric_limits<float>::quiet_NaN());
    image = snapshotOf (editor);
    EXPECT_TRUE (closerTo (image.getPixelAt (650, 185), trace, centre));
    EXPECT_TRUE (closerTo (image.getPixelAt (650, 151), panel, trace));

    // Oldest first: the value just written is at the right-hand end.
    fillWaveform (processor, 0.0f);
    processor.published.waveform[9].store (5.0f);
    processor.published.waveformWrite.store (10);
    image = snapshotOf (editor);
    EXPECT_TRUE (closerTo (image.getPixelAt (786, 152), trace, panel));
    EXPECT_TRUE (closerTo (image.getPixelAt (650, 152), panel, trace));
}

TEST (EditorPixels, MetersShowSilenceEmptyAndClippingRed)
{
    Processor processor (5);
    Editor editor (processor);
    const juce::Colour track (0xff35433e), normal (0xff9bcdb0), clipping (0xfff18863);

    processor.published.inputPeak.store (0.0f);  // silence: -90 dBFS, no bar
    processor.published.outputPeak.store (2.0f); // +6 dBFS: full bar in red
    auto image = snapshotOf (editor);
    EXPECT_LT (colourDistance (image.getPixelAt (821, 166), track), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (821, 219), clipping), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (1028, 219), clipping), 4);

    // Half scale is -6 dBFS: 0.9 of the bar, in green.
    processor.published.inputPeak.store (0.5f);
    processor.published.outputPeak.store (std::numeric_limits<float>::infinity());
    image = snapshotOf (editor);
    EXPECT_LT (colourDistance (image.getPixelAt (1000, 166), normal), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (1012, 166), track), 4);
    EXPECT_LT (colourDistance (image.getPixelAt (821, 219), track), 4); // not finite: no bar

    const struct { float peak; float dbfs; } conversions[] = {
        { 0.0f, -90.0f }, { -1.0f, -90.0f }, { 1e-6f, -90.0f }, { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 10.0f, 20.0f },
    };
    for (const auto& c : conversions)
        EXPECT_NEAR (peakToDbfs (c.peak), c.dbfs, 1e-4f) << c.peak;
    EXPECT_EQ (peakToDbfs (std::numeric_limits<float>::quiet_NaN()), -90.0f);
    EXPECT_EQ (meterReadout (peakToDbfs (std::numeric_limits<float>::infinity())), "--");
    EXPECT_EQ (meterReadout (-90.0f), "-90.0 dBFS");
}

TEST (EditorPixels, HeaderTextIsInkedInTheAccentRuleColour)
{
    for (int id : { 5, 0 }) // dark accent: ivory; pale placeholder: dark text
    {
        Processor processor (id);
        Editor editor (processor);
        const auto image = snapshotOf (editor);
        const auto ink = accentTextColour (juce::Colour (processor.descriptor.accentColour));

        int inked = 0, stray = 0;
        for (int y = 32; y < 76; ++y)
            for (int x = 56; x < 450; ++x)
                if (colourDistance (image.getPixelAt (x, y), ink) < 24)
                    ++inked;
        // Away from any text the texture alone never reaches the ink colour.
        for (int y = 32; y < 76; ++y)
            for (int x = 600; x < 750; ++x)
                if (colourDistance (image.getPixelAt (x, y), ink) < 24)
                    ++stray;
        EXPECT_GT (inked, 800) << id;
        EXPECT_EQ (stray, 0) << id;
    }
}

TEST (EditorPixels, BackgroundIsTheSameForAProductAndDiffersBetweenProducts)
{
    const auto identical = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    Processor first (5), second (5);
    Editor a (first), b (second);
    EXPECT_EQ (a.background.getFormat(), juce::Image::RGB);
    EXPECT_TRUE (identical (a.background, b.background));

    // The seed alone changes it, on the same metal.
    const auto base = juce::Colour (0xffa73732).brighter (0.2f);
    EXPECT_TRUE (identical (renderBackground (300, 200, base, 5 * 1249), renderBackground (300, 200, base, 5 * 1249)));
    EXPECT_FALSE (identical (renderBackground (300, 200, base, 5 * 1249), renderBackground (300, 200, base, 6 * 1249)));

    // Degenerate sizes draw nothing random and do not fail.
    EXPECT_EQ (renderBackground (2, 2, base, 1).getWidth(), 2);
}

TEST (EditorPixels, PaintsAtEveryWindowSizeWithoutLeavingTheDesign)
{
    // At 1.5x the panel still reaches the right-hand meter: nothing is cut off or left unscaled.
    Processor processor (5);
    Editor editor (processor);
    processor.published.outputPeak.store (2.0f);
    editor.setSize (1650, 871);
    const auto image = snapshotOf (editor);
    const juce::Colour clipping (0xfff18863);
    EXPECT_LT (colourDistance (image.getPixelAt ((int) (1028 * 1.5f), (int) (219 * 871.0f / 581.0f)), clipping), 6);
}

TEST (EditorPixels, TextStaysSharpOnAHighDensityDisplay)
{
    // A host at 150 % scales the context; the panels must be drawn at that density rather than
    // drawn at 1x and stretched. Sharpness is measured as the energy of the horizontal steps in the title.
    Processor processor (5);
    Editor editor (processor);
    const auto contrast = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight() - 1; ++x)
            {
                // Squared steps: a blurred edge spreads the same rise over more, smaller steps.
                const double step = image.getPixelAt (x + 1, y).getBrightness() - image.getPixelAt (x, y).getBrightness();
                sum += step * step;
            }
        return sum;
    };

    const auto title = juce::Rectangle<int> (84, 48, 400, 66); // the header text at 1.5x
    const auto dense = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.5f);

    // The same window painted at 1x and stretched to 1.5x: what a cached 1x layer would give.
    const auto plain = snapshotOf (editor);
    juce::Image stretched (juce::Image::RGB, dense.getWidth(), dense.getHeight(), true);
    {
        juce::Graphics g (stretched);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (plain, juce::AffineTransform::scale (1.5f));
    }

    EXPECT_GT (contrast (dense, title), 1.3 * contrast (stretched, title));

    // And the second frame, painted from the kept layer, is the first one again.
    const auto again = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.5f);
    int differing = 0;
    for (int y = 0; y < dense.getHeight(); y += 3)
        for (int x = 0; x < dense.getWidth(); x += 3)
            differing += dense.getPixelAt (x, y) != again.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (EditorPixels, NewReadingsRepaintOnlyTheReadouts)
{
    // Meter, reduction and waveform changes show up inside the readout area and nowhere else:
    // the kept layer underneath is never stale and never painted over.
    Processor processor (5);
    Editor editor (processor);
    const auto before = snapshotOf (editor);

    processor.published.inputPeak.store (0.9f);
    processor.published.outputPeak.store (1.2f);
    editor.displayedReduction = 27.0f;
    const auto after = snapshotOf (editor);

    const juce::Rectangle<int> readouts (535, 132, 500, 106); // reduction meter and level meters
    int inside = 0, outside = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++(readouts.contains (x, y) ? inside : outside);
    EXPECT_GT (inside, 1000);
    EXPECT_EQ (outside, 0);
}

TEST (EditorPixels, KeyboardStripIsKeysToItsRightEdge)
{
    // The top octave's black keys are drawn in the last few percent of the strip at every window
    // size: no plain area is left after the keys.
    Processor instrument (55);
    Editor editor (instrument);
    for (const int width : { 990, 1100, 1650 })
    {
        SCOPED_TRACE ("window width " + std::to_string (width));
        editor.setSize (width, juce::roundToInt (width * editor.designHeight / 1100.0));
        const auto image = snapshotOf (editor);
        const auto strip = editor.keyboard->getBounds();
        const int y = strip.getY() + strip.getHeight() / 4; // through the black keys
        int dark = 0;
        for (int x = strip.getRight() - strip.getWidth() * 6 / 100; x < strip.getRight(); ++x)
            dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        EXPECT_GT (dark, 0);
    }
}

// The picture tool's second of demo material (vendrel-snapshot): what it leaves the editors
// showing before the picture is taken.

#include "editor/SpectrumView.h"
#include "tools/snapshot/DemoFeed.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vendrel;

namespace
{

const juce::Colour gold (0xffefc478), teal (0xff82d9cf);

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

} // namespace

// What vendrel-snapshot pictures: after its second of demo material every equaliser's view has
// taken all the whole blocks, shows a spectrum well above the floor, and draws its curves.
TEST (SnapshotFeed, EveryEqualisersViewIsDrainedAndShowsASpectrumAndCurves)
{
    for (int id = 11; id <= 18; ++id)
    {
        SCOPED_TRACE ("ID " + std::to_string (id));
        Processor processor (id);
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        vendrel::demo::feedOneSecond (processor, editor.get());
        auto& view = *editor->spectrumView;

        EXPECT_LT (processor.published.spectrumTap.fillLevel(), (std::uint32_t) vendrelspectrum::View::blockFrames);
        EXPECT_EQ (processor.published.spectrumTap.readCount.load(), 48000u / 2048u * 2048u);
        const auto loudest = *std::max_element (view.spectrumDb.begin(), view.spectrumDb.end());
        EXPECT_GT (loudest, -40.0f);

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).getClippedImage (view.getBounds());
        int spectrum = 0, goldPixels = 0, tealPixels = 0;
        for (int y = 28; y < 208; ++y)
            for (int x = 42; x < 948; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                goldPixels += colourDistance (pixel, gold) < 30 ? 1 : 0;
                tealPixels += colourDistance (pixel, teal) < 30 ? 1 : 0;
                spectrum += colourDistance (pixel, juce::Colour (0xff0d151b)) > 12 && pixel.getBlue() > pixel.getRed() ? 1 : 0;
            }
        EXPECT_GT (spectrum, 5000);
        // Ombrel at its defaults has mid and side flat alike: the teal curve covers the gold one.
        EXPECT_GT (id == 18 ? tealPixels : goldPixels, 800);
        if (id == 17)
            EXPECT_GT (tealPixels, 800);
    }
}

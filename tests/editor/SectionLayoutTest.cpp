// The section table and its builder: boxes, grids and the design height, for a spread of
// products and for descriptors the table does not know.

#include "EditorTestSupport.h"

#include <map>
#include <set>

using namespace vendrel;
using vendrel::testing::descriptorWith;
using vendrel::testing::rect;

namespace
{

struct SectionCase
{
    int catalogId;
    int parameterCount;
    int contentBottom;
    std::vector<std::pair<const char*, juce::Rectangle<int>>> sections;
    // parameter position -> (label, slider)
    std::map<int, std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> controls;
};

// Worked by hand from the table rows: box at (x + 50, y + top); label left x + 58 + (w - 16) c / cols,
// label top y + top + 148 r + 32, slider 3 in from the label and 36 below it, 108 high.
const SectionCase sectionCases[] = {
    { 5, 6, 536,
      { { "CRUSH ENGINE", rect (50, 270, 540, 186) }, { "PARALLEL RETURN", rect (605, 350, 445, 186) } },
      { { 0, { rect (58, 302, 174, 34), rect (61, 338, 168, 108) } },
        { 1, { rect (232, 302, 175, 34), rect (235, 338, 169, 108) } },
        { 2, { rect (407, 302, 175, 34), rect (410, 338, 169, 108) } },
        { 4, { rect (613, 382, 143, 34), rect (616, 418, 137, 108) } },
        { 3, { rect (756, 382, 143, 34), rect (759, 418, 137, 108) } },
        { 5, { rect (899, 382, 143, 34), rect (902, 418, 137, 108) } } } },
    // An equaliser: sections start at 400, two grid rows in the middle box.
    { 11, 8, 734,
      { { "LOW BOOST / CUT", rect (50, 400, 360, 186) }, { "HIGH BOOST / CUT", rect (425, 400, 450, 334) },
        { "TRIM", rect (890, 400, 160, 186) } },
      { { 6, { rect (433, 580, 144, 34), rect (436, 616, 138, 108) } },
        { 7, { rect (898, 432, 144, 34), rect (901, 468, 138, 108) } } } },
    // One column, three rows: 3 x 148 + 38 = 482 high.
    { 39, 15, 752,
      { { "TAP 1", rect (50, 270, 190, 482) }, { "TAP 2", rect (252, 270, 190, 482) },
        { "TAP 3", rect (454, 270, 190, 482) }, { "TAP 4", rect (656, 270, 190, 482) },
        { "LOOP / RETURN", rect (858, 270, 192, 482) } },
      { { 2, { rect (58, 598, 174, 34), rect (61, 634, 168, 108) } },
        { 14, { rect (866, 598, 176, 34), rect (869, 634, 170, 108) } } } },
    // An instrument: "output" (position 0) closes the third box's second grid row.
    { 55, 15, 806,
      { { "DUAL OSCILLATOR", rect (50, 270, 360, 186) }, { "LADDER / KEY", rect (425, 270, 360, 334) },
        { "VIBRATO / IMAGE", rect (800, 270, 250, 334) }, { "AMPLITUDE ENVELOPE", rect (50, 620, 735, 186) } },
      { { 0, { rect (925, 450, 117, 34), rect (928, 486, 111, 108) } },
        { 1, { rect (58, 652, 179, 34), rect (61, 688, 173, 108) } } } },
    // Nine drawbars across the full width; the last column takes the remainder.
    { 60, 20, 856,
      { { "NINE HARMONIC DRAWBARS", rect (50, 270, 1000, 186) }, { "PERCUSSION / LEAKAGE", rect (50, 470, 480, 334) },
        { "ROTARY / OUTPUT", rect (545, 470, 505, 186) }, { "AMPLITUDE ENVELOPE", rect (545, 670, 505, 186) } },
      { { 5, { rect (58, 302, 109, 34), rect (61, 338, 103, 108) } },
        { 13, { rect (932, 302, 110, 34), rect (935, 338, 104, 108) } },
        { 19, { rect (716, 502, 163, 34), rect (719, 538, 157, 108) } } } },
    // No rows: one full-width section per parameter, 202 apart from 276.
    { 0, 3, 866,
      { { "ADDITIONAL CONTROL", rect (50, 276, 1000, 186) }, { "ADDITIONAL CONTROL", rect (50, 478, 1000, 186) },
        { "ADDITIONAL CONTROL", rect (50, 680, 1000, 186) } },
      { { 0, { rect (58, 308, 984, 34), rect (61, 344, 978, 108) } },
        { 2, { rect (58, 712, 984, 34), rect (61, 748, 978, 108) } } } },
};

} // namespace

TEST (SectionLayout, MatchesTheTableForASpreadOfProducts)
{
    for (const auto& c : sectionCases)
    {
        SCOPED_TRACE ("catalog ID " + std::to_string (c.catalogId));
        const auto layout = buildSectionLayout (c.catalogId, descriptorWith (c.parameterCount));

        EXPECT_EQ (layout.contentBottom, c.contentBottom);
        ASSERT_EQ (layout.sectionCount, (int) c.sections.size());
        for (size_t k = 0; k < c.sections.size(); ++k)
        {
            EXPECT_STREQ (layout.sectionBoxes[k].title, c.sections[k].first);
            EXPECT_EQ (layout.sectionBoxes[k].bounds, c.sections[k].second) << c.sections[k].first;
        }
        for (const auto& [position, bounds] : c.controls)
        {
            EXPECT_EQ (layout.labelBounds[(size_t) position], bounds.first) << "label " << position;
            EXPECT_EQ (layout.sliderBounds[(size_t) position], bounds.second) << "slider " << position;
            EXPECT_EQ (labelBoundsFor (c.catalogId, descriptorWith (c.parameterCount), position), bounds.first);
            EXPECT_EQ (sliderBoundsFor (c.catalogId, descriptorWith (c.parameterCount), position), bounds.second);
        }
    }
}

TEST (SectionLayout, EveryProductPlacesExactlyItsOwnParameters)
{
    // Parameter counts and bottoms of every product, as the catalog lists them.
    const std::map<int, std::pair<int, int>> products = {
        { 2, { 7, 456 } },  { 3, { 8, 604 } },  { 4, { 8, 604 } },  { 5, { 6, 536 } },  { 6, { 6, 556 } },
        { 7, { 8, 604 } },  { 8, { 7, 604 } },  { 9, { 5, 526 } },  { 10, { 8, 604 } }, { 11, { 8, 734 } },
        { 12, { 8, 734 } }, { 13, { 5, 586 } }, { 14, { 6, 626 } }, { 15, { 8, 734 } }, { 16, { 13, 786 } },
        { 17, { 8, 734 } }, { 18, { 8, 586 } }, { 19, { 7, 526 } }, { 20, { 8, 604 } }, { 21, { 7, 521 } },
        { 22, { 6, 536 } }, { 23, { 7, 516 } }, { 24, { 5, 541 } }, { 25, { 5, 526 } }, { 26, { 5, 456 } },
        { 27, { 5, 521 } }, { 28, { 5, 604 } }, { 29, { 5, 556 } }, { 30, { 6, 604 } }, { 31, { 7, 516 } },
        { 32, { 7, 536 } }, { 33, { 7, 536 } }, { 34, { 7, 456 } }, { 35, { 7, 604 } }, { 36, { 7, 556 } },
        { 37, { 7, 536 } }, { 38, { 7, 752 } }, { 39, { 15, 752 } }, { 40, { 7, 506 } }, { 41, { 6, 516 } },
        { 42, { 7, 546 } }, { 43, { 7, 516 } }, { 44, { 7, 526 } }, { 45, { 6, 506 } }, { 46, { 6, 546 } },
        { 47, { 6, 516 } }, { 48, { 6, 546 } }, { 49, { 6, 546 } }, { 50, { 6, 531 } }, { 51, { 7, 752 } },
        { 52, { 7, 526 } }, { 53, { 5, 546 } }, { 54, { 6, 516 } }, { 55, { 15, 806 } }, { 56, { 13, 806 } },
        { 57, { 16, 956 } }, { 58, { 12, 656 } }, { 59, { 11, 726 } }, { 60, { 20, 856 } }, { 61, { 13, 656 } },
        { 62, { 11, 726 } },
    };
    ASSERT_EQ (products.size(), 61u);

    for (const auto& [id, expected] : products)
    {
        SCOPED_TRACE ("catalog ID " + std::to_string (id));
        const auto [count, bottom] = expected;
        const auto layout = buildSectionLayout (id, descriptorWith (count));
        EXPECT_EQ (layout.contentBottom, bottom);
        EXPECT_GE (layout.sectionCount, 1);
        EXPECT_LE (layout.sectionCount, 6);

        std::set<std::pair<int, int>> origins;
        for (int p = 0; p < vendrelsuite::maxParameters; ++p)
        {
            const auto slider = layout.sliderBounds[(size_t) p];
            EXPECT_EQ (! slider.isEmpty(), p < count) << "position " << p;
            if (slider.isEmpty())
                continue;
            EXPECT_TRUE (origins.insert ({ slider.getX(), slider.getY() }).second) << "two controls on one spot: " << p;
            EXPECT_EQ (layout.labelBounds[(size_t) p].getBottom() + 2, slider.getY()); // label right above its control
            EXPECT_LE (slider.getRight(), 1050);
        }
        for (int k = 0; k < layout.sectionCount; ++k)
            EXPECT_STRNE (layout.sectionBoxes[(size_t) k].title, "ADDITIONAL CONTROL");
    }
}

TEST (SectionLayout, ParametersTheRowsMissGetSectionsOfTheirOwn)
{
    // A placeholder with fewer parameters than the rows keeps the rows' boxes; one with more
    // than the rows place gets full-width sections for the rest.
    const auto fewer = buildSectionLayout (5, descriptorWith (2));
    EXPECT_EQ (fewer.sectionCount, 2);
    EXPECT_EQ (fewer.contentBottom, 536);

    const auto more = buildSectionLayout (5, descriptorWith (8));
    ASSERT_EQ (more.sectionCount, 4);
    EXPECT_STREQ (more.sectionBoxes[2].title, "ADDITIONAL CONTROL");
    EXPECT_EQ (more.sectionBoxes[2].bounds, rect (50, 552, 1000, 186));
    EXPECT_EQ (more.sliderBounds[7], rect (61, 822, 978, 108));
    EXPECT_EQ (more.contentBottom, 940);

    // Neither a negative count nor one beyond the descriptor's capacity is a problem.
    EXPECT_EQ (buildSectionLayout (0, descriptorWith (-4)).sectionCount, 0);
    EXPECT_EQ (buildSectionLayout (0, descriptorWith (-4)).contentBottom, 260);
    auto overfull = descriptorWith (32);
    overfull.parameterCount = 40;
    const auto capped = buildSectionLayout (0, overfull);
    EXPECT_EQ (capped.sectionCount, SectionLayout::maxSections);
    EXPECT_EQ (capped.sliderBounds[31], rect (61, 276 + 31 * 202 + 68, 978, 108)); // still placed
    EXPECT_EQ (sliderBoundsFor (5, descriptorWith (6), 32), juce::Rectangle<int>());
    EXPECT_EQ (sliderBoundsFor (5, descriptorWith (6), -1), juce::Rectangle<int>());
}

TEST (SectionLayout, DesignHeightLeavesAFooterOrAKeyboardStrip)
{
    const auto brakka = buildSectionLayout (5, descriptorWith (6));
    EXPECT_EQ (designHeightFor (5, brakka), 581);

    // Same layout, one an instrument: 80 units taller.
    const auto layout = buildSectionLayout (55, descriptorWith (15));
    EXPECT_EQ (designHeightFor (55, layout), 931);
    EXPECT_EQ (designHeightFor (54, layout) + 80, designHeightFor (55, layout));
    EXPECT_EQ (designHeightFor (63, layout), 851); // beyond the catalog: no strip
}

TEST (SectionLayout, TheTableCoversEveryCatalogRowExactly)
{
    // The section rows are the editor's own table; for every product with a catalog row they must
    // place each of the row's parameters once and nothing beyond them, without falling back on
    // the extra sections made for parameters the table misses.
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
    {
        if (! vendrelsuite::hasCatalogRow (id))
            continue;
        SCOPED_TRACE ("catalog ID " + std::to_string (id));
        const auto d = vendrelsuite::describe (id);
        const auto layout = buildSectionLayout (id, d);
        for (int p = 0; p < vendrelsuite::maxParameters; ++p)
            EXPECT_EQ (! layout.sliderBounds[(size_t) p].isEmpty(), p < d.parameterCount)
                << "position " << p << (p < d.parameterCount ? std::string (" (") + d.parameters[p].id + ")" : std::string());
        for (int k = 0; k < layout.sectionCount; ++k)
            EXPECT_STRNE (layout.sectionBoxes[(size_t) k].title, "ADDITIONAL CONTROL");
    }
}

#pragma once
// Where every control of a product sits: titled section boxes with a grid of controls, each a
// label above a knob or fader, all in the editor's design space (1100 units wide). A pure
// function of the catalog ID and the descriptor's parameter count, cheap enough to rebuild on
// every paint.

#include "../catalog/Catalog.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>

namespace vendrel
{

struct SectionBox
{
    juce::Rectangle<int> bounds;
    const char* title = "";
};

struct SectionLayout
{
    static constexpr int maxSections = 16;

    std::array<juce::Rectangle<int>, vendrelsuite::maxParameters> sliderBounds {};
    std::array<juce::Rectangle<int>, vendrelsuite::maxParameters> labelBounds {};
    std::array<SectionBox, maxSections> sectionBoxes {};
    int sectionCount = 0;
    int contentBottom = 260;
};

// One row of the section table: a titled box at (x + 50, y + sectionTop) whose grid holds the
// listed parameter positions in reading order.
struct SectionRow
{
    static constexpr int maxPositions = 12;

    constexpr SectionRow (int id, const char* t, int xOffset, int yOffset, int w, int cols,
                          std::initializer_list<int> list)
        : catalogId (id), title (t), x (xOffset), y (yOffset), width (w), columns (cols)
    {
        for (int p : list)
            if (count < maxPositions)
                positions[count++] = p;
    }

    int catalogId;
    const char* title;
    int x, y, width, columns;
    int positions[maxPositions] {};
    int count = 0;
};

// Appends one section and places its controls.
void addSection (SectionLayout& layout, const char* title, int x, int y, int width, int columns,
                 const int* positions, int count, int sectionTop) noexcept;

SectionLayout buildSectionLayout (int catalogId, const vendrelsuite::ProductDescriptor& descriptor) noexcept;

// The rectangles of parameter position i (zero outside 0..31), for placing children.
juce::Rectangle<int> sliderBoundsFor (int catalogId, const vendrelsuite::ProductDescriptor& descriptor, int i) noexcept;
juce::Rectangle<int> labelBoundsFor (int catalogId, const vendrelsuite::ProductDescriptor& descriptor, int i) noexcept;

// The height of the design space: the sections, then a footer strip, or for the instruments a
// taller strip that holds the on-screen keyboard.
int designHeightFor (int catalogId, const SectionLayout& layout) noexcept;

// Products with the spectrum view (the equalisers) start their sections lower: the view sits
// above them. Products with the keyboard strip (the instruments) reserve it below their sections.
inline bool hasSpectrumView (int catalogId) noexcept { return vendrelsuite::traitsOf (catalogId).hasSpectrumView(); }
inline bool hasKeyboardStrip (int catalogId) noexcept { return vendrelsuite::traitsOf (catalogId).keyboardStrip; }

} // namespace vendrel

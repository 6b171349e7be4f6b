#pragma once
// Helpers shared by the editor tests: descriptors of any size, snapshots and pixel comparisons.

#include "editor/Editor.h"
#include "editor/SectionLayout.h"

#include <gtest/gtest.h>

namespace vendrel::testing
{

// A descriptor with n generic parameters, for layouts that must not depend on how far the
// catalog has got.
inline vendrelsuite::ProductDescriptor descriptorWith (int n)
{
    vendrelsuite::ProductDescriptor d;
    d.name = "Test";
    d.description = "Test";
    d.parameterCount = n;
    d.accentColour = 0xff808080u;
    for (int i = 0; i < n && i < vendrelsuite::maxParameters; ++i)
        d.parameters[i] = { "p", "P", 0.0f, 1.0f, 0.5f, "" };
    return d;
}

inline juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Largest difference of the three colour components, 0 to 255.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

inline bool closerTo (juce::Colour pixel, juce::Colour wanted, juce::Colour other)
{
    return colourDistance (pixel, wanted) < colourDistance (pixel, other);
}

inline juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

} // namespace vendrel::testing

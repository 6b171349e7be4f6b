#pragma once
// What the editor draws itself, in design units (1100 wide): the brushed-metal texture, the
// section boxes, the meter panel with the product's illustration, the reduction meter or the
// output waveform, and the input and output meters.

#include "../catalog/Catalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vendrel
{

// Text on the panels is dark on a bright accent and ivory on a dark one.
bool isBrightAccent (juce::Colour accent) noexcept;
juce::Colour accentTextColour (juce::Colour accent) noexcept;

// The brushed-metal texture, drawn from a seeded random sequence so a product always gets the
// same one: gradient, brushing, specks, scratches and two edge lines.
juce::Image renderBackground (int width, int height, juce::Colour base, juce::int64 seed);

// A linear peak as dBFS for display: silence and anything at or below -90 read -90.
float peakToDbfs (float peak) noexcept;

// "-12.5 dBFS", or "--" when the value is not finite.
juce::String meterReadout (float dbfs);

// The rack around the panels: side strips (wood for the instruments and the rotary speaker),
// the engraved frame and the four corner screws.
void paintChassis (juce::Graphics& g, int catalogId, int designHeight);

// The panels come in two parts. The part that never changes: section boxes and titles, the meter
// panel and its illustration; the editor keeps it in an image and paints only the readouts on top.
void paintStaticPanels (juce::Graphics& g, int catalogId, const vendrelsuite::ProductDescriptor& descriptor,
                        int designHeight);

// The live part: the equalisers' readout line, or the reduction meter or waveform and the input
// and output meters. Drawn over the static panels: nothing of the static layer lies on top of
// the areas they use, so the result is the same as painting everything in one pass.
void paintReadouts (juce::Graphics& g, int catalogId, const vendrelsuite::ProductDescriptor& descriptor,
                    int designHeight, float inputDbfs, float outputDbfs, float reduction,
                    const std::array<float, 256>& waveform);

void paintIllustration (juce::Graphics& g, int catalogId);

} // namespace vendrel

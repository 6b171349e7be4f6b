/*
 * Paints the editor's fixed artwork and live readouts in design units. The fixed artwork is a
 * seeded background texture, chassis side strips with screws, titled section boxes and a meter
 * panel. The panel's left part holds a per-product illustration; its right part holds a reduction
 * meter or a waveform, plus input and output meters. paintStaticPanels and paintReadouts reduce
 * the clip in the same way through clipToPanels, so the static layer and the per-frame readouts
 * cover the same area. Products with a spectrum view skip the meter panel and get one line of
 * level text instead. Products are chosen by catalog id through several tables, each with a
 * fallback for ids that have no row.
 */
#include "Panels.h"
#include "SectionLayout.h"
#include "SpectrumView.h"

#include <cmath>

namespace vendrel
{
namespace
{

const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
const juce::Colour outlineColour (0xffb2c1b8);   // the illustrations' strokes
const juce::Colour metalColour (0xff9fada7);     // reels, rotor

void fitted (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h, float fontHeight, int lines = 1)
{
    g.setFont (juce::Font (fontHeight)); // plain: a bare height would keep the previous style
    g.drawFittedText (text, x, y, w, h, juce::Justification::centred, lines);
}

void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness = 1.0f)
{
    g.drawLine (x1, y1, x2, y2, thickness);
}

// A polyline of separate strokes through the given points.
void lines (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness)
{
    // previous points into the initializer list's own storage, which lives for the whole call.
    // Each segment therefore joins the last point to the current one, and a single point draws
    // nothing.
    const juce::Point<float>* previous = nullptr;
    for (const auto& p : points)
    {
        if (previous != nullptr)
            g.drawLine (juce::Line<float> (*previous, p), thickness);
        previous = &p;
    }
}

void circle (juce::Graphics& g, float cx, float cy, float radius, float thickness)
{
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, thickness);
}

// A tape reel or rotor of outer radius R: rim, inner ring at 0.72 R, hub and three spokes.
void reel (juce::Graphics& g, float cx, float cy, float radius)
{
    // The rim is at R and the inner ring at 0.72 R. The hub is a fixed 12-unit disc whatever R is.
    circle (g, cx, cy, radius, 2.0f);
    circle (g, cx, cy, 0.72f * radius, 1.0f);
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    for (int k = 0; k < 3; ++k)
    {
        // Spokes sit at 0, 120 and 240 degrees, with 0 pointing right. Each runs from 10 units out
        // to 0.85 R, between the hub and the rim.
        const float angle = (float) k * juce::MathConstants<float>::twoPi / 3.0f;
        const float c = std::cos (angle), s = std::sin (angle);
        line (g, cx + 10.0f * c, cy + 10.0f * s, cx + 0.85f * radius * c, cy + 0.85f * radius * s, 6.0f);
    }
}

// The dynamics processors' detector chains: what the middle blocks are called and whether a
// loop is drawn under them.
enum class ChainLoop { none, feedback, parallel };

struct DetectorLabels
{
    int catalogId;
    const char* detector;
    const char* gain;
    ChainLoop loop;
};

// Ids 3 and 4 use the detector drawing but have no row here, so they get DETECTOR and GAIN with no
// loop.
constexpr DetectorLabels detectorLabels[] = {
    { 2,  "DETECTOR",    "GAIN",        ChainLoop::feedback },
    { 5,  "DETECTOR",    "GAIN",        ChainLoop::parallel },
    { 6,  "FAST / SLOW", "TRANSIENT",   ChainLoop::none },
    { 7,  "HYSTERESIS",  "GATE",        ChainLoop::none },
    { 8,  "SIBILANCE",   "BAND GAIN",   ChainLoop::none },
    { 9,  "LOOKAHEAD",   "LIMIT",       ChainLoop::none },
    { 10, "3 BANDS",     "COMPRESSION", ChainLoop::none },
};

// Four labelled blocks of a detector chain, for the dynamics processors.
void detectorChain (juce::Graphics& g, int catalogId)
{
    // Starts from the generic labels and lets a matching row replace them. The scan does not stop
    // at a match, so a later row with the same id would win.
    DetectorLabels chain { catalogId, "DETECTOR", "GAIN", ChainLoop::none };
    for (const auto& row : detectorLabels)
        if (row.catalogId == catalogId)
            chain = row;
    const char* labels[4] = { "INPUT", chain.detector, chain.gain, "RETURN" };

    for (int b = 0; b < 4; ++b)
    {
        // Blocks sit at x 67, 177, 287 and 397, each 102 wide. The 8-unit gaps are bridged by
        // connectors at y 191, the blocks' middle height.
        const int x = 67 + 110 * b;
        g.drawRect (juce::Rectangle<float> ((float) x, 174.0f, 102.0f, 35.0f), 1.0f);
        fitted (g, labels[b], x, 174, 102, 35, 10.0f);
        if (b < 3)
            line (g, (float) x + 102.0f, 191.0f, (float) x + 110.0f, 191.0f);
    }

    // Both loops run at depth 226. Feedback goes from x 330 in the third block back to x 225 in
    // the second. Parallel goes from x 115 in the first block to x 448 in the fourth.
    if (chain.loop == ChainLoop::feedback) // the gain stage feeds the detector
        lines (g, { { 330, 211 }, { 330, 226 }, { 225, 226 }, { 225, 211 } }, 1.0f);
    if (chain.loop == ChainLoop::parallel) // the input bypasses the chain into the return
        lines (g, { { 115, 211 }, { 115, 226 }, { 448, 226 }, { 448, 211 } }, 1.0f);
}

struct ChainLabels
{
    int catalogId;
    const char* first;
    const char* second;
    const char* third;
};

// Block texts for products drawn with the three-block chain. Ids missing here show INPUT, SHAPING
// and RETURN.
constexpr ChainLabels chainLabels[] = {
    { 19, "DRIVE", "4-POLE LADDER", "ENVELOPE FOLLOW" },
    { 20, "VOWEL MORPH", "3 RESONATORS", "MOTION" },
    { 24, "DRIVE", "ASYMMETRY", "TONE" },
    { 25, "LOW EMPHASIS", "SATURATION", "DAMPING" },
    { 26, "PRE-EMPHASIS", "DRIVE", "OUTPUT" },
    { 27, "DRIVE", "DIODE SHAPING", "TONE" },
    { 28, "BIAS", "CASCADED FUZZ", "TONE" },
    { 29, "OFFSET", "FOLD / SYMMETRY", "OUTPUT" },
    { 30, "SAMPLE CLOCK", "QUANTIZATION", "FILTER" },
    { 37, "CLOCK", "BUCKET DELAY", "FEEDBACK" },
    { 38, "LEFT TIME", "CROSSFEED", "RIGHT TIME" },
    { 39, "4 TAP POSITIONS", "GAIN / PAN", "FEEDBACK" },
    { 41, "MODULATION", "6 DELAY VOICES", "STEREO SUM" },
    { 42, "OFFSET", "ZERO CROSSING", "WET POLARITY" },
    { 43, "SWEEP", "ALL-PASS STAGES", "REGENERATION" },
    { 45, "RATE / SHAPE", "AMPLITUDE", "STEREO PHASE" },
    { 46, "MID / SIDE", "BASS FOLD", "BALANCE" },
    { 47, "MICRO PITCH", "GRAIN WINDOW", "VOICE IMAGE" },
    { 48, "HILBERT PAIR", "SIDEBAND / RING", "STEREO OFFSET" },
    { 49, "FRONT", "CLARITY", "WEIGHT" },
    { 50, "KEY / SCALE", "RETUNE", "AMOUNT" },
    { 51, "KEY / SCALE", "DUAL HARMONY", "SPREAD" },
    { 55, "DUAL OSCILLATOR", "LADDER FILTER", "AMPLITUDE" },
    { 56, "OSCILLATOR / SUB", "FILTER / DRIVE", "LEGATO" },
    { 57, "4 FM OPERATORS", "CHAIN / PAIRS", "AMPLITUDE" },
    { 58, "SPECTRAL TABLE", "SCAN / WARP", "FILTER" },
    { 59, "STRUCK TINES", "PICKUP", "TREMOLO" },
    { 60, "9 TONEWHEELS", "PERCUSSION", "ROTARY" },
    { 62, "PITCH DROP", "DRIVE / CLICK", "AMPLITUDE" },
};

// Three rounded blocks of a signal chain: the default drawing of every product without one of
// its own.
void signalChain (juce::Graphics& g, int catalogId)
{
    ChainLabels labels { catalogId, "INPUT", "SHAPING", "RETURN" };
    for (const auto& row : chainLabels)
        if (row.catalogId == catalogId)
            labels = row;

    const char* texts[3] = { labels.first, labels.second, labels.third };
    for (int b = 0; b < 3; ++b)
    {
        // Blocks sit at x 72, 217 and 362, each 130 wide, joined by 15-unit connectors at y 190.
        const int x = 72 + 145 * b;
        g.drawRoundedRectangle ((float) x, 166.0f, 130.0f, 48.0f, 3.0f, 1.0f);
        fitted (g, texts[b], x, 166, 130, 48, 11.0f);
        if (b < 2)
            line (g, (float) x + 130.0f, 190.0f, (float) x + 145.0f, 190.0f);
    }
}

// A room in perspective: outer rectangle, back wall at (b, a wide) and four depth lines of c.
void room (juce::Graphics& g, float b, float a, float c)
{
    // The back wall meets the depth lines only when b = 88 + c and b + a = 458 - c. Every caller's
    // numbers keep this; chamber 31, for example, gives 88 + 28 = 116 and 116 + 314 = 430 = 458 -
    // 28.
    g.drawRect (juce::Rectangle<float> (88.0f, 154.0f, 370.0f, 72.0f), 2.0f);
    g.drawRect (juce::Rectangle<float> (b, 167.0f, a, 44.0f), 1.0f);
    line (g, 88.0f, 154.0f, 88.0f + c, 167.0f);
    line (g, 458.0f, 154.0f, 458.0f - c, 167.0f);
    line (g, 88.0f, 226.0f, 88.0f + c, 211.0f);
    line (g, 458.0f, 226.0f, 458.0f - c, 211.0f);
}

void mechanicalFrame (juce::Graphics& g)
{
    g.drawRoundedRectangle (90.0f, 153.0f, 370.0f, 75.0f, 5.0f, 2.0f);
}

void grille (juce::Graphics& g)
{
    g.drawRoundedRectangle (85.0f, 150.0f, 380.0f, 80.0f, 5.0f, 2.0f);
    // 41 slats run from x 93 to 453, 9 apart, inside the frame from 85 to 465.
    for (int k = 0; k <= 40; ++k)
        g.drawVerticalLine (93 + 9 * k, 155.0f, 225.0f);
}

void speaker (juce::Graphics& g, float cx)
{
    circle (g, cx, 190.0f, 30.0f, 3.0f);
    circle (g, cx, 190.0f, 11.0f, 2.0f);
}

// One meter: caption with the value, track and bar; the bar turns red at 0 dBFS and above.
void levelMeter (juce::Graphics& g, const char* name, float dbfs, int textY, int barY)
{
    g.setColour (juce::Colour (0xffdce9df));
    fitted (g, juce::String (name) + "  " + meterReadout (dbfs), 820, textY, 210, 20, 12.0f);

    // A non-finite level draws as -90, an empty bar, while the caption prints -- through
    // meterReadout.
    const float value = std::isfinite (dbfs) ? dbfs : -90.0f;
    g.setColour (juce::Colour (0xff35433e));
    g.fillRect (820, barY, 210, 8);
    // The bar covers -60 to 0 dBFS over 210 units. For example, -30 fills 105, anything at or
    // below -60 fills nothing, and 0 or above fills all 210, in red.
    const int w = std::max (0, (int) (juce::jlimit (0.0f, 1.0f, (value + 60.0f) / 60.0f) * 210.0f));
    g.setColour (juce::Colour (value >= 0.0f ? 0xfff18863u : 0xff9bcdb0u));
    g.fillRect (820, barY, w, 8);
}

void reductionMeter (juce::Graphics& g, float reduction)
{
    // Negative, zero and non-finite reductions all read 0.0 dB.
    const float r = (std::isfinite (reduction) && reduction > 0.0f) ? reduction : 0.0f;

    g.setColour (juce::Colour (0xffe3d2a8));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);
    g.setColour (juce::Colour (0xff29322f));
    fitted (g, "AGGREGATE REDUCTION", 545, 138, 240, 20, 11.0f);
    fitted (g, juce::String (r, 1) + " dB", 545, 160, 240, 34, 24.0f);

    g.setColour (juce::Colour (0xffada388));
    g.fillRect (550, 209, 230, 8);
    g.setColour (juce::Colour (0xff835335));
    // Full scale is 36 dB over 230 units, so 18 dB fills 115, under the 0, 18, 36 dB legend.
    g.fillRect (550, 209, (int) (juce::jlimit (0.0f, 1.0f, r / 36.0f) * 230.0f), 8);
    fitted (g, "0                 18                 36 dB", 545, 220, 240, 14, 9.0f);
}

// The last 256 decimated output samples, oldest first; values beyond +-1 are pinned to the
// panel edge and non-finite ones drawn on the centre line.
void waveformPanel (juce::Graphics& g, const std::array<float, 256>& waveform)
{
    g.setColour (juce::Colour (0xff0e1c20));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);
    g.setColour (juce::Colour (0xff34464a));
    g.drawHorizontalLine (185, 543.0f, 787.0f);

    juce::Path trace;
    for (int i = 0; i < 256; ++i)
    {
        const float v = waveform[(size_t) i];
        // 33.92 units per full scale about the centre line at y 185, positive upward. +1 lands at
        // 151.08 and -1 at 218.92, where out-of-range values are also pinned.
        const float y = ! std::isfinite (v) ? 185.0f
                      : v < -1.0f         ? 218.92f
                      : v > 1.0f          ? 151.08f
                                          : 185.0f - 33.92f * v;
        // The 256 points spread evenly over x 543 to 787, so i = 255 lands exactly at 787.
        const float x = 543.0f + (float) i * 244.0f / 255.0f;
        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }
    g.setColour (juce::Colour (0xffa9d9cd));
    g.strokePath (trace, juce::PathStrokeType (1.3f));
    fitted (g, "OUTPUT WAVEFORM", 543, 218, 244, 16, 10.0f);
}

} // namespace

bool isBrightAccent (juce::Colour accent) noexcept
{
    // This one threshold picks both the panel text colour and how the section fill is derived from
    // the accent.
    return accent.getPerceivedBrightness() > 0.6f;
}

juce::Colour accentTextColour (juce::Colour accent) noexcept
{
    // Dark text on bright accents, near-white text on dark ones.
    return juce::Colour (isBrightAccent (accent) ? 0xff1c2524u : 0xfffffff0u);
}

float peakToDbfs (float peak) noexcept
{
    // Zero, negative and NaN peaks fail this test and read -90. A peak of 1 gives 0 dBFS and 0.5
    // about -6.0. Peaks at or below about 3.16e-5 (10^-4.5) land at -90 or lower and are floored
    // there.
    if (peak > 0.0f)
    {
        const auto db = (float) (20.0 * std::log10 ((double) peak));
        if (db > -90.0f)
            return db;
    }
    return -90.0f;
}

juce::String meterReadout (float dbfs)
{
    // One decimal place, so -6.02 shows as -6.0 dBFS; a non-finite value shows as --.
    return std::isfinite (dbfs) ? juce::String (dbfs, 1) + " dBFS" : juce::String ("--");
}

juce::Image renderBackground (int width, int height, juce::Colour base, juce::int64 seed)
{
    // At least one pixel each way, so a zero or negative size still gives an image to paint into.
    juce::Image image (juce::Image::RGB, std::max (width, 1), std::max (height, 1), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::Random random (seed);
    const float w = (float) width, h = (float) height;

    // A diagonal gradient from a lightened top-left to a darkened bottom-right. Its two middle
    // stops keep most of the face near the base colour.
    juce::ColourGradient gradient (base.brighter (0.24f), 0.0f, 0.0f, base.darker (0.26f), w, h, false);
    gradient.addColour (0.4, base.brighter (0.07f));
    gradient.addColour (0.65, base);
    g.setGradientFill (gradient);
    g.fillAll();

    // Brushing is stronger on light metal, where it would otherwise vanish.
    const bool light = base.getPerceivedBrightness() > 0.48f;
    for (int y = 0; y < height; ++y)
    {
        // Rows alternate between dark and light hairlines of random strength, up to 0.035 on light
        // metal and 0.018 on dark.
        g.setColour ((y % 2 == 0 ? black : white).withAlpha (random.nextFloat() * (light ? 0.035f : 0.018f)));
        g.drawHorizontalLine (y, 0.0f, w);
    }

    // The random draws happen in exactly this order, so the texture is the same every time.
    if ((juce::int64) width * height > 4)
    {
        // About one speck per five pixels: an area of 1000 gets 200. On light metal the specks are
        // horizontal streaks 1 to 9 pixels long; on dark metal they are single pixels.
        const int specks = (width * height) / 5;
        for (int i = 0; i < specks; ++i)
        {
            const int x = random.nextInt (width);
            const int y = random.nextInt (height);
            g.setColour ((i % 2 == 0 ? black : white).withAlpha (random.nextFloat() * 0.035f));
            const int length = light ? random.nextInt (9) + 1 : 1;
            g.fillRect (x, y, length, 1);
        }
    }

    g.setColour (white.withAlpha (0.045f));
    for (int i = 0; i < 65; ++i)
    {
        // 65 faint scratches, each 4 to 28 units long, sloping 0.3 down over their length.
        const float x = (float) random.nextInt (width);
        const float y = (float) random.nextInt (height);
        g.drawLine (x, y, x + 4.0f + random.nextFloat() * 24.0f, y + 0.3f, 0.45f);
    }

    g.setColour (white.withAlpha (0.32f));
    // A highlight runs along the top edge and a heavier shadow along the bottom. Both stop 31
    // units short of each side.
    g.drawLine (31.0f, 2.0f, w - 31.0f, 2.0f, 1.0f);
    g.setColour (black.withAlpha (0.45f));
    g.drawLine (31.0f, h - 3.0f, w - 31.0f, h - 3.0f, 2.0f);
    return image;
}

void paintChassis (juce::Graphics& g, int catalogId, int designHeight)
{
    const float h = (float) designHeight;
    // The strips are 30 units wide, at x 0 and 1070 of the 1100-unit design width. This flat fill
    // stays for metal and is painted over for wood.
    const bool wood = vendrelsuite::traitsOf (catalogId).woodStrips;

    g.setColour (juce::Colour (wood ? 0xff59351fu : 0xff252c2cu));
    g.fillRect (0.0f, 0.0f, 30.0f, h);
    g.fillRect (1070.0f, 0.0f, 30.0f, h);

    if (wood)
    {
        for (const float s : { 0.0f, 1070.0f })
        {
            juce::ColourGradient shade (juce::Colour (0xff795132), s, 0.0f, juce::Colour (0xff24170f), s + 30.0f, 0.0f, false);
            shade.addColour (0.35, juce::Colour (0xff67432b));
            g.setGradientFill (shade);
            g.fillRect (s, 0.0f, 30.0f, h);

            // Grain: 35 gently wavering lines, every third one a faint highlight.
            for (int i = 0; i < 35; ++i)
            {
                juce::Path grain;
                for (int y = 0; y <= designHeight; y += 4)
                {
                    const float fy = (float) y;
                    // Line i starts 0.85 i into the strip, so the 35 lines cover 0 to about 29.8.
                    // Each wavers by at most 0.9 units, with a point every 4 units of height.
                    const float x = 0.85f * (float) i + s + 0.7f * std::sin (0.018f * fy + 0.6f * (float) i)
                                  + 0.2f * std::sin (0.06f * fy + (float) i);
                    if (y == 0)
                        grain.startNewSubPath (x, fy);
                    else
                        grain.lineTo (x, fy);
                }
                // i = 0, 3, ..., 33 are the 12 light lines; the rest are dark.
                g.setColour (i % 3 == 0 ? white.withAlpha (0.07f) : black.withAlpha (0.15f));
                g.strokePath (grain, juce::PathStrokeType (0.65f));
            }

            g.setColour (white.withAlpha (0.15f));
            // A light edge 2 units in and a dark edge 29 units in bound each wooden strip.
            g.drawVerticalLine ((int) s + 2, 0.0f, h);
            g.setColour (black.withAlpha (0.6f));
            g.drawVerticalLine ((int) s + 29, 0.0f, h);
        }
    }

    g.setColour (juce::Colour (0xfffffff0).withAlpha (0.12f));
    // A faint frame inset 35 from the sides and 10 from the top and bottom.
    g.drawRect (juce::Rectangle<float> (35.0f, 10.0f, 1030.0f, h - 20.0f), 2.0f);

    for (const auto centre : { juce::Point<float> (15.0f, 20.0f), juce::Point<float> (15.0f, h - 20.0f),
                               juce::Point<float> (1085.0f, 20.0f), juce::Point<float> (1085.0f, h - 20.0f) })
    {
        const float x = centre.x, y = centre.y;
        g.setColour (black.withAlpha (0.5f));
        // Each screw has a shadow disc centred one unit below the head, a domed head, a light rim
        // and a diagonal slot with a thin highlight beside it.
        g.fillEllipse (x - 8.0f, y - 7.0f, 16.0f, 16.0f);

        juce::ColourGradient head (juce::Colour (0xffd4d4cc), x - 5.0f, y - 6.0f, juce::Colour (0xff373b3a), x + 5.0f, y + 6.0f, false);
        head.addColour (0.45, juce::Colour (0xff92958d));
        head.addColour (0.6, juce::Colour (0xff555956));
        g.setGradientFill (head);
        g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);

        g.setColour (white.withAlpha (0.35f));
        g.drawEllipse (x - 5.5f, y - 5.5f, 11.0f, 11.0f, 0.6f);
        g.setColour (juce::Colour (0xff171c1c));
        g.drawLine (x - 3.0f, y + 2.0f, x + 3.0f, y - 2.0f, 2.0f);
        g.setColour (juce::Colour (0xffb9b9ad));
        g.drawLine (x - 2.5f, y + 3.0f, x + 3.5f, y - 1.0f, 0.6f);
    }
}

namespace
{

// Both halves of the panels draw inside the same clip: the instruments' keyboard strip stays
// outside it.
void clipToPanels (juce::Graphics& g, int catalogId, int designHeight)
{
    // The clip spans x 50 to 1050 and starts at y 120. It ends 25 units above the bottom, or 105
    // above when there is a keyboard strip; for a design height of 600 that is y 575 or 495.
    g.reduceClipRegion (50, 120, 1000, std::max (0, designHeight - (hasKeyboardStrip (catalogId) ? 225 : 145)));
}

juce::Colour panelTextColour (const vendrelsuite::ProductDescriptor& descriptor)
{
    return accentTextColour (juce::Colour (descriptor.accentColour));
}

} // namespace

void paintStaticPanels (juce::Graphics& g, int catalogId, const vendrelsuite::ProductDescriptor& descriptor,
                        int designHeight)
{
    // The saved state restores the clip when the function returns, so the reduced region does not
    // carry into later painting.
    juce::Graphics::ScopedSaveState saved (g);
    clipToPanels (g, catalogId, designHeight);

    const auto accent = juce::Colour (descriptor.accentColour);
    const auto text = panelTextColour (descriptor);
    // Bright accents are lifted 22 % toward white; dark ones are pulled 35 % toward a very dark
    // blue-green.
    const auto panel = isBrightAccent (accent) ? accent.interpolatedWith (white, 0.22f)
                                               : accent.interpolatedWith (juce::Colour (0xff111c20), 0.35f);

    const auto layout = buildSectionLayout (catalogId, descriptor);
    for (int k = 0; k < layout.sectionCount; ++k)
    {
        const auto& section = layout.sectionBoxes[(size_t) k];
        const auto box = section.bounds.toFloat();
        const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

        // Each box gets a shadow 3 units lower, the fill, an outline at a half-unit inset and a
        // 27-unit title band. The title may wrap onto two lines.
        g.setColour (black.withAlpha (0.2f));
        g.fillRoundedRectangle (x, y + 3.0f, w, h, 6.0f);
        g.setColour (panel);
        g.fillRoundedRectangle (x, y, w, h, 6.0f);
        g.setColour (text.withAlpha (0.32f));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 6.0f, 1.0f);
        g.setColour (text.withAlpha (0.12f));
        g.fillRect (x + 1.0f, y + 1.0f, w - 2.0f, 27.0f);
        g.setColour (text);
        fitted (g, section.title, (int) x + 7, (int) y + 3, (int) w - 14, 23, 11.0f, 2);

        // The multi-tap delay and the FM instrument mark their first four sections as a bank.
        if (k < descriptor.traits.bankSections)
        {
            g.setColour (text.withAlpha (0.22f));
            // The bank stripe is 3 units wide. It starts 32 below the box top, past the title
            // band, and ends 8 above the bottom.
            g.fillRect (x + 3.0f, y + 32.0f, 3.0f, h - 40.0f);
        }
    }

    // The equalisers' spectrum view covers (55, 120, 990, 240): no meter panel for them.
    if (descriptor.traits.hasSpectrumView())
        return;

    g.setColour (juce::Colour (0xff182326));
    // The meter panel spans y 120 to 252 across the full width. The illustration fills its left
    // part, and the meters drawn by paintReadouts start at x 535.
    g.fillRoundedRectangle (50.0f, 120.0f, 1000.0f, 132.0f, 7.0f);
    paintIllustration (g, catalogId);
}

void paintReadouts (juce::Graphics& g, int catalogId, const vendrelsuite::ProductDescriptor& descriptor,
                    int designHeight, float inputDbfs, float outputDbfs, float reduction,
                    const std::array<float, 256>& waveform)
{
    juce::Graphics::ScopedSaveState saved (g);
    clipToPanels (g, catalogId, designHeight);

    if (descriptor.traits.hasSpectrumView())
    {
        // Unlike the level meters, this line shows a non-finite level as -90.0 rather than --.
        const auto shown = [] (float v) { return std::isfinite (v) ? v : -90.0f; };
        g.setColour (panelTextColour (descriptor));
        // This text sits at y 370, just below the spectrum view, which ends at 360.
        fitted (g, "INPUT " + juce::String (shown (inputDbfs), 1) + " dBFS    /    OUTPUT "
                       + juce::String (shown (outputDbfs), 1) + " dBFS",
                55, 370, 650, 22, 11.0f);
        if (vendrelspectrum::showsLiveGains (catalogId))
        {
            const float r = (std::isfinite (reduction) && reduction > 0.0f) ? reduction : 0.0f;
            fitted (g, "AGGREGATE REDUCTION " + juce::String (r, 1) + " dB", 705, 370, 340, 22, 11.0f);
        }
        return;
    }

    // Every meter panel kind other than gain reduction gets the waveform.
    if (descriptor.traits.meterPanel == vendrelsuite::MeterPanel::gainReduction)
        reductionMeter (g, reduction);
    else
        waveformPanel (g, waveform);

    // Captions sit at y 139 and 192, with each bar 24 units below its caption.
    levelMeter (g, "IN", inputDbfs, 139, 163);
    levelMeter (g, "OUT", outputDbfs, 192, 216);
}

namespace
{

// The drawings of the meter panel. Products without a row of the illustration table get the
// three-block signal chain.
enum class Drawing
{
    detectorChain, tapeReels, cassette, chamber, hall, shimmer, plate, springs, horn, cabinet, drumPads
};

struct IllustrationRow
{
    int catalogId;
    Drawing drawing;
    const char* caption;
    // The drawing's measures: a reel's radius, a cabinet's number of speakers, or a room's back
    // wall left edge, back wall width and depth.
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

constexpr const char* detectorCaption = "DYNAMICS / DETECTOR ARCHITECTURE";
constexpr const char* reelsCaption = "TAPE / DECORATIVE REELS";
constexpr const char* cabinetCaption = "CABINET / DECORATIVE GRILLE";

// illustrationFor scans this table in order and takes the first match. Ids 31 and 34 share the
// room drawing with their own measures, and 52 to 54 differ only in speaker count.
constexpr IllustrationRow illustrations[] = {
    { 2,  Drawing::detectorChain, detectorCaption },
    { 3,  Drawing::detectorChain, detectorCaption },
    { 4,  Drawing::detectorChain, detectorCaption },
    { 5,  Drawing::detectorChain, detectorCaption },
    { 6,  Drawing::detectorChain, detectorCaption },
    { 7,  Drawing::detectorChain, detectorCaption },
    { 8,  Drawing::detectorChain, detectorCaption },
    { 9,  Drawing::detectorChain, detectorCaption },
    { 10, Drawing::detectorChain, detectorCaption },
    { 21, Drawing::tapeReels,     reelsCaption, 30.0f },
    { 22, Drawing::tapeReels,     reelsCaption, 36.0f },
    { 36, Drawing::tapeReels,     reelsCaption, 30.0f },
    { 23, Drawing::cassette,      "CASSETTE / DECORATIVE TRANSPORT" },
    { 31, Drawing::chamber,       "CHAMBER / SPACE ILLUSTRATION", 116.0f, 314.0f, 28.0f },
    { 34, Drawing::chamber,       "ROOM / SPACE ILLUSTRATION", 133.0f, 280.0f, 45.0f },
    { 35, Drawing::hall,          "HALL / SPACE ILLUSTRATION" },
    { 40, Drawing::shimmer,       "SHIMMER / SPACE ILLUSTRATION" },
    { 32, Drawing::plate,         "PLATE / MECHANICAL ILLUSTRATION" },
    { 33, Drawing::springs,       "SPRINGS / MECHANICAL ILLUSTRATION" },
    { 44, Drawing::horn,          "HORN / ROTOR ILLUSTRATION" },
    { 52, Drawing::cabinet,       cabinetCaption, 3.0f },
    { 53, Drawing::cabinet,       cabinetCaption, 2.0f },
    { 54, Drawing::cabinet,       cabinetCaption, 1.0f },
    { 61, Drawing::drumPads,      "GM VOICE MAP / DECORATIVE PADS" },
};

const IllustrationRow* illustrationFor (int catalogId) noexcept
{
    for (const auto& row : illustrations)
        if (row.catalogId == catalogId)
            return &row;
    return nullptr;
}

// Strokes use the colour the caller set, which paintIllustration sets to the outline colour. Cases
// that switch to the metal colour leave it set when they return.
void draw (juce::Graphics& g, const IllustrationRow& row, int catalogId)
{
    switch (row.drawing)
    {
        case Drawing::detectorChain:
            detectorChain (g, catalogId);
            break;

        case Drawing::tapeReels:
        {
            g.setColour (metalColour);
            reel (g, 155.0f, 185.0f, row.a);
            reel (g, 385.0f, 185.0f, row.a);
            g.setColour (outlineColour);
            juce::Path tape;
            // The tape path leaves both reels at y 215 and dips to a flat run at 225, under the
            // head block.
            tape.startNewSubPath (155.0f, 215.0f);
            tape.lineTo (240.0f, 225.0f);
            tape.lineTo (300.0f, 225.0f);
            tape.lineTo (385.0f, 215.0f);
            g.strokePath (tape, juce::PathStrokeType (2.0f));
            g.drawRect (juce::Rectangle<float> (247.0f, 210.0f, 46.0f, 20.0f), 1.0f);
            break;
        }

        case Drawing::cassette:
            g.drawRoundedRectangle (77.0f, 153.0f, 395.0f, 69.0f, 10.0f, 2.0f);
            // The shell is drawn in the outline colour; the reels and the tape window after them
            // use the metal colour.
            g.setColour (metalColour);
            reel (g, 170.0f, 188.0f, 25.0f);
            reel (g, 380.0f, 188.0f, 25.0f);
            g.drawRect (juce::Rectangle<float> (218.0f, 177.0f, 112.0f, 22.0f), 1.0f);
            break;

        case Drawing::chamber:
            room (g, row.a, row.b, row.c);
            break;

        case Drawing::hall:
            room (g, 100.0f, 346.0f, 12.0f);
            // Six pillars, at x 120 to 420 and 60 apart, stand inside the back wall, which runs
            // from 100 to 446.
            for (int x = 120; x <= 420; x += 60)
                g.drawVerticalLine (x, 175.0f, 204.0f);
            break;

        case Drawing::shimmer:
            room (g, 116.0f, 314.0f, 28.0f);
            // Four parallel strokes, 55 apart, each rising 28 units to the right.
            for (float k : { 0.0f, 55.0f, 110.0f, 165.0f })
                line (g, 180.0f + k, 205.0f, 200.0f + k, 177.0f, 2.0f);
            break;

        case Drawing::plate:
            mechanicalFrame (g);
            g.drawRect (juce::Rectangle<float> (120.0f, 166.0f, 310.0f, 48.0f), 1.0f);
            // Four short struts join the frame's corners to the plate's corners.
            line (g, 105.0f, 162.0f, 120.0f, 166.0f, 2.0f);
            line (g, 105.0f, 218.0f, 120.0f, 214.0f, 2.0f);
            line (g, 445.0f, 162.0f, 430.0f, 166.0f, 2.0f);
            line (g, 445.0f, 218.0f, 430.0f, 214.0f, 2.0f);
            break;

        case Drawing::springs:
            mechanicalFrame (g);
            for (float y0 : { 169.0f, 190.0f, 211.0f })
            {
                juce::Path spring;
                spring.startNewSubPath (108.0f, y0);
                // Each spring zigzags in 60 steps of 5.5 units, from x 108 to 438, swinging 5
                // units either side of its line.
                for (int k = 1; k <= 60; ++k)
                    spring.lineTo (108.0f + 5.5f * (float) k, y0 + (k % 2 != 0 ? 5.0f : -5.0f));
                g.strokePath (spring, juce::PathStrokeType (1.2f));
            }
            break;

        case Drawing::horn:
            grille (g);
            // Two lines spreading from one point sketch the horn, and the rotor beside it reuses
            // the reel shape.
            line (g, 165.0f, 171.0f, 240.0f, 155.0f, 3.0f);
            line (g, 165.0f, 171.0f, 240.0f, 188.0f, 3.0f);
            g.setColour (metalColour);
            reel (g, 350.0f, 191.0f, 29.0f);
            break;

        case Drawing::cabinet:
            // n = 3 puts speaker centres at 170, 275 and 380; n = 2 puts them at 222.5 and 327.5.
            grille (g);
            // One to three speakers, spread evenly about the grille's centre at 275.
            for (int k = 0, n = (int) row.a; k < n; ++k)
                speaker (g, 275.0f + 105.0f * ((float) k - 0.5f * (float) (n - 1)));
            break;

        case Drawing::drumPads:
        {
            const char* pads[6] = { "KICK", "SNARE", "CLAP", "HAT", "TOM", "METAL" };
            for (int j = 0; j < 6; ++j)
            {
                // A 3 by 2 grid of 126 by 34 pads, with columns at x 78, 216 and 354 and rows at y
                // 151 and 191.
                const int x = 78 + 138 * (j % 3), y = 151 + 40 * (j / 3);
                g.setColour (juce::Colour (0xff344441));
                g.fillRoundedRectangle ((float) x, (float) y, 126.0f, 34.0f, 4.0f);
                g.setColour (juce::Colour (0xffd3d6c5));
                fitted (g, pads[j], x, y, 126, 34, 11.0f);
            }
            break;
        }
    }
}

} // namespace

void paintIllustration (juce::Graphics& g, int catalogId)
{
    g.setColour (outlineColour);
    // The fallback caption, used with signalChain; a table row replaces it.
    const char* caption = "SIGNAL ARCHITECTURE / ILLUSTRATION";

    if (const auto* row = illustrationFor (catalogId))
    {
        draw (g, *row, catalogId);
        caption = row->caption;
    }
    else
    {
        signalChain (g, catalogId);
    }

    g.setColour (juce::Colour (0xffa9b5ae));
    // The caption runs along the top of the meter panel, 7 units below its edge at 120.
    fitted (g, caption, 65, 127, 440, 20, 10.0f);
}

} // namespace vendrel

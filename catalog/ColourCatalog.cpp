/*
 * Holds the colour family's catalog: one parameter table per product, sixteen rows that tie IDs 21
 * to 30 and 49 to 54 to a name, description, accent colour, table and stated traits, and a
 * placeholder for every other ID. The tables end with the shared output and mix pair, which only
 * Wyncote's spells out by hand. The static_asserts hold each table's length to its count in
 * ColourParameters.h. describeColour and colourHasRow answer lookups from these rows through the
 * table helpers in Catalog.h.
 */
#include "Catalog.h"
#include "ColourParameters.h"

#include <iterator>

namespace vendrelsuite
{
namespace
{

// Every colour product ends with these two; the engine's output stage reads them there.
#define VENDREL_COLOUR_RETURN \
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" }, \
    { "mix",    "Mix",    0.0f,   1.0f,  1.0f, "" }

// An unknown ID still gets output and mix, with the same ranges as every product here, but at
// positions 0 and 1 rather than at the end of a longer table.
constexpr ParameterSpec placeholderParameters[] = { VENDREL_COLOUR_RETURN };

// Seven entries: five of its own, then output and mix at positions 5 and 6. The static_assert
// below checks only the length, so moving an entry within the table still builds but hands the
// engine a different value at that position.
constexpr ParameterSpec zephyneParameters[] = {
    { "drive", "Drive",   0.0f,   24.0f, 6.0f,  "dB" },
    { "speed", "Speed",   7.5f,   30.0f, 15.0f, "ips" },
    { "bias",  "Bias",    -1.0f,  1.0f,  0.0f,  "" },
    { "wow",   "Wow",     0.0f,   1.0f,  0.1f,  "" },
    { "tone",  "HF trim", -12.0f, 6.0f,  -1.0f, "dB" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec abernelParameters[] = {
    { "drive",    "Drive",     0.0f,  18.0f, 3.0f, "dB" },
    { "bump",     "Head bump", 0.0f,  8.0f,  2.0f, "dB" },
    { "air",      "High trim", -9.0f, 6.0f,  0.0f, "dB" },
    { "softness", "Softness",  0.5f,  2.0f,  1.0f, "" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec bellwynParameters[] = {
    { "drive",     "Drive",     0.0f,    24.0f,    4.0f,    "dB" },
    { "age",       "Age",       0.0f,    1.0f,     0.3f,    "" },
    { "noise",     "Noise",     0.0f,    1.0f,     0.05f,   "" },
    { "flutter",   "Flutter",   0.0f,    1.0f,     0.2f,    "" },
    { "bandwidth", "Bandwidth", 2000.0f, 16000.0f, 9000.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

// Asymmetry defaults to 0.12 rather than 0, so the product starts off-centre within its -0.6 to
// 0.6 range.
constexpr ParameterSpec corrovanParameters[] = {
    { "drive", "Drive",     0.0f,  30.0f, 6.0f,  "dB" },
    { "bias",  "Asymmetry", -0.6f, 0.6f,  0.12f, "" },
    { "tone",  "Tone",      -1.0f, 1.0f,  0.0f,  "" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec delvishParameters[] = {
    { "drive", "Drive",        0.0f,    30.0f,    6.0f,     "dB" },
    { "low",   "Low emphasis", 0.0f,    12.0f,    3.0f,     "dB" },
    { "damp",  "Damping",      1000.0f, 18000.0f, 12000.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

// Input is a gain of its own at position 0, apart from the output gain at position 3; both default
// to 0 dB.
constexpr ParameterSpec ellamorParameters[] = {
    { "input", "Input", -18.0f, 18.0f, 0.0f, "dB" },
    { "tone",  "Tone",  -6.0f,  6.0f,  0.0f, "dB" },
    { "drive", "Drive", 0.0f,   24.0f, 3.0f, "dB" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec fresselParameters[] = {
    { "drive",    "Drive",    0.0f,    36.0f,    9.0f,     "dB" },
    { "symmetry", "Symmetry", 0.1f,    1.0f,     0.6f,     "" },
    { "tone",     "Tone",     1000.0f, 18000.0f, 10000.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec gantrelParameters[] = {
    { "fuzz", "Fuzz", 0.0f,   36.0f,    12.0f,   "dB" },
    { "bias", "Bias", -0.5f,  0.5f,     0.0f,    "" },
    { "tone", "Tone", 500.0f, 10000.0f, 4000.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

// Fold starts at 1, not 0, and symmetry defaults to 1, the top of its 0.2 to 1 range.
constexpr ParameterSpec harnowParameters[] = {
    { "fold",     "Fold",     1.0f,  12.0f, 2.0f, "" },
    { "symmetry", "Symmetry", 0.2f,  1.0f,  1.0f, "" },
    { "offset",   "Offset",   -0.5f, 0.5f,  0.0f, "" },
    VENDREL_COLOUR_RETURN,
};

// Sample rate tops out at 48000 Hz and defaults to 18000 Hz; bits spans 3 to 16 as a float, as
// every value in these tables is.
constexpr ParameterSpec illowayParameters[] = {
    { "bits",   "Bits",         3.0f,    16.0f,    12.0f,    "" },
    { "rate",   "Sample rate",  1000.0f, 48000.0f, 18000.0f, "Hz" },
    { "jitter", "Clock jitter", 0.0f,    0.8f,     0.1f,     "" },
    { "filter", "Filter",       500.0f,  18000.0f, 10000.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec taverlyParameters[] = {
    { "front",   "Front",          0.0f,   1.0f,   0.3f,   "" },
    { "clarity", "Clarity",        0.0f,   12.0f,  3.0f,   "dB" },
    { "weight",  "Weight",         0.0f,   9.0f,   2.0f,   "dB" },
    { "body",    "Body frequency", 100.0f, 400.0f, 180.0f, "Hz" },
    VENDREL_COLOUR_RETURN,
};

// Key and scale are floats picked by number. By their labels, key 0 is C and counts up to 11, and
// scale 0, 1 and 2 stand for chromatic, major and minor, with major as the default.
constexpr ParameterSpec yarrelParameters[] = {
    { "key",    "Key C=0",               0.0f, 11.0f,  0.0f,  "" },
    { "scale",  "Chromatic/Major/Minor", 0.0f, 2.0f,   1.0f,  "" },
    { "retune", "Retune",                1.0f, 400.0f, 40.0f, "ms" },
    { "amount", "Amount",                0.0f, 1.0f,   1.0f,  "" },
    VENDREL_COLOUR_RETURN,
};

// The harmony is a blend by nature: its "mix" defaults to half.
constexpr ParameterSpec wyncoteParameters[] = {
    { "key",       "Key C=0",               0.0f,   11.0f, 0.0f, "" },
    { "scale",     "Chromatic/Major/Minor", 0.0f,   2.0f,  1.0f, "" },
    { "interval1", "Voice 1",               -12.0f, 12.0f, 4.0f, "st" },
    { "interval2", "Voice 2",               -12.0f, 12.0f, 7.0f, "st" },
    { "spread",    "Spread",                0.0f,   1.0f,  0.7f, "" },
    { "output",    "Output",                -24.0f, 12.0f, 0.0f, "dB" },
    { "mix",       "Mix",                   0.0f,   1.0f,  0.5f, "" },
};

// Gain defaults to 16 dB out of 42, while bass, mid and treble sit at 0 dB in their ±12 dB ranges.
constexpr ParameterSpec valderaParameters[] = {
    { "gain",     "Gain",     0.0f,   42.0f, 16.0f, "dB" },
    { "bass",     "Bass",     -12.0f, 12.0f, 0.0f,  "dB" },
    { "mid",      "Mid",      -12.0f, 12.0f, 0.0f,  "dB" },
    { "treble",   "Treble",   -12.0f, 12.0f, 0.0f,  "dB" },
    { "presence", "Presence", 0.0f,   1.0f,  0.3f,  "" },
    VENDREL_COLOUR_RETURN,
};

// Low cut runs from 20 to 500 Hz and high cut from 1000 to 18000 Hz, so the two ranges never
// overlap.
constexpr ParameterSpec umbrinParameters[] = {
    { "lowcut",  "Low cut",  20.0f,   500.0f,   70.0f,   "Hz" },
    { "highcut", "High cut", 1000.0f, 18000.0f, 8000.0f, "Hz" },
    { "room",    "Room",     0.0f,    1.0f,     0.15f,   "" },
    VENDREL_COLOUR_RETURN,
};

constexpr ParameterSpec jessamorParameters[] = {
    { "drive", "Drive", 0.0f,   30.0f, 9.0f, "dB" },
    { "low",   "Low",   -12.0f, 12.0f, 2.0f, "dB" },
    { "mid",   "Mid",   -12.0f, 12.0f, 0.0f, "dB" },
    { "high",  "High",  -12.0f, 12.0f, 0.0f, "dB" },
    VENDREL_COLOUR_RETURN,
};

#undef VENDREL_COLOUR_RETURN

// The family's traits, by the LV2 class hosts list each product under: tapes and amplifier
// stages simulate hardware, the saturators and the bit crusher distort, the wavefolder shapes
// the wave, the vocal tone stage equalises and the vocal pitch tools shift pitch.
constexpr ProductTraits colour = effectTraits (Family::colour);
// Each copies colour and changes only lv2Kind, so the family stays colour and the VST3 category
// stays Fx.
constexpr ProductTraits simulator = colour.withLv2Kind ("lv2:SimulatorPlugin");
constexpr ProductTraits distortion = colour.withLv2Kind ("lv2:DistortionPlugin");
constexpr ProductTraits pitch = colour.withLv2Kind ("lv2:PitchPlugin");

// The family's traits for an ID without a row: every colour row states its own.
ProductTraits familyTraits (int) noexcept
{
    // The ID is ignored. Every row here calls withTraits, so describeFromTable falls back to this
    // only for the placeholder, and an unknown ID reports colour traits with the lv2:Plugin kind.
    return colour;
}

// Its -1 is never searched for, since the placeholder is not in rows; describeFromTable returns it
// on a miss. For example, describeColour (31) gives Unknown, UNSUPPORTED and parameterCount 2,
// with the same accent colour as Jessamor's row.
constexpr CatalogRow placeholder = makeRow (-1, "Unknown", "UNSUPPORTED", 0xff414748u, placeholderParameters);

// Rows land together with their models, so nothing offers controls that do nothing.
constexpr CatalogRow rows[] = {
    makeRow (21, "Zephyne", "MULTITRACK TAPE COLOUR", 0xff626c51u, zephyneParameters)
        .withTraits (simulator),
    makeRow (22, "Abernel", "MASTER TAPE PROCESSOR", 0xffadb2aeu, abernelParameters)
        .withTraits (simulator),
    makeRow (23, "Bellwyn", "CASSETTE / WOW / FLUTTER", 0xff383d42u, bellwynParameters)
        .withTraits (simulator),
    makeRow (24, "Corrovan", "ASYMMETRIC TUBE-STYLE COLOUR", 0xffbb9862u, corrovanParameters)
        .withTraits (distortion),
    makeRow (25, "Delvish", "FREQUENCY-DEPENDENT SATURATION", 0xff647889u, delvishParameters)
        .withTraits (distortion),
    makeRow (26, "Ellamor", "PRE-EMPHASIS CONSOLE COLOUR", 0xff8b8f8bu, ellamorParameters)
        .withTraits (distortion),
    makeRow (27, "Fressel", "DIODE-STYLE CLIPPER", 0xffa79752u, fresselParameters)
        .withTraits (distortion),
    makeRow (28, "Gantrel", "CASCADED GANTREL", 0xff3c4140u, gantrelParameters)
        .withTraits (distortion),
    makeRow (29, "Harnow", "SYMMETRIC WAVEFOLD ENGINE", 0xffa66b43u, harnowParameters)
        .withTraits (colour.withLv2Kind ("lv2:WaveshaperPlugin")),
    makeRow (30, "Illoway", "DIGITAL DEGRADATION", 0xffc0b7a1u, illowayParameters)
        .withTraits (distortion),
    makeRow (49, "Taverly", "PRESENCE / CLARITY / WEIGHT", 0xffbba579u, taverlyParameters)
        .withTraits (colour.withLv2Kind ("lv2:EQPlugin")),
    makeRow (50, "Yarrel", "MONOPHONIC PITCH CORRECTION", 0xff6b7885u, yarrelParameters)
        .withTraits (pitch),
    makeRow (51, "Wyncote", "KEY-AWARE DUAL HARMONY", 0xffc8bea5u, wyncoteParameters)
        .withTraits (pitch),
    makeRow (52, "Valdera", "THREE-STAGE GUITAR PREAMP", 0xff685241u, valderaParameters)
        .withTraits (simulator),
    makeRow (53, "Umbrin", "CABINET IR / EARLY REFLECTIONS", 0xff7b603du, umbrinParameters)
        .withTraits (simulator.withImpulseResponse()),
    makeRow (54, "Jessamor", "BASS PREAMP AND DRIVE", 0xff414748u, jessamorParameters)
        .withTraits (simulator),
};

// The engine reads these rows by the positions of ColourParameters.h.
static_assert (std::size (zephyneParameters) == colourparams::zephyne::count);
static_assert (std::size (abernelParameters) == colourparams::abernel::count);
static_assert (std::size (bellwynParameters) == colourparams::bellwyn::count);
static_assert (std::size (corrovanParameters) == colourparams::corrovan::count);
static_assert (std::size (delvishParameters) == colourparams::delvish::count);
static_assert (std::size (ellamorParameters) == colourparams::ellamor::count);
static_assert (std::size (fresselParameters) == colourparams::fressel::count);
static_assert (std::size (gantrelParameters) == colourparams::gantrel::count);
static_assert (std::size (harnowParameters) == colourparams::harnow::count);
static_assert (std::size (illowayParameters) == colourparams::illoway::count);
static_assert (std::size (taverlyParameters) == colourparams::taverly::count);
static_assert (std::size (yarrelParameters) == colourparams::yarrel::count);
// Wyncote spells its output and mix out by hand, so its count includes them just as the macro
// tables' counts do.
static_assert (std::size (wyncoteParameters) == colourparams::wyncote::count);
static_assert (std::size (valderaParameters) == colourparams::valdera::count);
static_assert (std::size (umbrinParameters) == colourparams::umbrin::count);
static_assert (std::size (jessamorParameters) == colourparams::jessamor::count);

} // namespace

// Scans the sixteen rows for the ID and copies the match, parameters included, into a fresh
// descriptor. For example, 29 finds Harnow with five parameters and lv2Kind lv2:WaveshaperPlugin,
// while 40 finds nothing and yields the placeholder. It answers any integer, even one that
// familyOf assigns to another family.
ProductDescriptor describeColour (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, familyTraits (catalogId));
}

// Negative IDs return false before the scan. Any other ID is true only when a row carries it, so
// 49 is true and 31 is false, whatever familyOf says.
bool colourHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

/*
 * Declares the catalog rows of the time family, IDs 31 to 48. Each row pairs a name, a one-line
 * description, an accent colour and a parameter table with traits derived from the family's base
 * traits. describeTime hands the table, a placeholder row and the base traits to
 * describeFromTable, and timeHasRow checks an ID against the same table. The position of each
 * entry in a parameter table is its index in TimeParameters.h, so the two must change together.
 * The first string of an entry is the ID the editor binds its slider to; the second is only shown.
 */
#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

// The placeholder's single parameter has the same ID, range and default as the mix entry of the
// real products.
constexpr ParameterSpec placeholderParameters[] = {
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// The family's traits. Reverbs and delays ring on after the input stops; the modulation effects
// do not. Hosts list each product under the LV2 class of what it does.
constexpr ProductTraits time = effectTraits (Family::time);
// Adds a tail of 30.0 to the base traits. Reverb and echo derive from this, while chorus and
// modulator start again from time and so carry no tail.
constexpr ProductTraits space = time.withTail (30.0);
// Each with call yields a new traits value, so time and space stay as they were and can seed the
// other kinds.
constexpr ProductTraits reverb = space.withLv2Kind ("lv2:ReverbPlugin");
constexpr ProductTraits echo = space.withLv2Kind ("lv2:DelayPlugin");
constexpr ProductTraits chorus = time.withLv2Kind ("lv2:ChorusPlugin");
constexpr ProductTraits modulator = time.withLv2Kind ("lv2:ModulatorPlugin");

// Row with ID -1 and the description "Unsupported ID", passed to describeFromTable beside the
// table; it is not in rows, so timeHasRow never finds it.
constexpr CatalogRow placeholder = makeRow (-1, "Time / Space", "Unsupported ID", 0xff9badafu, placeholderParameters);

// Going by the editor's use, an entry holds a parameter ID, a label, two range bounds, a default
// and a unit. Each default here lies inside its bounds, and an empty unit adds only a space after
// the shown value. Aurnel's positions run from size at 0 to mix at 6, as in timeparams::aurnel.
constexpr ParameterSpec aurnelParameters[] = {
    { "size",      "Size",      0.4f,   2.0f,     1.0f,    "" },
    { "decay",     "Decay",     0.15f,  12.0f,    2.5f,    "s" },
    { "predelay",  "Predelay",  0.0f,   200.0f,   15.0f,   "ms" },
    { "damping",   "Damping",   500.0f, 18000.0f, 6500.0f, "Hz" },
    { "diffusion", "Diffusion", 0.0f,   0.8f,     0.65f,   "" },
    { "width",     "Width",     0.0f,   2.0f,     1.0f,    "" },
    { "mix",       "Mix",       0.0f,   1.0f,     0.35f,   "" },
};

// Shares the decay, predelay, damping, width and mix ranges with Aurnel but in another order. Only
// the position, matched against timeparams::bristane, tells the model which is which.
constexpr ParameterSpec bristaneParameters[] = {
    { "decay",      "Decay",      0.15f,  12.0f,    2.5f,    "s" },
    { "diffusion",  "Diffusion",  0.0f,   0.8f,     0.7f,    "" },
    { "predelay",   "Predelay",   0.0f,   200.0f,   15.0f,   "ms" },
    { "damping",    "Damping",    500.0f, 18000.0f, 6500.0f, "Hz" },
    { "modulation", "Modulation", 0.0f,   1.0f,     0.2f,    "" },
    { "width",      "Width",      0.0f,   2.0f,     1.0f,    "" },
    { "mix",        "Mix",        0.0f,   1.0f,     0.35f,   "" },
};

// Tone tops out at 12000 Hz, below the 18000 Hz damping ceiling of the other reverbs, and drive
// starts at 1.0, not 0.
constexpr ParameterSpec colwythParameters[] = {
    { "tension",    "Tension",    0.0f,   1.0f,     0.5f,    "" },
    { "decay",      "Decay",      0.15f,  12.0f,    2.5f,    "s" },
    { "tone",       "Tone",       500.0f, 12000.0f, 4500.0f, "Hz" },
    { "dispersion", "Dispersion", 0.0f,   0.85f,    0.65f,   "" },
    { "drive",      "Drive",      1.0f,   5.0f,     1.0f,    "" },
    { "width",      "Width",      0.0f,   2.0f,     1.0f,    "" },
    { "mix",        "Mix",        0.0f,   1.0f,     0.35f,   "" },
};

// The ID "earlylate" is all lower case while the enum name is earlyLate; only position 1 links
// them. Renaming the ID changes what the editor's slider attaches to.
constexpr ParameterSpec darnochParameters[] = {
    { "size",      "Size",         0.3f,   2.0f,     1.0f,    "" },
    { "earlylate", "Early / Late", 0.0f,   1.0f,     0.5f,    "" },
    { "damping",   "Damping",      500.0f, 18000.0f, 6500.0f, "Hz" },
    { "decay",     "Decay",        0.15f,  12.0f,    2.5f,    "s" },
    { "predelay",  "Predelay",     0.0f,   200.0f,   15.0f,   "ms" },
    { "width",     "Width",        0.0f,   2.0f,     1.0f,    "" },
    { "mix",       "Mix",          0.0f,   1.0f,     0.35f,   "" },
};

// Size starts at 0.5 here, against 0.4 for Aurnel and 0.3 for Darnoch; modulation defaults to 0.4,
// twice Bristane's 0.2.
constexpr ParameterSpec elvestraParameters[] = {
    { "size",       "Size",       0.5f,   2.0f,     1.0f,    "" },
    { "decay",      "Decay",      0.15f,  12.0f,    2.5f,    "s" },
    { "modulation", "Modulation", 0.0f,   1.0f,     0.4f,    "" },
    { "width",      "Width",      0.0f,   2.0f,     1.0f,    "" },
    { "damping",    "Damping",    500.0f, 18000.0f, 6500.0f, "Hz" },
    { "predelay",   "Predelay",   0.0f,   200.0f,   15.0f,   "ms" },
    { "mix",        "Mix",        0.0f,   1.0f,     0.35f,   "" },
};

// Time runs 10 to 1800 ms with a default of 360. Feedback stops at 0.95, below 1.0, in each of the
// four echoes.
constexpr ParameterSpec gallomyParameters[] = {
    { "time",     "Time",     10.0f,  1800.0f,  360.0f,  "ms" },
    { "feedback", "Feedback", 0.0f,   0.95f,    0.4f,    "" },
    { "age",      "Age",      0.0f,   1.0f,     0.3f,    "" },
    { "tone",     "Tone",     500.0f, 16000.0f, 6500.0f, "Hz" },
    { "wow",      "Wow",      0.0f,   1.0f,     0.3f,    "" },
    { "width",    "Width",    0.0f,   2.0f,     1.0f,    "" },
    { "mix",      "Mix",      0.0f,   1.0f,     0.35f,   "" },
};

// Two IDs differ from their labels: colour shows as "Clock colour" and noise as "Clock noise". The
// label is display text only.
constexpr ParameterSpec hollenParameters[] = {
    { "time",     "Time",         10.0f,  1500.0f,  280.0f,  "ms" },
    { "feedback", "Feedback",     0.0f,   0.95f,    0.4f,    "" },
    { "colour",   "Clock colour", 0.0f,   1.0f,     0.5f,    "" },
    { "tone",     "Tone",         500.0f, 12000.0f, 4500.0f, "Hz" },
    { "noise",    "Clock noise",  0.0f,   0.01f,    0.0f,    "" },
    { "width",    "Width",        0.0f,   2.0f,     1.0f,    "" },
    { "mix",      "Mix",          0.0f,   1.0f,     0.35f,   "" },
};

// Separate left and right times, each 1 to 2000 ms; at their defaults of 300 and 450 the two sides
// differ.
constexpr ParameterSpec istrelParameters[] = {
    { "timeL",     "Time L",    1.0f,   2000.0f,  300.0f,  "ms" },
    { "timeR",     "Time R",    1.0f,   2000.0f,  450.0f,  "ms" },
    { "feedback",  "Feedback",  0.0f,   0.95f,    0.4f,    "" },
    { "crossfeed", "Crossfeed", 0.0f,   1.0f,     0.65f,   "" },
    { "damping",   "Damping",   500.0f, 18000.0f, 6500.0f, "Hz" },
    { "width",     "Width",     0.0f,   2.0f,     1.0f,    "" },
    { "mix",       "Mix",       0.0f,   1.0f,     0.35f,   "" },
};

// Four time, gain and pan triples in tap order, then feedback, damping and mix. Gains and pans
// both span -1 to 1, and the default pans alternate sides: -0.8, 0.8, -0.3, 0.3.
constexpr ParameterSpec jarroweParameters[] = {
    { "time1",    "Tap 1 time", 1.0f,   2000.0f,  150.0f,  "ms" },
    { "gain1",    "Tap 1 gain", -1.0f,  1.0f,     0.7f,    "" },
    { "pan1",     "Tap 1 pan",  -1.0f,  1.0f,     -0.8f,   "" },
    { "time2",    "Tap 2 time", 1.0f,   2000.0f,  300.0f,  "ms" },
    { "gain2",    "Tap 2 gain", -1.0f,  1.0f,     0.5f,    "" },
    { "pan2",     "Tap 2 pan",  -1.0f,  1.0f,     0.8f,    "" },
    { "time3",    "Tap 3 time", 1.0f,   2000.0f,  450.0f,  "ms" },
    { "gain3",    "Tap 3 gain", -1.0f,  1.0f,     0.35f,   "" },
    { "pan3",     "Tap 3 pan",  -1.0f,  1.0f,     -0.3f,   "" },
    { "time4",    "Tap 4 time", 1.0f,   2000.0f,  600.0f,  "ms" },
    { "gain4",    "Tap 4 gain", -1.0f,  1.0f,     0.25f,   "" },
    { "pan4",     "Tap 4 pan",  -1.0f,  1.0f,     0.3f,    "" },
    { "feedback", "Feedback",   0.0f,   0.95f,    0.4f,    "" },
    { "damping",  "Damping",    500.0f, 18000.0f, 6500.0f, "Hz" },
    { "mix",      "Mix",        0.0f,   1.0f,     0.35f,   "" },
};

// Shift is in semitones and defaults to its top value, 12.
constexpr ParameterSpec kellishParameters[] = {
    { "shift",    "Shift",            -12.0f, 12.0f,    12.0f,   "st" },
    { "decay",    "Decay",            0.15f,  12.0f,    2.5f,    "s" },
    { "feedback", "Shimmer feedback", 0.0f,   0.8f,     0.45f,   "" },
    { "damping",  "Damping",          500.0f, 18000.0f, 6500.0f, "Hz" },
    { "size",     "Size",             0.5f,   2.0f,     1.0f,    "" },
    { "width",    "Width",            0.0f,   2.0f,     1.0f,    "" },
    { "mix",      "Mix",              0.0f,   1.0f,     0.35f,   "" },
};

// Voices is a float from 1 to 6 that defaults to its maximum, 6, the count the row's description
// names.
constexpr ParameterSpec lorvaneParameters[] = {
    { "rate",   "Rate",   0.02f, 10.0f, 0.4f,  "Hz" },
    { "depth",  "Depth",  0.0f,  10.0f, 3.0f,  "ms" },
    { "voices", "Voices", 1.0f,  6.0f,  6.0f,  "" },
    { "width",  "Width",  0.0f,  2.0f,  1.0f,  "" },
    { "delay",  "Delay",  12.0f, 40.0f, 20.0f, "ms" },
    { "mix",    "Mix",    0.0f,  1.0f,  0.35f, "" },
};

// The ID "delay" is labelled "Offset" and spans -5 to 5 ms around zero. Feedback and wet polarity
// also take negative values.
constexpr ParameterSpec mistrelParameters[] = {
    { "delay",       "Offset",       -5.0f,  5.0f,  0.0f,  "ms" },
    { "depth",       "Depth",        0.0f,   5.0f,  3.0f,  "ms" },
    { "feedback",    "Feedback",     -0.9f,  0.9f,  0.3f,  "" },
    { "throughzero", "Through zero", 0.0f,   1.0f,  1.0f,  "" },
    { "rate",        "Rate",         0.02f,  10.0f, 0.4f,  "Hz" },
    { "polarity",    "Wet polarity", -1.0f,  1.0f,  1.0f,  "" },
    { "mix",         "Mix",          0.0f,   1.0f,  0.35f, "" },
};

// Stages spans 2 to 12, the range in the row's description, and defaults to 12. The ID spread is
// shown as "Stereo phase", in degrees.
constexpr ParameterSpec norrickParameters[] = {
    { "stages",   "Stages",       2.0f,   12.0f,   12.0f,  "" },
    { "rate",     "Rate",         0.02f,  10.0f,   0.4f,   "Hz" },
    { "depth",    "Depth",        0.0f,   1.0f,    0.7f,   "" },
    { "feedback", "Feedback",     -0.85f, 0.85f,   0.4f,   "" },
    { "centre",   "Centre",       100.0f, 3000.0f, 700.0f, "Hz" },
    { "spread",   "Stereo phase", 0.0f,   180.0f,  90.0f,  "deg" },
    { "mix",      "Mix",          0.0f,   1.0f,    0.35f,  "" },
};

// Fast is a 0 to 1 value that defaults to 0; acceleration is given in seconds.
constexpr ParameterSpec ostrevinParameters[] = {
    { "fast",         "Fast",         0.0f,   1.0f,    0.0f,   "" },
    { "acceleration", "Acceleration", 0.1f,   5.0f,    1.0f,   "s" },
    { "balance",      "Horn balance", 0.0f,   1.0f,    0.6f,   "" },
    { "mic",          "Mic distance", 0.0f,   1.0f,    0.6f,   "" },
    { "crossover",    "Crossover",    300.0f, 1800.0f, 800.0f, "Hz" },
    { "drive",        "Drive",        1.0f,   4.0f,    1.0f,   "" },
    { "mix",          "Mix",          0.0f,   1.0f,    0.35f,  "" },
};

// Shape, stereo phase and pan mode all default to 0.
constexpr ParameterSpec parlaneParameters[] = {
    { "rate",  "Rate",         0.02f, 10.0f,  0.4f,  "Hz" },
    { "shape", "Shape",        0.0f,  1.0f,   0.0f,  "" },
    { "depth", "Depth",        0.0f,  1.0f,   0.8f,  "" },
    { "phase", "Stereo phase", 0.0f,  180.0f, 0.0f,  "deg" },
    { "pan",   "Pan mode",     0.0f,  1.0f,   0.0f,  "" },
    { "mix",   "Mix",          0.0f,  1.0f,   0.35f, "" },
};

// Mix defaults to 1.0 here, unlike the 0.35 of the other products. The IDs frequency and rotation
// are shown as "Bass cutoff" and "Balance".
constexpr ParameterSpec quellinParameters[] = {
    { "width",     "Width",       0.0f,   2.0f,   1.0f,   "" },
    { "bassmono",  "Bass mono",   0.0f,   1.0f,   1.0f,   "" },
    { "frequency", "Bass cutoff", 40.0f,  500.0f, 150.0f, "Hz" },
    { "rotation",  "Balance",     -1.0f,  1.0f,   0.0f,   "" },
    { "output",    "Output",      -18.0f, 12.0f,  0.0f,   "dB" },
    { "mix",       "Mix",         0.0f,   1.0f,   1.0f,   "" },
};

// Detune runs 0 to 30 cents; the grain window runs 10 to 80 ms.
constexpr ParameterSpec restowParameters[] = {
    { "detune",  "Detune",        0.0f,  30.0f, 9.0f,  "cent" },
    { "delay",   "Delay",         1.0f,  80.0f, 18.0f, "ms" },
    { "spread",  "Spread",        0.0f,  1.0f,  1.0f,  "" },
    { "window",  "Grain window",  10.0f, 80.0f, 35.0f, "ms" },
    { "balance", "Voice balance", -1.0f, 1.0f,  0.0f,  "" },
    { "mix",     "Mix",           0.0f,  1.0f,  0.35f, "" },
};

// Shift, fine and stereo offset are in Hz and may be negative. Output spans -18 to 12 dB, as in
// Quellin.
constexpr ParameterSpec sallowenParameters[] = {
    { "shift",  "Shift",         -2000.0f, 2000.0f, 100.0f, "Hz" },
    { "fine",   "Fine",          -10.0f,   10.0f,   0.0f,   "Hz" },
    { "ring",   "Ring blend",    0.0f,     1.0f,    0.0f,   "" },
    { "stereo", "Stereo offset", -100.0f,  100.0f,  0.0f,   "Hz" },
    { "output", "Output",        -18.0f,   12.0f,   0.0f,   "dB" },
    { "mix",    "Mix",           0.0f,     1.0f,    0.35f,  "" },
};

// Each ID from 31 to 48 appears once, with no gaps. makeRow takes the ID, name, description,
// accent colour (JUCE's ARGB order, with ff alpha so it is opaque) and parameters, and withTraits
// attaches the kind's traits. Only Jarrowe gets bank sections, four, one per tap triple, and only
// Ostrevin gets wood strips. Mistrel, Norrick and Quellin take their LV2 kind straight from time,
// so they carry no tail.
constexpr CatalogRow rows[] = {
    makeRow (31, "Aurnel",   "Diffused eight-line chamber",             0xffbba06au, aurnelParameters)
        .withTraits (reverb),
    makeRow (32, "Bristane", "Cross-coupled all-pass plate",            0xffb6bbbeu, bristaneParameters)
        .withTraits (reverb),
    makeRow (33, "Colwyth",  "Three dispersive waveguides",             0xffb8ab8au, colwythParameters)
        .withTraits (reverb),
    makeRow (34, "Darnoch",  "Image taps and short scattering tank",    0xff727c7bu, darnochParameters)
        .withTraits (reverb),
    makeRow (35, "Elvestra", "Modulated comb bank and diffusion",       0xff4e695fu, elvestraParameters)
        .withTraits (reverb),
    makeRow (36, "Gallomy",  "Saturating tape echo",                    0xff73734du, gallomyParameters)
        .withTraits (echo),
    makeRow (37, "Hollen",   "Clocked bucket approximation",            0xffc6bda3u, hollenParameters)
        .withTraits (echo),
    makeRow (38, "Istrel",   "Free-time crossed stereo echo",           0xff445c77u, istrelParameters)
        .withTraits (echo),
    makeRow (39, "Jarrowe",  "Four independently placed taps",          0xff777d81u, jarroweParameters)
        .withTraits (echo.withBankSections (4)),
    makeRow (40, "Kellish",  "Pitch-fed scattering reverb",             0xff9eb8c9u, kellishParameters)
        .withTraits (reverb),
    makeRow (41, "Lorvane",  "Six fractional-delay voices",             0xffb7a77fu, lorvaneParameters)
        .withTraits (chorus),
    makeRow (42, "Mistrel",  "Latency-compensated through-zero flange", 0xff44494eu, mistrelParameters)
        .withTraits (time.withLv2Kind ("lv2:FlangerPlugin")),
    makeRow (43, "Norrick",  "Variable two-to-twelve-stage phaser",     0xff75637fu, norrickParameters)
        .withTraits (time.withLv2Kind ("lv2:PhaserPlugin")),
    makeRow (44, "Ostrevin", "Accelerating split-band rotor",           0xffa78d61u, ostrevinParameters)
        .withTraits (modulator.withWoodStrips()),
    makeRow (45, "Parlane",  "Harmonic-shaped tremolo and pan",         0xffb8aa8au, parlaneParameters)
        .withTraits (modulator),
    makeRow (46, "Quellin",  "Mid-side width and bass fold",            0xffa5afb4u, quellinParameters)
        .withTraits (time.withLv2Kind ("lv2:SpatialPlugin")),
    makeRow (47, "Restow",   "Opposed micro-pitch voices",              0xff515b65u, restowParameters)
        .withTraits (chorus),
    makeRow (48, "Sallowen", "Hilbert sideband and ring modulation",    0xff6d7977u, sallowenParameters)
        .withTraits (modulator),
};

} // namespace

// Passes the family's base traits along with the table and placeholder; what an unknown ID yields
// is decided in describeFromTable.
ProductDescriptor describeTime (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, time);
}

// Negative IDs, the placeholder's -1 among them, are refused before the table is searched.
bool timeHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

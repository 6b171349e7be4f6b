/*
 * Lists the dynamics, EQ and filter products as constant rows, each with an ID, a name, a
 * description, a colour and a parameter table, plus the traits that describe each kind of product.
 * Each parameter array is checked at compile time against its enum in DynamicsParameters.h. Each
 * row chains withTraits onto makeRow and takes its meter panel, LV2 class and fader positions from
 * a few shared trait values built on the family base. describeDynamics hands the whole table, the
 * placeholder row and the family base to describeFromTable, and dynamicsHasRow asks tableHasRow
 * whether an ID is listed.
 */
#include "Catalog.h"
#include "DynamicsParameters.h"

#include <iterator>

namespace vendrelsuite
{
namespace
{

// Seven parameters, from kelmar::input to kelmar::mix. Each entry gives an id, a display name, a
// low and a high bound, a default and a unit. The id "colour" has the display name "Iron", so
// model code reads it through kelmar::colour and not by its label. Output defaults to -6 dB,
// against an input default of +12 dB.
constexpr ParameterSpec kelmarParameters[] = {
    { "input",   "Input",   -12.0f, 36.0f,   12.0f,  "dB" },
    { "attack",  "Attack",  0.02f,  5.0f,    0.2f,   "ms" },
    { "release", "Release", 20.0f,  1200.0f, 100.0f, "ms" },
    { "ratio",   "Ratio",   2.0f,   20.0f,   4.0f,   ":1" },
    { "output",  "Output",  -30.0f, 18.0f,   -6.0f,  "dB" },
    { "colour",  "Iron",    0.0f,   1.0f,    0.25f,  "" },
    { "mix",     "Mix",     0.0f,   100.0f,  100.0f, "%" },
};

// The id "sc_hpf" is named scHpf in the enum, because the enum names are camelCase forms of the
// ids. Ratio here starts at 1:1, while Kelmar's starts at 2:1.
constexpr ParameterSpec drossinParameters[] = {
    { "threshold", "Threshold", -48.0f, 0.0f,    -18.0f, "dB" },
    { "ratio",     "Ratio",     1.0f,   10.0f,   4.0f,   ":1" },
    { "attack",    "Attack",    0.1f,   100.0f,  10.0f,  "ms" },
    { "release",   "Release",   30.0f,  1500.0f, 200.0f, "ms" },
    { "sc_hpf",    "SC HPF",    20.0f,  500.0f,  80.0f,  "Hz" },
    { "knee",      "Knee",      0.0f,   18.0f,   6.0f,   "dB" },
    { "makeup",    "Makeup",    -12.0f, 24.0f,   0.0f,   "dB" },
    { "mix",       "Mix",       0.0f,   100.0f,  100.0f, "%" },
};

// Balance is symmetric at ±6 dB around a 0 dB default. Warmth, like Kelmar's colour, is unitless
// from 0 to 1.
constexpr ParameterSpec vannetParameters[] = {
    { "drive",     "Drive",     0.0f,   24.0f,   6.0f,   "dB" },
    { "threshold", "Threshold", -36.0f, 0.0f,    -12.0f, "dB" },
    { "recovery",  "Recovery",  60.0f,  2000.0f, 400.0f, "ms" },
    { "balance",   "Balance",   -6.0f,  6.0f,    0.0f,   "dB" },
    { "attack",    "Attack",    1.0f,   100.0f,  20.0f,  "ms" },
    { "warmth",    "Warmth",    0.0f,   1.0f,    0.3f,   "" },
    { "output",    "Output",    -24.0f, 18.0f,   -3.0f,  "dB" },
    { "mix",       "Mix",       0.0f,   100.0f,  100.0f, "%" },
};

// Six parameters and no mix, so output is the last entry; most rows in this file end with mix
// instead. Tone spans 500 Hz to 18 kHz with an 8 kHz default.
constexpr ParameterSpec brakkaParameters[] = {
    { "crush",   "Crush",   0.0f,   100.0f,   60.0f,   "%" },
    { "attack",  "Attack",  0.1f,   50.0f,    3.0f,    "ms" },
    { "sustain", "Sustain", 30.0f,  1500.0f,  250.0f,  "ms" },
    { "blend",   "Blend",   0.0f,   100.0f,   50.0f,   "%" },
    { "tone",    "Tone",    500.0f, 18000.0f, 8000.0f, "Hz" },
    { "output",  "Output",  -24.0f, 12.0f,    0.0f,    "dB" },
};

// Attack and sustain are signed gains from -18 to +18 dB at positions 0 and 1. Those are the
// positions the row's withFaderRange (0, 1) names.
constexpr ParameterSpec tessolyParameters[] = {
    { "attack",      "Attack",      -18.0f, 18.0f,  3.0f,   "dB" },
    { "sustain",     "Sustain",     -18.0f, 18.0f,  0.0f,   "dB" },
    { "sensitivity", "Sensitivity", 0.0f,   100.0f, 50.0f,  "%" },
    { "length",      "Length",      20.0f,  500.0f, 100.0f, "ms" },
    { "output",      "Output",      -24.0f, 12.0f,  0.0f,   "dB" },
    { "mix",         "Mix",         0.0f,   100.0f, 100.0f, "%" },
};

// Threshold reaches down to -80 dB, the lowest bound in this file, and range goes up to 90 dB.
// Expansion is a ratio from 1:1 to 20:1 with an 8:1 default.
constexpr ParameterSpec orluneParameters[] = {
    { "threshold",  "Threshold",  -80.0f, 0.0f,    -40.0f, "dB" },
    { "range",      "Range",      0.0f,   90.0f,   60.0f,  "dB" },
    { "hold",       "Hold",       0.0f,   500.0f,  50.0f,  "ms" },
    { "release",    "Release",    5.0f,   1500.0f, 100.0f, "ms" },
    { "attack",     "Attack",     0.05f,  50.0f,   1.0f,   "ms" },
    { "hysteresis", "Hysteresis", 0.0f,   18.0f,   6.0f,   "dB" },
    { "expansion",  "Expansion",  1.0f,   20.0f,   8.0f,   ":1" },
    { "mix",        "Mix",        0.0f,   100.0f,  100.0f, "%" },
};

// Listen runs from 0 to 1 with a default of 0. Width is given as a Q from 0.4 to 4, and frequency
// is limited to 2 to 12 kHz.
constexpr ParameterSpec ferrowParameters[] = {
    { "frequency", "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz" },
    { "threshold", "Threshold", -60.0f,  0.0f,     -24.0f,  "dB" },
    { "range",     "Range",     0.0f,    24.0f,    9.0f,    "dB" },
    { "listen",    "Listen",    0.0f,    1.0f,     0.0f,    "" },
    { "width",     "Width",     0.4f,    4.0f,     1.0f,    "Q" },
    { "release",   "Release",   10.0f,   300.0f,   70.0f,   "ms" },
    { "mix",       "Mix",       0.0f,    100.0f,   100.0f,  "%" },
};

// Five parameters and no output. Ceiling (position 0) and input (position 3) are the two faders
// picked by withFaders ({ 0, 3 }); they are not adjacent, so a list is used there rather than a
// range.
constexpr ParameterSpec haskeldParameters[] = {
    { "ceiling",   "Ceiling",   -18.0f, 0.0f,    -1.0f,  "dB" },
    { "lookahead", "Lookahead", 0.1f,   10.0f,   5.0f,   "ms" },
    { "release",   "Release",   5.0f,   1000.0f, 100.0f, "ms" },
    { "input",     "Input",     -12.0f, 36.0f,   0.0f,   "dB" },
    { "mix",       "Mix",       0.0f,   100.0f,  100.0f, "%" },
};

// The three thresholds at positions 2, 3 and 4 share one range and one default, and they are the
// faders named by withFaderRange (2, 4). A single ratio and a single makeup follow them. The low
// crossover tops out at 1 kHz and the high one starts at 1.2 kHz, so their ranges never overlap.
constexpr ParameterSpec murrentParameters[] = {
    { "low_x",          "Low Crossover",  60.0f,   1000.0f,  180.0f,  "Hz" },
    { "high_x",         "High Crossover", 1200.0f, 12000.0f, 3500.0f, "Hz" },
    { "low_threshold",  "Low Threshold",  -48.0f,  0.0f,     -18.0f,  "dB" },
    { "mid_threshold",  "Mid Threshold",  -48.0f,  0.0f,     -18.0f,  "dB" },
    { "high_threshold", "High Threshold", -48.0f,  0.0f,     -18.0f,  "dB" },
    { "ratio",          "Ratio",          1.0f,    12.0f,    3.0f,    ":1" },
    { "makeup",         "Makeup",         -12.0f,  24.0f,    0.0f,    "dB" },
    { "mix",            "Mix",            0.0f,    100.0f,   100.0f,  "%" },
};

// Boost and cut are separate non-negative controls for each band, and both default to 0 dB. The
// row has no mix and ends with output.
constexpr ParameterSpec lintaraParameters[] = {
    { "low_boost",  "Low Boost",      0.0f,    18.0f,    0.0f,    "dB" },
    { "low_cut",    "Low Cut",        0.0f,    18.0f,    0.0f,    "dB" },
    { "low_freq",   "Low Frequency",  30.0f,   300.0f,   80.0f,   "Hz" },
    { "high_boost", "High Boost",     0.0f,    18.0f,    0.0f,    "dB" },
    { "high_cut",   "High Cut",       0.0f,    18.0f,    0.0f,    "dB" },
    { "high_freq",  "High Frequency", 2000.0f, 16000.0f, 8000.0f, "Hz" },
    { "bandwidth",  "Bandwidth",      0.3f,    3.0f,     0.7f,    "Q" },
    { "output",     "Output",         -18.0f,  12.0f,    0.0f,    "dB" },
};

// hpf defaults to its own minimum of 20 Hz. mid_freq, mid_gain and mid_q become midFreq, midGain
// and midQ in the enum.
constexpr ParameterSpec quobenParameters[] = {
    { "hpf",      "HPF",           20.0f,  400.0f,  20.0f,   "Hz" },
    { "low",      "Low",           -18.0f, 18.0f,   0.0f,    "dB" },
    { "mid_freq", "Mid Frequency", 150.0f, 8000.0f, 1000.0f, "Hz" },
    { "mid_gain", "Mid Gain",      -18.0f, 18.0f,   0.0f,    "dB" },
    { "mid_q",    "Mid Q",         0.3f,   5.0f,    0.8f,    "Q" },
    { "high",     "High",          -18.0f, 18.0f,   0.0f,    "dB" },
    { "output",   "Output",        -18.0f, 18.0f,   0.0f,    "dB" },
    { "mix",      "Mix",           0.0f,   100.0f,  100.0f,  "%" },
};

// Slope is unitless from 0.25 to 1 with a 0.7 default. Frequency runs from 2 kHz up to 20 kHz.
constexpr ParameterSpec sayleParameters[] = {
    { "frequency", "Frequency", 2000.0f, 20000.0f, 10000.0f, "Hz" },
    { "gain",      "Gain",      -18.0f,  18.0f,    0.0f,     "dB" },
    { "slope",     "Slope",     0.25f,   1.0f,     0.7f,     "" },
    { "output",    "Output",    -18.0f,  18.0f,    0.0f,     "dB" },
    { "mix",       "Mix",       0.0f,    100.0f,   100.0f,   "%" },
};

// Resonance is a Q from 0.5 to 3 with a 0.707 default. low_cut spans 15 to 150 Hz, and fundamental
// spans 30 to 350 Hz.
constexpr ParameterSpec gorrimParameters[] = {
    { "low_cut",     "Low Cut",     15.0f,  150.0f, 25.0f,  "Hz" },
    { "fundamental", "Fundamental", 30.0f,  350.0f, 80.0f,  "Hz" },
    { "boost",       "Boost",       -18.0f, 18.0f,  3.0f,   "dB" },
    { "resonance",   "Resonance",   0.5f,   3.0f,   0.707f, "Q" },
    { "output",      "Output",      -18.0f, 18.0f,  0.0f,   "dB" },
    { "mix",         "Mix",         0.0f,   100.0f, 100.0f, "%" },
};

// The ids gain1 to gain6 have band frequencies as their display names. Positions 0 to 5 are the
// faders from withFaderRange (0, 5). There is no output or mix: the row ends with a frequency
// scale factor from 0.5 to 1.5 and then a global Q.
constexpr ParameterSpec pellocParameters[] = {
    { "gain1",     "60 Hz",           -18.0f, 18.0f, 0.0f, "dB" },
    { "gain2",     "180 Hz",          -18.0f, 18.0f, 0.0f, "dB" },
    { "gain3",     "540 Hz",          -18.0f, 18.0f, 0.0f, "dB" },
    { "gain4",     "1.6 kHz",         -18.0f, 18.0f, 0.0f, "dB" },
    { "gain5",     "4.8 kHz",         -18.0f, 18.0f, 0.0f, "dB" },
    { "gain6",     "12 kHz",          -18.0f, 18.0f, 0.0f, "dB" },
    { "frequency", "Frequency Scale", 0.5f,   1.5f,  1.0f, "x" },
    { "q",         "Global Q",        0.25f,  10.0f, 1.0f, "Q" },
};

// Thirteen parameters. The twelve ±15 dB gains sit at positions 0 to 11 and master sits at 12, so
// the row's withFaderRange (0, 12) reaches up to master's position.
constexpr ParameterSpec zantryParameters[] = {
    { "gain1",  "31 Hz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain2",  "63 Hz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain3",  "125 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain4",  "250 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain5",  "500 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain6",  "1 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain7",  "2 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain8",  "3 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain9",  "4 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain10", "6 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain11", "8 kHz",  -15.0f, 15.0f, 0.0f, "dB" },
    { "gain12", "16 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "master", "Master", -24.0f, 12.0f, 0.0f, "dB" },
};

// The four range controls at positions 0 to 3 each default to -6 dB, and they are the faders from
// withFaderRange (0, 3). One frequency scale, one Q and one threshold serve all four.
constexpr ParameterSpec wessikParameters[] = {
    { "range1",    "Low Range",       -18.0f, 18.0f,  -6.0f,  "dB" },
    { "range2",    "Low Mid Range",   -18.0f, 18.0f,  -6.0f,  "dB" },
    { "range3",    "High Mid Range",  -18.0f, 18.0f,  -6.0f,  "dB" },
    { "range4",    "High Range",      -18.0f, 18.0f,  -6.0f,  "dB" },
    { "frequency", "Frequency Scale", 0.5f,   2.0f,   1.0f,   "x" },
    { "q",         "Q",               0.4f,   5.0f,   1.0f,   "Q" },
    { "threshold", "Threshold",       -60.0f, 0.0f,   -24.0f, "dB" },
    { "mix",       "Mix",             0.0f,   100.0f, 100.0f, "%" },
};

// Gains are split into mid and side, each with a low and a high control. Both pairs share the same
// low_freq and high_freq controls.
constexpr ParameterSpec ombrelParameters[] = {
    { "mid_low",   "Mid Low",        -18.0f,  18.0f,    0.0f,    "dB" },
    { "mid_high",  "Mid High",       -18.0f,  18.0f,    0.0f,    "dB" },
    { "side_low",  "Side Low",       -18.0f,  18.0f,    0.0f,    "dB" },
    { "side_high", "Side High",      -18.0f,  18.0f,    0.0f,    "dB" },
    { "low_freq",  "Low Frequency",  40.0f,   1000.0f,  180.0f,  "Hz" },
    { "high_freq", "High Frequency", 1500.0f, 16000.0f, 6000.0f, "Hz" },
    { "output",    "Output",         -18.0f,  18.0f,    0.0f,    "dB" },
    { "mix",       "Mix",            0.0f,    100.0f,   100.0f,  "%" },
};

// Tracking is given in octaves from -4 to +4 with a default of 0, and response is given in
// milliseconds. Resonance here is unitless from 0 to 1, while Jostra's resonance is a Q.
constexpr ParameterSpec fenvariParameters[] = {
    { "cutoff",    "Cutoff",            20.0f,  20000.0f, 3000.0f, "Hz" },
    { "resonance", "Resonance",         0.0f,   1.0f,     0.2f,    "" },
    { "drive",     "Drive",             0.0f,   30.0f,    6.0f,    "dB" },
    { "tracking",  "Envelope Tracking", -4.0f,  4.0f,     0.0f,    "oct" },
    { "response",  "Response",          1.0f,   500.0f,   50.0f,   "ms" },
    { "output",    "Output",            -24.0f, 12.0f,    0.0f,    "dB" },
    { "mix",       "Mix",               0.0f,   100.0f,   100.0f,  "%" },
};

// Vowel runs from 0 to 4 and morph from -1 to 1, both unitless. Shift is in semitones, ±12.
constexpr ParameterSpec jostraParameters[] = {
    { "vowel",     "Vowel",     0.0f,   4.0f,   0.0f,   "" },
    { "morph",     "Morph",     -1.0f,  1.0f,   0.0f,   "" },
    { "rate",      "Rate",      0.0f,   8.0f,   0.4f,   "Hz" },
    { "depth",     "Depth",     0.0f,   2.0f,   0.4f,   "" },
    { "resonance", "Resonance", 1.0f,   15.0f,  5.0f,   "Q" },
    { "shift",     "Shift",     -12.0f, 12.0f,  0.0f,   "st" },
    { "output",    "Output",    -18.0f, 18.0f,  0.0f,   "dB" },
    { "mix",       "Mix",       0.0f,   100.0f, 100.0f, "%" },
};

// Each row matches its enum of named positions (DynamicsParameters.h) in length.
static_assert (std::size (kelmarParameters) == kelmar::parameterCount);
static_assert (std::size (drossinParameters) == drossin::parameterCount);
static_assert (std::size (vannetParameters) == vannet::parameterCount);
static_assert (std::size (brakkaParameters) == brakka::parameterCount);
static_assert (std::size (tessolyParameters) == tessoly::parameterCount);
static_assert (std::size (orluneParameters) == orlune::parameterCount);
static_assert (std::size (ferrowParameters) == ferrow::parameterCount);
static_assert (std::size (haskeldParameters) == haskeld::parameterCount);
static_assert (std::size (murrentParameters) == murrent::parameterCount);
static_assert (std::size (lintaraParameters) == lintara::parameterCount);
static_assert (std::size (quobenParameters) == quoben::parameterCount);
static_assert (std::size (sayleParameters) == sayle::parameterCount);
static_assert (std::size (gorrimParameters) == gorrim::parameterCount);
static_assert (std::size (pellocParameters) == pelloc::parameterCount);
static_assert (std::size (zantryParameters) == zantry::parameterCount);
static_assert (std::size (wessikParameters) == wessik::parameterCount);
static_assert (std::size (ombrelParameters) == ombrel::parameterCount);
static_assert (std::size (fenvariParameters) == fenvari::parameterCount);
static_assert (std::size (jostraParameters) == jostra::parameterCount);

// The family's traits: effects with no tail. The detector-driven processors show their gain
// reduction, the equalisers the spectrum view; banks of gains are faders. Hosts list each product
// under the LV2 class of what it does.
constexpr ProductTraits dynamics = effectTraits (Family::dynamics);
// detector builds on the dynamics base and compressor builds on detector. Compressor rows
// therefore keep the gain-reduction meter and replace only the LV2 class. Each with call yields a
// new value, and the constexpr value it starts from stays as it was.
constexpr ProductTraits detector = dynamics.withMeterPanel (MeterPanel::gainReduction).withLv2Kind ("lv2:DynamicsPlugin");
constexpr ProductTraits compressor = detector.withLv2Kind ("lv2:CompressorPlugin");
constexpr ProductTraits equaliser = dynamics.withMeterPanel (MeterPanel::spectrum).withLv2Kind ("lv2:EQPlugin");
// filter sets no meter panel, so Fenvari and Jostra keep whatever panel the dynamics base carries.
constexpr ProductTraits filter = dynamics.withLv2Kind ("lv2:FilterPlugin");

// ID -1 matches none of the listed IDs (2 to 20), and this row has no parameter array. It goes to
// describeFromTable together with the table.
constexpr CatalogRow placeholder = makeRow (-1, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0xffb7bac0u);

// IDs run from 2 through 20 with none skipped. Rows refine the shared traits where they are used:
// Orlune and Haskeld replace detector's LV2 class, and Pelloc and Zantry replace equaliser's.
// Fader ranges are parameter positions; for example, Murrent's (2, 4) runs from lowThreshold to
// highThreshold.
constexpr CatalogRow rows[] = {
    makeRow (2,  "Kelmar",  "Fast feedback compressor",                  0xff404650u, kelmarParameters)
        .withTraits (compressor),
    makeRow (3,  "Drossin", "Linked bus compressor",                     0xffb7bac0u, drossinParameters)
        .withTraits (compressor),
    makeRow (4,  "Vannet",  "Program-dependent variable mu",             0xffc4aa78u, vannetParameters)
        .withTraits (compressor),
    makeRow (5,  "Brakka",  "Aligned parallel destruction",              0xffa73732u, brakkaParameters)
        .withTraits (compressor),
    makeRow (6,  "Tessoly", "Dual-envelope transient shaping",           0xffb7bac0u, tessolyParameters)
        .withTraits (detector.withFaderRange (0, 1)),
    makeRow (7,  "Orlune",  "Hysteretic gate and expander",              0xff414e45u, orluneParameters)
        .withTraits (detector.withLv2Kind ("lv2:GatePlugin")),
    makeRow (8,  "Ferrow",  "Split-band sibilance control",              0xffe7ddc8u, ferrowParameters)
        .withTraits (detector),
    makeRow (9,  "Haskeld", "Lookahead sample-peak limiter",             0xff30333au, haskeldParameters)
        .withTraits (detector.withLv2Kind ("lv2:LimiterPlugin").withFaders ({ 0, 3 })),
    makeRow (10, "Murrent", "Complementary three-band compression",      0xffb7bac0u, murrentParameters)
        .withTraits (compressor.withFaderRange (2, 4)),
    makeRow (11, "Lintara", "Interacting passive-style curves",          0xffb8794bu, lintaraParameters)
        .withTraits (equaliser),
    makeRow (12, "Quoben",  "Console channel equalizer",                 0xffb7bac0u, quobenParameters)
        .withTraits (equaliser),
    makeRow (13, "Sayle",   "Variable-turnover high shelf",              0xffdbcca0u, sayleParameters)
        .withTraits (equaliser),
    makeRow (14, "Gorrim",  "Resonant bass foundation",                  0xff485c72u, gorrimParameters)
        .withTraits (equaliser),
    makeRow (15, "Pelloc",  "Six independent gain bands",                0xffb7bac0u, pellocParameters)
        .withTraits (equaliser.withLv2Kind ("lv2:MultiEQPlugin").withFaderRange (0, 5)),
    makeRow (16, "Zantry",  "Twelve proportional-Q bands",               0xff34373du, zantryParameters)
        .withTraits (equaliser.withLv2Kind ("lv2:ParaEQPlugin").withFaderRange (0, 12)),
    makeRow (17, "Wessik",  "Four independently detected dynamic bells", 0xffb7bac0u, wessikParameters)
        .withTraits (equaliser.withFaderRange (0, 3)),
    makeRow (18, "Ombrel",  "Normalized mid/side shelves",               0xffb7bac0u, ombrelParameters)
        .withTraits (equaliser),
    makeRow (19, "Fenvari", "2x nonlinear four-pole ladder",             0xff4b443cu, fenvariParameters)
        .withTraits (filter),
    makeRow (20, "Jostra",  "Morphing parallel vowel resonators",        0xffd9c99du, jostraParameters)
        .withTraits (filter),
};

} // namespace

// Any int may be passed here. The lookup against IDs 2 to 20 in rows, and any use of placeholder,
// take place inside describeFromTable; the dynamics base goes along as its fourth argument.
ProductDescriptor describeDynamics (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, dynamics);
}

// Returns true only for IDs that tableHasRow finds in rows. Unlike instrumentHasRow, it does not
// test for negative IDs before the search.
bool dynamicsHasRow (int catalogId) noexcept { return tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

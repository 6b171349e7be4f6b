/*
 * Lists the instrument products, IDs 55 to 62, as constant rows with a name, a description, a
 * colour and a parameter table; their traits are chosen by ID rather than per row. familyTraits
 * starts from the shared instrument traits and adds a bank, faders or a drum category for three
 * IDs, and it removes the keyboard strip for IDs outside the instrument range. describeInstrument
 * passes the rows, the placeholder row and the result of familyTraits to describeFromTable.
 * instrumentHasRow rejects negative IDs before it asks tableHasRow.
 */
#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

// The base traits for every instrument ID. familyTraits derives each of its return values from
// this one, which stays unchanged because it is constexpr.
constexpr ProductTraits instrument = instrumentTraits();

// The family's traits for an ID. Rows state their own through withTraits; until the rows arrive,
// the FM instrument (57) marks its first four sections as a bank, the organ's drawbars (60: 5 to
// 13) and the drum machine's voice levels (61: 7 to 12) are faders (the drum machine is listed
// with the drum instruments), and IDs past the catalog's last (62) keep the instrument traits
// without the keyboard strip and, being no product, list under the plain LV2 class.
ProductTraits familyTraits (int catalogId) noexcept
{
    // For ID 60 the switch adds fader positions 5 to 13, which are draw16 to draw1 in Palowin's
    // row. For ID 61, positions 7 to 12 are Quarrin's kick to metal levels. These cases return
    // before the range test below, so nothing after them can override their additions.
    switch (catalogId)
    {
        case 57: return instrument.withBankSections (4);
        case 60: return instrument.withFaderRange (5, 13);
        case 61: return instrument.withFaderRange (7, 12).withVst3Category ("Instrument|Drum");
        default: break;
    }
    // ID 58 reaches this line and gets the bare base, as does any other ID from 55 up to
    // lastCatalogId that is not in the switch. An ID below 55, such as 10, falls through to the
    // last line in the same way as one past the end.
    if (catalogId >= 55 && catalogId <= lastCatalogId)
        return instrument;
    return instrument.withKeyboardStrip (false).withLv2Kind ("lv2:Plugin");
}

// ID -1 with no parameter array. Because -1 is negative, instrumentHasRow refuses it before any
// search.
constexpr CatalogRow placeholder = makeRow (-1, "Unknown Instrument", "Unsupported instrument", 0xff777777u);

// Fifteen parameters. Each instrument row opens with output from -48 to +6 dB at a -9 dB default,
// followed by attack and decay. Every row except Quarrin's then has sustain and release at
// positions 3 and 4. Detune is in cents, from 0 to 35, and vibrato depth is in semitones.
constexpr ParameterSpec korvithParameters[] = {
    { "output",    "Output",            -48.0f, 6.0f,     -9.0f,   "dB" },
    { "attack",    "Attack",            0.001f, 5.0f,     0.008f,  "s" },
    { "decay",     "Decay",             0.01f,  12.0f,    0.35f,   "s" },
    { "sustain",   "Sustain",           0.0f,   1.0f,     0.7f,    "" },
    { "release",   "Release",           0.005f, 8.0f,     0.3f,    "s" },
    { "shape",     "Saw / Pulse",       0.0f,   1.0f,     0.25f,   "" },
    { "detune",    "Oscillator Detune", 0.0f,   35.0f,    8.0f,    "cent" },
    { "pulse",     "Pulse Width",       0.1f,   0.9f,     0.5f,    "" },
    { "cutoff",    "Cutoff",            30.0f,  18000.0f, 4500.0f, "Hz" },
    { "resonance", "Resonance",         0.0f,   1.0f,     0.18f,   "" },
    { "filterenv", "Filter Envelope",   0.0f,   5.0f,     1.8f,    "oct" },
    { "tracking",  "Key Tracking",      0.0f,   1.0f,     0.5f,    "" },
    { "lforate",   "Vibrato Rate",      0.05f,  15.0f,    5.0f,    "Hz" },
    { "lfodepth",  "Vibrato Depth",     0.0f,   1.0f,     0.02f,   "st" },
    { "spread",    "Stereo Spread",     0.0f,   1.0f,     0.6f,    "" },
};

// Thirteen parameters. Glide goes up to 2 s, and drive is unitless from 0 to 6. Cutoff has the
// same 30 Hz to 18 kHz range as Korvith's, but a 1.8 kHz default instead of 4.5 kHz.
constexpr ParameterSpec lanquistParameters[] = {
    { "output",    "Output",          -48.0f, 6.0f,     -9.0f,   "dB" },
    { "attack",    "Attack",          0.001f, 5.0f,     0.008f,  "s" },
    { "decay",     "Decay",           0.01f,  12.0f,    0.35f,   "s" },
    { "sustain",   "Sustain",         0.0f,   1.0f,     0.7f,    "" },
    { "release",   "Release",         0.005f, 8.0f,     0.3f,    "s" },
    { "shape",     "Saw / Pulse",     0.0f,   1.0f,     0.7f,    "" },
    { "pulse",     "Pulse Width",     0.1f,   0.9f,     0.45f,   "" },
    { "sub",       "Sub Oscillator",  0.0f,   1.0f,     0.3f,    "" },
    { "cutoff",    "Cutoff",          30.0f,  18000.0f, 1800.0f, "Hz" },
    { "resonance", "Resonance",       0.0f,   1.0f,     0.3f,    "" },
    { "filterenv", "Filter Envelope", 0.0f,   6.0f,     2.5f,    "oct" },
    { "glide",     "Glide",           0.0f,   2.0f,     0.08f,   "s" },
    { "drive",     "Drive",           0.0f,   6.0f,     1.0f,    "" },
};

// Sixteen parameters. After the five envelope entries come four operator ratios and three indices
// in radians for operators 2 to 4. These are followed by feedback, the algorithm switch from 0 to
// 1, and a modulator decay and sustain. familyTraits gives ID 57 four bank sections.
constexpr ParameterSpec marrowenParameters[] = {
    { "output",     "Output",                 -48.0f, 6.0f,  -9.0f,  "dB" },
    { "attack",     "Attack",                 0.001f, 5.0f,  0.008f, "s" },
    { "decay",      "Decay",                  0.01f,  12.0f, 0.35f,  "s" },
    { "sustain",    "Sustain",                0.0f,   1.0f,  0.7f,   "" },
    { "release",    "Release",                0.005f, 8.0f,  0.3f,   "s" },
    { "ratio1",     "Operator 1 Ratio",       0.25f,  8.0f,  1.0f,   "" },
    { "ratio2",     "Operator 2 Ratio",       0.25f,  12.0f, 2.0f,   "" },
    { "ratio3",     "Operator 3 Ratio",       0.25f,  12.0f, 3.0f,   "" },
    { "ratio4",     "Operator 4 Ratio",       0.25f,  16.0f, 1.0f,   "" },
    { "index2",     "Operator 2 Index",       0.0f,   8.0f,  2.0f,   "rad" },
    { "index3",     "Operator 3 Index",       0.0f,   8.0f,  1.0f,   "rad" },
    { "index4",     "Operator 4 Index",       0.0f,   8.0f,  0.5f,   "rad" },
    { "feedback",   "Operator 4 Feedback",    0.0f,   2.0f,  0.2f,   "rad" },
    { "algorithm",  "Chain / Parallel Pairs", 0.0f,   1.0f,  0.0f,   "" },
    { "moddecay",   "Modulator Decay",        0.02f,  8.0f,  1.2f,   "s" },
    { "modsustain", "Modulator Sustain",      0.0f,   1.0f,  0.25f,  "" },
};

// Table family runs from 0 to 2 with a default of 0. Scan depth tops out at 0.5 rather than 1.
constexpr ParameterSpec nessaryParameters[] = {
    { "output",    "Output",            -48.0f, 6.0f,     -9.0f,   "dB" },
    { "attack",    "Attack",            0.001f, 5.0f,     0.008f,  "s" },
    { "decay",     "Decay",             0.01f,  12.0f,    0.35f,   "s" },
    { "sustain",   "Sustain",           0.0f,   1.0f,     0.7f,    "" },
    { "release",   "Release",           0.005f, 8.0f,     0.3f,    "s" },
    { "table",     "Table Family",      0.0f,   2.0f,     0.0f,    "" },
    { "position",  "Spectral Position", 0.0f,   1.0f,     0.3f,    "" },
    { "warp",      "Spectral Warp",     0.0f,   1.0f,     0.15f,   "" },
    { "cutoff",    "Cutoff",            30.0f,  18000.0f, 9000.0f, "Hz" },
    { "resonance", "Resonance",         0.0f,   1.0f,     0.1f,    "" },
    { "scanrate",  "Scan Rate",         0.01f,  12.0f,    0.3f,    "Hz" },
    { "scandepth", "Scan Depth",        0.0f,   0.5f,     0.15f,   "" },
};

// Sustain defaults to 0 and decay to 2.5 s. Inharmonicity has a narrow range, 0 to 0.04, with a
// 0.008 default.
constexpr ParameterSpec orrindelParameters[] = {
    { "output",     "Output",        -48.0f, 6.0f,  -9.0f,  "dB" },
    { "attack",     "Attack",        0.001f, 5.0f,  0.008f, "s" },
    { "decay",      "Decay",         0.01f,  12.0f, 2.5f,   "s" },
    { "sustain",    "Sustain",       0.0f,   1.0f,  0.0f,   "" },
    { "release",    "Release",       0.005f, 8.0f,  0.18f,  "s" },
    { "tone",       "Tone",          0.0f,   1.0f,  0.6f,   "" },
    { "tine",       "Tine",          0.0f,   1.0f,  0.45f,  "" },
    { "inharmonic", "Inharmonicity", 0.0f,   0.04f, 0.008f, "" },
    { "tremrate",   "Tremolo Rate",  0.1f,   12.0f, 4.0f,   "Hz" },
    { "tremdepth",  "Tremolo Depth", 0.0f,   1.0f,  0.25f,  "" },
    { "drive",      "Pickup Drive",  0.0f,   5.0f,  0.5f,   "" },
};

// Twenty parameters. The nine drawbars at positions 5 to 13 each run from 0 to 8 and default to 8,
// 5, 8, 5, 3, 2, 0, 0, 0; these are the positions familyTraits lists for ID 60. Sustain defaults
// to 1 and release to 25 ms.
constexpr ParameterSpec palowinParameters[] = {
    { "output",     "Output",              -48.0f, 6.0f,  -9.0f,  "dB" },
    { "attack",     "Attack",              0.001f, 5.0f,  0.003f, "s" },
    { "decay",      "Decay",               0.01f,  12.0f, 0.35f,  "s" },
    { "sustain",    "Sustain",             0.0f,   1.0f,  1.0f,   "" },
    { "release",    "Release",             0.005f, 8.0f,  0.025f, "s" },
    { "draw16",     "16 ft",               0.0f,   8.0f,  8.0f,   "" },
    { "draw513",    "5 1/3 ft",            0.0f,   8.0f,  5.0f,   "" },
    { "draw8",      "8 ft",                0.0f,   8.0f,  8.0f,   "" },
    { "draw4",      "4 ft",                0.0f,   8.0f,  5.0f,   "" },
    { "draw223",    "2 2/3 ft",            0.0f,   8.0f,  3.0f,   "" },
    { "draw2",      "2 ft",                0.0f,   8.0f,  2.0f,   "" },
    { "draw135",    "1 3/5 ft",            0.0f,   8.0f,  0.0f,   "" },
    { "draw113",    "1 1/3 ft",            0.0f,   8.0f,  0.0f,   "" },
    { "draw1",      "1 ft",                0.0f,   8.0f,  0.0f,   "" },
    { "percussion", "Percussion",          0.0f,   1.0f,  0.35f,  "" },
    { "percharm",   "Percussion Harmonic", 2.0f,   3.0f,  3.0f,   "" },
    { "percdecay",  "Percussion Decay",    0.03f,  2.0f,  0.3f,   "s" },
    { "leakage",    "Leakage",             0.0f,   0.1f,  0.01f,  "" },
    { "rotary",     "Rotary Rate",         0.0f,   8.0f,  0.8f,   "Hz" },
    { "depth",      "Rotary Depth",        0.0f,   1.0f,  0.35f,  "" },
};

// This is the only instrument row without sustain and release: body and tail sit at positions 3
// and 4 instead. The six voice levels, each from 0 to 2, fill positions 7 to 12, which is the
// fader range familyTraits gives ID 61.
constexpr ParameterSpec quarrinParameters[] = {
    { "output", "Output",              -48.0f, 6.0f,  -9.0f,  "dB" },
    { "attack", "Attack",              0.001f, 5.0f,  0.001f, "s" },
    { "decay",  "Decay",               0.01f,  12.0f, 0.6f,   "s" },
    { "body",   "Body",                0.0f,   1.0f,  0.7f,   "" },
    { "tail",   "Tail",                0.05f,  2.0f,  0.5f,   "" },
    { "pitch",  "Kit Pitch",           -12.0f, 12.0f, 0.0f,   "st" },
    { "tone",   "Tone",                0.0f,   1.0f,  0.6f,   "" },
    { "kick",   "Kick Level",          0.0f,   2.0f,  1.0f,   "" },
    { "snare",  "Snare Level",         0.0f,   2.0f,  1.0f,   "" },
    { "hat",    "Hat Level",           0.0f,   2.0f,  0.6f,   "" },
    { "clap",   "Clap Level",          0.0f,   2.0f,  0.8f,   "" },
    { "tom",    "Tom Level",           0.0f,   2.0f,  0.8f,   "" },
    { "metal",  "Cymbal / Bell Level", 0.0f,   2.0f,  0.5f,   "" },
};

// Pitch drop spans 0 to 36 semitones with a 12 st default, and it has its own decay from 5 ms to
// 0.5 s. Tune covers ±24 semitones.
constexpr ParameterSpec rostelleParameters[] = {
    { "output",    "Output",      -48.0f, 6.0f,  -9.0f,  "dB" },
    { "attack",    "Attack",      0.001f, 5.0f,  0.008f, "s" },
    { "decay",     "Decay",       0.01f,  12.0f, 2.0f,   "s" },
    { "sustain",   "Sustain",     0.0f,   1.0f,  0.0f,   "" },
    { "release",   "Release",     0.005f, 8.0f,  0.2f,   "s" },
    { "pitch",     "Tune",        -24.0f, 24.0f, 0.0f,   "st" },
    { "drop",      "Pitch Drop",  0.0f,   36.0f, 12.0f,  "st" },
    { "dropdecay", "Pitch Decay", 0.005f, 0.5f,  0.045f, "s" },
    { "glide",     "Glide",       0.0f,   2.0f,  0.1f,   "s" },
    { "drive",     "Drive",       0.0f,   12.0f, 2.0f,   "" },
    { "click",     "Click",       0.0f,   1.0f,  0.1f,   "" },
};

// A product's row is listed once its voice model plays.
constexpr CatalogRow rows[] = {
    makeRow (55, "Korvith", "Polyphonic dual oscillator subtractive", 0xffb48a51u, korvithParameters),
    makeRow (56, "Lanquist", "Legato lead and bass circuit", 0xffd9c99bu, lanquistParameters),
    makeRow (57, "Marrowen", "Four operator, 2x sampled FM graph", 0xff718e9du, marrowenParameters),
    makeRow (58, "Nessary", "Original spectral tables with mip interpolation", 0xff7db7c7u, nessaryParameters),
    makeRow (59, "Orrindel", "Struck tine modes and velocity FM", 0xffc9b98eu, orrindelParameters),
    makeRow (60, "Palowin", "Coherent tonewheels and nine drawbars", 0xffa77c4du, palowinParameters),
    makeRow (61, "Quarrin", "GM kick, snare, clap, hats, toms and metal", 0xffc87843u, quarrinParameters),
    makeRow (62, "Rostelle", "Pitch-drop bass with legato glide", 0xffdc884au, rostelleParameters),
};

} // namespace

// familyTraits receives the same ID, so an unlisted ID such as 70 still gets traits, without the
// keyboard strip and with the plain LV2 class, alongside the placeholder. Which row or fallback
// results is decided inside describeFromTable.
ProductDescriptor describeInstrument (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, familyTraits (catalogId));
}

// The catalogId >= 0 test comes first and short-circuits, so -1 and any other negative ID return
// false without tableHasRow being called.
bool instrumentHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

// Catalog rows, placeholders and the family dispatch.

#include "catalog/Catalog.h"
#include "catalog/DynamicsParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

using namespace vendrelsuite;

TEST (Catalog, BrakkaRow)
{
    // ID 5 lies in the 2..20 span that DynamicsAndEqRows checks as real rows, so this is a full
    // row and not the placeholder.
    const auto d = describeDynamics (5);
    EXPECT_STREQ (d.name, "Brakka");
    EXPECT_STREQ (d.description, "Aligned parallel destruction");
    EXPECT_EQ (d.accentColour, 0xffa73732u);
    // ASSERT instead of EXPECT because the loop below reads six parameters, so a shorter list
    // stops the test before it reads past the count.
    ASSERT_EQ (d.parameterCount, 6);

    // The float fields are exact literals such as 0.1f, so EXPECT_EQ below compares bit-exact
    // floats and not near values.
    struct Row { const char* id; const char* label; float minimum, maximum, defaultValue; const char* unit; };
    const Row expected[] = {
        { "crush", "Crush", 0, 100, 60, "%" },       { "attack", "Attack", 0.1f, 50, 3, "ms" },
        { "sustain", "Sustain", 30, 1500, 250, "ms" }, { "blend", "Blend", 0, 100, 50, "%" },
        { "tone", "Tone", 500, 18000, 8000, "Hz" },   { "output", "Output", -24, 12, 0, "dB" },
    };
    // Six matches the parameterCount asserted above.
    for (int i = 0; i < 6; ++i)
    {
        const auto& p = d.parameters[i];
        // EXPECT_STREQ compares string contents, so the catalog's pointers do not have to be these
        // same literals.
        EXPECT_STREQ (p.id, expected[i].id);
        EXPECT_STREQ (p.label, expected[i].label);
        EXPECT_EQ (p.minimum, expected[i].minimum);
        EXPECT_EQ (p.maximum, expected[i].maximum);
        EXPECT_EQ (p.defaultValue, expected[i].defaultValue);
        EXPECT_STREQ (p.unit, expected[i].unit);
    }
    // Slots from the count up to maxParameters must read as empty, with a null id and a zero
    // maximum.
    for (int i = 6; i < maxParameters; ++i)
    {
        EXPECT_EQ (d.parameters[i].id, nullptr);
        EXPECT_EQ (d.parameters[i].maximum, 0.0f);
    }
}

// Every dynamics and EQ row: the record fields and the two ends of its parameter list.
TEST (Catalog, DynamicsAndEqRows)
{
    // Only the first and last parameter ids are checked for each row; the spot-values test and the
    // named positions table cover the middle.
    struct Row { int id; const char* name; const char* description; std::uint32_t colour; int count; const char* first; const char* last; };
    const Row expected[] = {
        { 2, "Kelmar", "Fast feedback compressor", 0xff404650u, 7, "input", "mix" },
        { 3, "Drossin", "Linked bus compressor", 0xffb7bac0u, 8, "threshold", "mix" },
        { 4, "Vannet", "Program-dependent variable mu", 0xffc4aa78u, 8, "drive", "mix" },
        { 5, "Brakka", "Aligned parallel destruction", 0xffa73732u, 6, "crush", "output" },
        { 6, "Tessoly", "Dual-envelope transient shaping", 0xffb7bac0u, 6, "attack", "mix" },
        { 7, "Orlune", "Hysteretic gate and expander", 0xff414e45u, 8, "threshold", "mix" },
        { 8, "Ferrow", "Split-band sibilance control", 0xffe7ddc8u, 7, "frequency", "mix" },
        { 9, "Haskeld", "Lookahead sample-peak limiter", 0xff30333au, 5, "ceiling", "mix" },
        { 10, "Murrent", "Complementary three-band compression", 0xffb7bac0u, 8, "low_x", "mix" },
        { 11, "Lintara", "Interacting passive-style curves", 0xffb8794bu, 8, "low_boost", "output" },
        { 12, "Quoben", "Console channel equalizer", 0xffb7bac0u, 8, "hpf", "mix" },
        { 13, "Sayle", "Variable-turnover high shelf", 0xffdbcca0u, 5, "frequency", "mix" },
        { 14, "Gorrim", "Resonant bass foundation", 0xff485c72u, 6, "low_cut", "mix" },
        { 15, "Pelloc", "Six independent gain bands", 0xffb7bac0u, 8, "gain1", "q" },
        { 16, "Zantry", "Twelve proportional-Q bands", 0xff34373du, 13, "gain1", "master" },
        { 17, "Wessik", "Four independently detected dynamic bells", 0xffb7bac0u, 8, "range1", "mix" },
        { 18, "Ombrel", "Normalized mid/side shelves", 0xffb7bac0u, 8, "mid_low", "mix" },
        { 19, "Fenvari", "2x nonlinear four-pole ladder", 0xff4b443cu, 7, "cutoff", "mix" },
        { 20, "Jostra", "Morphing parallel vowel resonators", 0xffd9c99du, 8, "vowel", "mix" },
    };
    for (const auto& row : expected)
    {
        const auto d = describeDynamics (row.id);
        // dynamicsHasRow must agree for every listed ID, which separates real rows from the
        // placeholder that describeDynamics returns otherwise.
        EXPECT_TRUE (dynamicsHasRow (row.id)) << row.id;
        EXPECT_STREQ (d.name, row.name) << row.id;
        EXPECT_STREQ (d.description, row.description) << row.id;
        EXPECT_EQ (d.accentColour, row.colour) << row.id;
        // ASSERT because the next three lines index parameters by this count.
        ASSERT_EQ (d.parameterCount, row.count) << row.id;
        EXPECT_STREQ (d.parameters[0].id, row.first) << row.id;
        EXPECT_STREQ (d.parameters[row.count - 1].id, row.last) << row.id;
        // Reading parameters[row.count] needs count below maxParameters; with Zantry's 13
        // parameters this holds only if the array has at least 14 slots.
        EXPECT_EQ (d.parameters[row.count].id, nullptr) << row.id;
    }
    // IDs just outside 2..20 have no row: 1 is still a dynamics ID by familyOf, and 21 is the
    // first colour ID.
    EXPECT_FALSE (dynamicsHasRow (1));
    EXPECT_FALSE (dynamicsHasRow (21));
    // For an ID without a row, describeDynamics still returns a record whose name is the family
    // placeholder and not null.
    EXPECT_STREQ (describeDynamics (21).name, "Dynamics / EQ");
}

// Single parameters where a slip is easy: odd labels, units, fractional defaults and ranges.
TEST (Catalog, DynamicsAndEqParameterSpotValues)
{
    // position is the zero-based index into parameters, so { 2, 1, "attack" } is Kelmar's second
    // parameter.
    struct Spot { int id; int position; const char* parameterId; const char* label; float minimum, maximum, defaultValue; const char* unit; };
    const Spot spots[] = {
        { 2, 1, "attack", "Attack", 0.02f, 5, 0.2f, "ms" },
        { 2, 5, "colour", "Iron", 0, 1, 0.25f, "" },
        { 3, 4, "sc_hpf", "SC HPF", 20, 500, 80, "Hz" },
        { 4, 3, "balance", "Balance", -6, 6, 0, "dB" },
        { 4, 6, "output", "Output", -24, 18, -3, "dB" },
        { 7, 4, "attack", "Attack", 0.05f, 50, 1, "ms" },
        { 7, 6, "expansion", "Expansion", 1, 20, 8, ":1" },
        { 8, 4, "width", "Width", 0.4f, 4, 1, "Q" },
        { 9, 0, "ceiling", "Ceiling", -18, 0, -1, "dB" },
        { 10, 1, "high_x", "High Crossover", 1200, 12000, 3500, "Hz" },
        { 11, 6, "bandwidth", "Bandwidth", 0.3f, 3, 0.7f, "Q" },
        { 13, 2, "slope", "Slope", 0.25f, 1, 0.7f, "" },
        { 14, 3, "resonance", "Resonance", 0.5f, 3, 0.707f, "Q" },
        { 15, 3, "gain4", "1.6 kHz", -18, 18, 0, "dB" },
        { 15, 6, "frequency", "Frequency Scale", 0.5f, 1.5f, 1, "x" },
        { 16, 12, "master", "Master", -24, 12, 0, "dB" },
        { 17, 1, "range2", "Low Mid Range", -18, 18, -6, "dB" },
        { 18, 5, "high_freq", "High Frequency", 1500, 16000, 6000, "Hz" },
        { 19, 3, "tracking", "Envelope Tracking", -4, 4, 0, "oct" },
        { 20, 2, "rate", "Rate", 0, 8, 0.4f, "Hz" },
        { 20, 5, "shift", "Shift", -12, 12, 0, "st" },
    };
    for (const auto& s : spots)
    {
        // describe returns a temporary record; p is a copy of one spec, so it stays usable after
        // the full expression ends.
        const auto p = describeDynamics (s.id).parameters[s.position];
        EXPECT_STREQ (p.id, s.parameterId) << s.id;
        // Streaming the catalog ID and parameter id names the failing entry, because one loop
        // covers twenty-one spots.
        EXPECT_STREQ (p.label, s.label) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.minimum, s.minimum) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.maximum, s.maximum) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.defaultValue, s.defaultValue) << s.id << " " << s.parameterId;
        EXPECT_STREQ (p.unit, s.unit) << s.id << " " << s.parameterId;
    }
}

// Each family's describe function answers an ID without a row with a fixed placeholder, and the
// four placeholders differ in name, description, parameter list and accent colour.
TEST (Catalog, PlaceholdersOfEveryFamily)
{
    // ID 0 maps to dynamics by familyOf but has no row; only its description mentions bypass.
    const auto dyn = describeDynamics (0);
    EXPECT_STREQ (dyn.name, "Dynamics / EQ");
    EXPECT_STREQ (dyn.description, "Unsupported catalog ID: bypass");
    EXPECT_EQ (dyn.parameterCount, 0);
    EXPECT_EQ (dyn.accentColour, 0xffb7bac0u);

    // 5 is a dynamics ID, so describeTime here gets an ID outside its own family and must still
    // return its placeholder.
    const auto time = describeTime (5);
    EXPECT_STREQ (time.name, "Time / Space");
    EXPECT_STREQ (time.description, "Unsupported ID");
    // Unlike the dynamics placeholder, the time placeholder keeps one parameter, mix, defaulting
    // to 0.35.
    ASSERT_EQ (time.parameterCount, 1);
    EXPECT_STREQ (time.parameters[0].id, "mix");
    EXPECT_EQ (time.parameters[0].defaultValue, 0.35f);
    EXPECT_EQ (time.accentColour, 0xff9badafu);

    const auto colour = describeColour (5);
    EXPECT_STREQ (colour.name, "Unknown");
    EXPECT_STREQ (colour.description, "UNSUPPORTED");
    // The colour placeholder carries two parameters, output then mix, with mix at 1.0.
    ASSERT_EQ (colour.parameterCount, 2);
    EXPECT_STREQ (colour.parameters[0].id, "output");
    EXPECT_EQ (colour.parameters[0].minimum, -24.0f);
    EXPECT_EQ (colour.parameters[0].maximum, 12.0f);
    EXPECT_STREQ (colour.parameters[0].unit, "dB");
    EXPECT_STREQ (colour.parameters[1].id, "mix");
    EXPECT_EQ (colour.parameters[1].defaultValue, 1.0f);
    EXPECT_EQ (colour.accentColour, 0xff414748u);

    // The instrument placeholder has no parameters, like the dynamics one.
    const auto instrument = describeInstrument (5);
    EXPECT_STREQ (instrument.name, "Unknown Instrument");
    EXPECT_STREQ (instrument.description, "Unsupported instrument");
    EXPECT_EQ (instrument.parameterCount, 0);
    EXPECT_EQ (instrument.accentColour, 0xff777777u);
}

// IDs map to families in bands: up to 20 dynamics, 21..30 colour, 31..48 time, 49..54 colour
// again, and 55 upward instrument; each case sits on a band edge.
TEST (Catalog, FamilyRangesInTheirOrder)
{
    struct Case { int id; Family family; };
    // -7 and 1000 lie outside the catalog and still map to the outermost families.
    for (const auto c : { Case { -7, Family::dynamics }, Case { 0, Family::dynamics }, Case { 20, Family::dynamics },
                          Case { 21, Family::colour }, Case { 30, Family::colour }, Case { 31, Family::time },
                          Case { 48, Family::time }, Case { 49, Family::colour }, Case { 54, Family::colour },
                          Case { 55, Family::instrument }, Case { 62, Family::instrument }, Case { 1000, Family::instrument } })
        EXPECT_EQ (familyOf (c.id), c.family) << c.id;
}

// Sweeps past both ends of the catalog, so placeholders are held to the same rules as real rows.
TEST (Catalog, EveryIdIsDescribedWithUsableRecords)
{
    for (int id = -2; id <= 70; ++id)
    {
        const auto d = describe (id);
        ASSERT_NE (d.name, nullptr) << id;
        ASSERT_NE (d.description, nullptr) << id;
        // The top byte of every accent colour must be 0xff, placeholders included.
        EXPECT_EQ (d.accentColour >> 24, 0xffu) << id;
        // The count must fit the fixed array, so the j loop below never reads past maxParameters.
        ASSERT_GE (d.parameterCount, 0);
        ASSERT_LE (d.parameterCount, maxParameters);
        for (int j = 0; j < d.parameterCount; ++j)
        {
            const auto& p = d.parameters[j];
            ASSERT_NE (p.id, nullptr) << id;
            // Strict less-than: a parameter whose two ends are equal has no range and fails here.
            EXPECT_LT (p.minimum, p.maximum) << id << " " << p.id;
            EXPECT_GE (p.defaultValue, p.minimum) << id << " " << p.id;
            EXPECT_LE (p.defaultValue, p.maximum) << id << " " << p.id;
            // No record may expose a parameter with the id bypass; the dynamics placeholder uses
            // the word only in its description.
            EXPECT_STRNE (p.id, "bypass") << id;
            // Compares each id with every earlier one. At most maxParameters entries makes the
            // quadratic check cheap.
            for (int k = 0; k < j; ++k)
                EXPECT_NE (std::string (p.id), std::string (d.parameters[k].id)) << id << ": duplicate id";
        }
    }
}

//==============================================================================
// Traits: what the host, the shell and the editor read about a product, for every ID the build
// accepts, against the rules the products follow (tails of the reverbs, delays and instruments;
// the instruments' MIDI, missing audio input, keyboard strip and host listing; the cabinet's
// response; which panel the editor shows).
TEST (CatalogTraits, EveryIdFollowsItsProductsRules)
{
    // IDs without a row are included, so the expected values are written as rules over ID bands
    // rather than per product.
    for (int id = 0; id <= 99; ++id)
    {
        const auto t = traitsOf (id);
        // Bands: 55 and up are instruments, 11..18 equalisers, and 2..10 the detector-based
        // dynamics.
        const bool instrument = id >= 55;
        const bool equaliser = id >= 11 && id <= 18;
        const bool detector = id >= 2 && id <= 10;
        // Worked: ID 35 expects 30 s, ID 58 expects 10 s, ID 5 expects 0.
        const double tail = (id >= 31 && id <= 40) ? 30.0 : (instrument ? 10.0 : 0.0);

        // The traits' family must agree with familyOf for every ID, including IDs without a row.
        EXPECT_EQ (t.family, familyOf (id)) << id;
        EXPECT_EQ (t.tailSeconds, tail) << id;
        EXPECT_EQ (t.midiInput, instrument) << id;
        // Instruments take MIDI and no audio input; every other ID is the reverse.
        EXPECT_EQ (t.audioInput, ! instrument) << id;
        EXPECT_EQ (t.keyboardStrip, id >= 55 && id <= 62) << id;
        // Every instrument gets wood strips, and among effects only ID 44 does.
        EXPECT_EQ (t.woodStrips, instrument || id == 44) << id;
        EXPECT_EQ (t.impulseResponse, id == 53) << id;
        // hasSpectrumView must agree with the equaliser band, the same band that selects the
        // spectrum panel below.
        EXPECT_EQ (t.hasSpectrumView(), equaliser) << id;
        // Equalisers get the spectrum, detectors the gain-reduction meter, and all others the
        // waveform, so ID 19 gets the waveform though it sits in the dynamics family.
        EXPECT_EQ (t.meterPanel, equaliser ? MeterPanel::spectrum
                                           : (detector ? MeterPanel::gainReduction : MeterPanel::waveform)) << id;
        // Only IDs 39 and 57 have bank sections, four each.
        EXPECT_EQ (t.bankSections, (id == 39 || id == 57) ? 4 : 0) << id;
        EXPECT_EQ (t.isSynth(), instrument) << id;
        // Effects are listed as "Fx"; among instruments only 61 is a drum.
        EXPECT_STREQ (t.vst3Category, instrument ? (id == 61 ? "Instrument|Drum" : "Instrument|Synth") : "Fx") << id;
    }
}

// Hosts list each product under the LV2 class of what it does: a class LV2 defines, the instrument
// class exactly for the synths, and the plain class for IDs without a product.
TEST (CatalogTraits, Lv2KindsAreLv2Classes)
{
    // The accepted LV2 classes; lv2:Plugin is deliberately absent from this set.
    const std::set<std::string> lv2Classes {
        "lv2:CompressorPlugin", "lv2:DynamicsPlugin", "lv2:GatePlugin", "lv2:LimiterPlugin", "lv2:EQPlugin",
        "lv2:MultiEQPlugin", "lv2:ParaEQPlugin", "lv2:FilterPlugin", "lv2:SimulatorPlugin",
        "lv2:DistortionPlugin", "lv2:WaveshaperPlugin", "lv2:ReverbPlugin", "lv2:DelayPlugin",
        "lv2:ChorusPlugin", "lv2:FlangerPlugin", "lv2:PhaserPlugin", "lv2:ModulatorPlugin",
        "lv2:SpatialPlugin", "lv2:PitchPlugin", "lv2:InstrumentPlugin",
    };
    // Because lv2:Plugin is not in the set while IDs 1 and 63 expect it below, this loop can pass
    // only if firstCatalogId is above 1 and lastCatalogId below 63.
    for (int id = firstCatalogId; id <= lastCatalogId; ++id)
    {
        const auto t = traitsOf (id);
        const std::string kind = t.lv2Kind;
        EXPECT_EQ (lv2Classes.count (kind), 1u) << id << ": " << kind;
        // The equality runs both ways: a synth with an effect class fails, and so does a non-synth
        // with the instrument class.
        EXPECT_EQ (kind == "lv2:InstrumentPlugin", t.isSynth()) << id;
    }

    struct Case { int id; const char* kind; };
    // Neighbours with different classes are pinned one by one: 29 waveshaper against 30
    // distortion, 39 delay against 40 reverb, while 23 and 53 share the simulator class.
    for (const auto c : { Case { 1, "lv2:Plugin" }, Case { 5, "lv2:CompressorPlugin" }, Case { 6, "lv2:DynamicsPlugin" },
                          Case { 7, "lv2:GatePlugin" }, Case { 9, "lv2:LimiterPlugin" }, Case { 15, "lv2:MultiEQPlugin" },
                          Case { 16, "lv2:ParaEQPlugin" }, Case { 19, "lv2:FilterPlugin" }, Case { 23, "lv2:SimulatorPlugin" },
                          Case { 29, "lv2:WaveshaperPlugin" }, Case { 30, "lv2:DistortionPlugin" }, Case { 39, "lv2:DelayPlugin" },
                          Case { 40, "lv2:ReverbPlugin" }, Case { 44, "lv2:ModulatorPlugin" }, Case { 46, "lv2:SpatialPlugin" },
                          Case { 49, "lv2:EQPlugin" }, Case { 50, "lv2:PitchPlugin" }, Case { 53, "lv2:SimulatorPlugin" },
                          Case { 61, "lv2:InstrumentPlugin" }, Case { 63, "lv2:Plugin" } })
        EXPECT_STREQ (traitsOf (c.id).lv2Kind, c.kind) << c.id;
}

// faders is a bitmask over parameter positions: bit i set means parameter i is a fader.
TEST (CatalogTraits, FaderPositionsAndBuilders)
{
    struct Case { int id; std::uint32_t faders; };
    // Worked: 9 gives 0x9, bits 0 and 3; 10 gives 0x1c, bits 2 to 4; 16 gives 0x1fff, bits 0 to
    // 12, one for each of Zantry's 13 parameters; 60 gives 0x3fe0, bits 5 to 13.
    for (const auto c : { Case { 5, 0u }, Case { 6, 0x3u }, Case { 9, 0x9u }, Case { 10, 0x1cu }, Case { 15, 0x3fu },
                          Case { 16, 0x1fffu }, Case { 17, 0xfu }, Case { 60, 0x3fe0u }, Case { 61, 0x1f80u }, Case { 62, 0u } })
        EXPECT_EQ (traitsOf (c.id).faders, c.faders) << c.id;

    // A row that states no traits takes its family's; stated traits replace them whole.
    static constexpr ParameterSpec one[] = { { "x", "X", 0.0f, 1.0f, 0.5f, "" } };
    // A constexpr array can refer to one only because one has static storage, which makes its
    // address a constant expression.
    constexpr CatalogRow plain[] = { makeRow (44, "Plain", "", 0xff000000u, one) };
    // withTraits attaches explicit traits to the row, here the time family's defaults with a 2.5 s
    // tail.
    constexpr CatalogRow stated[] = { makeRow (44, "Stated", "", 0xff000000u, one).withTraits (effectTraits (Family::time).withTail (2.5)) };
    // The default handed in carries wood strips, so a row that inherits it shows them and a row
    // with stated traits does not.
    const auto familyDefault = effectTraits (Family::time).withWoodStrips();
    // Arguments are the table, the row within it, the ID asked for and the family default.
    EXPECT_TRUE (describeFromTable (plain, plain[0], 44, familyDefault).traits.woodStrips);
    const auto s = describeFromTable (stated, stated[0], 44, familyDefault).traits;
    EXPECT_EQ (s.tailSeconds, 2.5);
    // Stated traits replace the default whole instead of merging, so the default's woodStrips does
    // not leak in.
    EXPECT_FALSE (s.woodStrips);

    // Positions outside 0..31 are never faders and never set a bit.
    const auto t = ProductTraits {}.withFaders ({ -1, 32, 31 }).withFaderRange (30, 40);
    // Worked: withFaders drops -1 and 32 and sets bit 31; withFaderRange(30, 40) adds 30 and 31
    // and drops 32..40, so only bits 30 and 31 remain, 0xc0000000.
    EXPECT_EQ (t.faders, 0xc0000000u);
    EXPECT_FALSE (t.isFader (32));
    EXPECT_FALSE (t.isFader (-1));
}

//==============================================================================
// Every name of catalog/DynamicsParameters.h with the catalog ID and parameter id it stands for.
struct NamedPosition
{
    // Catalog ID of the dynamics or EQ row the named constant belongs to.
    int catalogId;
    // Value of the named constant, used as an index into that row's parameters.
    int position;
    // The parameter id expected at that index.
    const char* parameterId;
};

// Being constexpr, every namespace constant used here must be a compile-time value. A constant
// added to the header without an entry here goes unchecked.
constexpr NamedPosition namedPositions[] = {
    { 2, kelmar::input, "input" },
    { 2, kelmar::attack, "attack" },
    { 2, kelmar::release, "release" },
    { 2, kelmar::ratio, "ratio" },
    { 2, kelmar::output, "output" },
    { 2, kelmar::colour, "colour" },
    { 2, kelmar::mix, "mix" },
    { 3, drossin::threshold, "threshold" },
    { 3, drossin::ratio, "ratio" },
    { 3, drossin::attack, "attack" },
    { 3, drossin::release, "release" },
    { 3, drossin::scHpf, "sc_hpf" },
    { 3, drossin::knee, "knee" },
    { 3, drossin::makeup, "makeup" },
    { 3, drossin::mix, "mix" },
    { 4, vannet::drive, "drive" },
    { 4, vannet::threshold, "threshold" },
    { 4, vannet::recovery, "recovery" },
    { 4, vannet::balance, "balance" },
    { 4, vannet::attack, "attack" },
    { 4, vannet::warmth, "warmth" },
    { 4, vannet::output, "output" },
    { 4, vannet::mix, "mix" },
    { 5, brakka::crush, "crush" },
    { 5, brakka::attack, "attack" },
    { 5, brakka::sustain, "sustain" },
    { 5, brakka::blend, "blend" },
    { 5, brakka::tone, "tone" },
    { 5, brakka::output, "output" },
    { 6, tessoly::attack, "attack" },
    { 6, tessoly::sustain, "sustain" },
    { 6, tessoly::sensitivity, "sensitivity" },
    { 6, tessoly::length, "length" },
    { 6, tessoly::output, "output" },
    { 6, tessoly::mix, "mix" },
    { 7, orlune::threshold, "threshold" },
    { 7, orlune::range, "range" },
    { 7, orlune::hold, "hold" },
    { 7, orlune::release, "release" },
    { 7, orlune::attack, "attack" },
    { 7, orlune::hysteresis, "hysteresis" },
    { 7, orlune::expansion, "expansion" },
    { 7, orlune::mix, "mix" },
    { 8, ferrow::frequency, "frequency" },
    { 8, ferrow::threshold, "threshold" },
    { 8, ferrow::range, "range" },
    { 8, ferrow::listen, "listen" },
    { 8, ferrow::width, "width" },
    { 8, ferrow::release, "release" },
    { 8, ferrow::mix, "mix" },
    { 9, haskeld::ceiling, "ceiling" },
    { 9, haskeld::lookahead, "lookahead" },
    { 9, haskeld::release, "release" },
    { 9, haskeld::input, "input" },
    { 9, haskeld::mix, "mix" },
    { 10, murrent::lowX, "low_x" },
    { 10, murrent::highX, "high_x" },
    { 10, murrent::lowThreshold, "low_threshold" },
    { 10, murrent::midThreshold, "mid_threshold" },
    { 10, murrent::highThreshold, "high_threshold" },
    { 10, murrent::ratio, "ratio" },
    { 10, murrent::makeup, "makeup" },
    { 10, murrent::mix, "mix" },
    { 11, lintara::lowBoost, "low_boost" },
    { 11, lintara::lowCut, "low_cut" },
    { 11, lintara::lowFreq, "low_freq" },
    { 11, lintara::highBoost, "high_boost" },
    { 11, lintara::highCut, "high_cut" },
    { 11, lintara::highFreq, "high_freq" },
    { 11, lintara::bandwidth, "bandwidth" },
    { 11, lintara::output, "output" },
    { 12, quoben::hpf, "hpf" },
    { 12, quoben::low, "low" },
    { 12, quoben::midFreq, "mid_freq" },
    { 12, quoben::midGain, "mid_gain" },
    { 12, quoben::midQ, "mid_q" },
    { 12, quoben::high, "high" },
    { 12, quoben::output, "output" },
    { 12, quoben::mix, "mix" },
    { 13, sayle::frequency, "frequency" },
    { 13, sayle::gain, "gain" },
    { 13, sayle::slope, "slope" },
    { 13, sayle::output, "output" },
    { 13, sayle::mix, "mix" },
    { 14, gorrim::lowCut, "low_cut" },
    { 14, gorrim::fundamental, "fundamental" },
    { 14, gorrim::boost, "boost" },
    { 14, gorrim::resonance, "resonance" },
    { 14, gorrim::output, "output" },
    { 14, gorrim::mix, "mix" },
    { 15, pelloc::gain1, "gain1" },
    { 15, pelloc::gain2, "gain2" },
    { 15, pelloc::gain3, "gain3" },
    { 15, pelloc::gain4, "gain4" },
    { 15, pelloc::gain5, "gain5" },
    { 15, pelloc::gain6, "gain6" },
    { 15, pelloc::frequency, "frequency" },
    { 15, pelloc::q, "q" },
    { 16, zantry::gain1, "gain1" },
    { 16, zantry::gain2, "gain2" },
    { 16, zantry::gain3, "gain3" },
    { 16, zantry::gain4, "gain4" },
    { 16, zantry::gain5, "gain5" },
    { 16, zantry::gain6, "gain6" },
    { 16, zantry::gain7, "gain7" },
    { 16, zantry::gain8, "gain8" },
    { 16, zantry::gain9, "gain9" },
    { 16, zantry::gain10, "gain10" },
    { 16, zantry::gain11, "gain11" },
    { 16, zantry::gain12, "gain12" },
    { 16, zantry::master, "master" },
    { 17, wessik::range1, "range1" },
    { 17, wessik::range2, "range2" },
    { 17, wessik::range3, "range3" },
    { 17, wessik::range4, "range4" },
    { 17, wessik::frequency, "frequency" },
    { 17, wessik::q, "q" },
    { 17, wessik::threshold, "threshold" },
    { 17, wessik::mix, "mix" },
    { 18, ombrel::midLow, "mid_low" },
    { 18, ombrel::midHigh, "mid_high" },
    { 18, ombrel::sideLow, "side_low" },
    { 18, ombrel::sideHigh, "side_high" },
    { 18, ombrel::lowFreq, "low_freq" },
    { 18, ombrel::highFreq, "high_freq" },
    { 18, ombrel::output, "output" },
    { 18, ombrel::mix, "mix" },
    { 19, fenvari::cutoff, "cutoff" },
    { 19, fenvari::resonance, "resonance" },
    { 19, fenvari::drive, "drive" },
    { 19, fenvari::tracking, "tracking" },
    { 19, fenvari::response, "response" },
    { 19, fenvari::output, "output" },
    { 19, fenvari::mix, "mix" },
    { 20, jostra::vowel, "vowel" },
    { 20, jostra::morph, "morph" },
    { 20, jostra::rate, "rate" },
    { 20, jostra::depth, "depth" },
    { 20, jostra::resonance, "resonance" },
    { 20, jostra::shift, "shift" },
    { 20, jostra::output, "output" },
    { 20, jostra::mix, "mix" },
};

// Ties the index constants to the catalog rows, so reordering a row's parameters without updating
// its constants fails here.
TEST (Catalog, NamedParameterPositionsMatchTheRows)
{
    for (const auto& n : namedPositions)
    {
        const auto d = describe (n.catalogId);
        // ASSERT first, so an index at or past the row's count stops the iteration before
        // parameters is read at it; this is stricter than staying below maxParameters.
        ASSERT_LT (n.position, d.parameterCount) << n.catalogId << " " << n.parameterId;
        // The failure message carries only the catalog ID, because the ASSERT above already names
        // the parameter.
        EXPECT_STREQ (d.parameters[n.position].id, n.parameterId) << n.catalogId;
    }
}

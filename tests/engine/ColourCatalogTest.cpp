// The colour family's catalog rows, field by field as the product tables give them, and what
// the family answers for IDs it has no row for.

#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vendrelsuite;

namespace
{

// One catalog row as this test expects it. The comparisons below read each brace-listed
// ParameterSpec as id, label, minimum, maximum, defaultValue and unit.
struct Expected
{
    int id;
    const char* name;
    const char* description;
    // Compared bit for bit with the descriptor's accentColour, so any change to the catalog's
    // value must be mirrored here.
    std::uint32_t accent;
    // Order matters: entry j is compared with position j of the descriptor, so reordering either
    // side fails. Every row here ends with "output" then "mix".
    std::vector<ParameterSpec> parameters;
};

// Rows cover IDs 21 to 30 and 49 to 54; nothing between 31 and 48 appears. A row stays here
// harmlessly until the catalog lands it, because the test below skips IDs the catalog has no row
// for.
const Expected products[] = {
    { 21, "Zephyne", "MULTITRACK TAPE COLOUR", 0xff626c51u, {
          { "drive", "Drive", 0.0f, 24.0f, 6.0f, "dB" },
          { "speed", "Speed", 7.5f, 30.0f, 15.0f, "ips" },
          { "bias", "Bias", -1.0f, 1.0f, 0.0f, "" },
          { "wow", "Wow", 0.0f, 1.0f, 0.1f, "" },
          { "tone", "HF trim", -12.0f, 6.0f, -1.0f, "dB" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 22, "Abernel", "MASTER TAPE PROCESSOR", 0xffadb2aeu, {
          { "drive", "Drive", 0.0f, 18.0f, 3.0f, "dB" },
          { "bump", "Head bump", 0.0f, 8.0f, 2.0f, "dB" },
          { "air", "High trim", -9.0f, 6.0f, 0.0f, "dB" },
          { "softness", "Softness", 0.5f, 2.0f, 1.0f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 23, "Bellwyn", "CASSETTE / WOW / FLUTTER", 0xff383d42u, {
          { "drive", "Drive", 0.0f, 24.0f, 4.0f, "dB" },
          { "age", "Age", 0.0f, 1.0f, 0.3f, "" },
          { "noise", "Noise", 0.0f, 1.0f, 0.05f, "" },
          { "flutter", "Flutter", 0.0f, 1.0f, 0.2f, "" },
          { "bandwidth", "Bandwidth", 2000.0f, 16000.0f, 9000.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 24, "Corrovan", "ASYMMETRIC TUBE-STYLE COLOUR", 0xffbb9862u, {
          { "drive", "Drive", 0.0f, 30.0f, 6.0f, "dB" },
          { "bias", "Asymmetry", -0.6f, 0.6f, 0.12f, "" },
          { "tone", "Tone", -1.0f, 1.0f, 0.0f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 25, "Delvish", "FREQUENCY-DEPENDENT SATURATION", 0xff647889u, {
          { "drive", "Drive", 0.0f, 30.0f, 6.0f, "dB" },
          { "low", "Low emphasis", 0.0f, 12.0f, 3.0f, "dB" },
          { "damp", "Damping", 1000.0f, 18000.0f, 12000.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 26, "Ellamor", "PRE-EMPHASIS CONSOLE COLOUR", 0xff8b8f8bu, {
          { "input", "Input", -18.0f, 18.0f, 0.0f, "dB" },
          { "tone", "Tone", -6.0f, 6.0f, 0.0f, "dB" },
          { "drive", "Drive", 0.0f, 24.0f, 3.0f, "dB" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 27, "Fressel", "DIODE-STYLE CLIPPER", 0xffa79752u, {
          { "drive", "Drive", 0.0f, 36.0f, 9.0f, "dB" },
          { "symmetry", "Symmetry", 0.1f, 1.0f, 0.6f, "" },
          { "tone", "Tone", 1000.0f, 18000.0f, 10000.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 28, "Gantrel", "CASCADED GANTREL", 0xff3c4140u, {
          { "fuzz", "Fuzz", 0.0f, 36.0f, 12.0f, "dB" },
          { "bias", "Bias", -0.5f, 0.5f, 0.0f, "" },
          { "tone", "Tone", 500.0f, 10000.0f, 4000.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 29, "Harnow", "SYMMETRIC WAVEFOLD ENGINE", 0xffa66b43u, {
          { "fold", "Fold", 1.0f, 12.0f, 2.0f, "" },
          { "symmetry", "Symmetry", 0.2f, 1.0f, 1.0f, "" },
          { "offset", "Offset", -0.5f, 0.5f, 0.0f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 30, "Illoway", "DIGITAL DEGRADATION", 0xffc0b7a1u, {
          { "bits", "Bits", 3.0f, 16.0f, 12.0f, "" },
          { "rate", "Sample rate", 1000.0f, 48000.0f, 18000.0f, "Hz" },
          { "jitter", "Clock jitter", 0.0f, 0.8f, 0.1f, "" },
          { "filter", "Filter", 500.0f, 18000.0f, 10000.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 49, "Taverly", "PRESENCE / CLARITY / WEIGHT", 0xffbba579u, {
          { "front", "Front", 0.0f, 1.0f, 0.3f, "" },
          { "clarity", "Clarity", 0.0f, 12.0f, 3.0f, "dB" },
          { "weight", "Weight", 0.0f, 9.0f, 2.0f, "dB" },
          { "body", "Body frequency", 100.0f, 400.0f, 180.0f, "Hz" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 50, "Yarrel", "MONOPHONIC PITCH CORRECTION", 0xff6b7885u, {
          { "key", "Key C=0", 0.0f, 11.0f, 0.0f, "" },
          { "scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, "" },
          { "retune", "Retune", 1.0f, 400.0f, 40.0f, "ms" },
          { "amount", "Amount", 0.0f, 1.0f, 1.0f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 51, "Wyncote", "KEY-AWARE DUAL HARMONY", 0xffc8bea5u, {
          { "key", "Key C=0", 0.0f, 11.0f, 0.0f, "" },
          { "scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, "" },
          { "interval1", "Voice 1", -12.0f, 12.0f, 4.0f, "st" },
          { "interval2", "Voice 2", -12.0f, 12.0f, 7.0f, "st" },
          { "spread", "Spread", 0.0f, 1.0f, 0.7f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 0.5f, "" },
      } },
    { 52, "Valdera", "THREE-STAGE GUITAR PREAMP", 0xff685241u, {
          { "gain", "Gain", 0.0f, 42.0f, 16.0f, "dB" },
          { "bass", "Bass", -12.0f, 12.0f, 0.0f, "dB" },
          { "mid", "Mid", -12.0f, 12.0f, 0.0f, "dB" },
          { "treble", "Treble", -12.0f, 12.0f, 0.0f, "dB" },
          { "presence", "Presence", 0.0f, 1.0f, 0.3f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 53, "Umbrin", "CABINET IR / EARLY REFLECTIONS", 0xff7b603du, {
          { "lowcut", "Low cut", 20.0f, 500.0f, 70.0f, "Hz" },
          { "highcut", "High cut", 1000.0f, 18000.0f, 8000.0f, "Hz" },
          { "room", "Room", 0.0f, 1.0f, 0.15f, "" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
    { 54, "Jessamor", "BASS PREAMP AND DRIVE", 0xff414748u, {
          { "drive", "Drive", 0.0f, 30.0f, 9.0f, "dB" },
          { "low", "Low", -12.0f, 12.0f, 2.0f, "dB" },
          { "mid", "Mid", -12.0f, 12.0f, 0.0f, "dB" },
          { "high", "High", -12.0f, 12.0f, 0.0f, "dB" },
          { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
          { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
      } },
};

} // namespace

// For each table row the catalog reports as present, the catalog-wide describe must agree on every
// field. The test still passes when no row has landed, and a catalog row missing from this table
// goes unchecked.
TEST (ColourCatalog, EveryLandedRowMatchesItsTableFieldByField)
{
    for (const auto& e : products)
    {
        if (! colourHasRow (e.id))
            continue;
        // Uses the general describe rather than describeColour, so this also checks that colour
        // IDs are routed to this family's rows.
        const auto d = describe (e.id);
        // EXPECT_STREQ compares contents, so the strings may live anywhere. A null pointer on
        // either side fails.
        EXPECT_STREQ (d.name, e.name) << e.id;
        EXPECT_STREQ (d.description, e.description) << e.id;
        EXPECT_EQ (d.accentColour, e.accent) << e.id;
        // ASSERT ends the whole test on a count mismatch, so later rows go unchecked until it is
        // fixed. In exchange, the loop below never indexes past either list.
        ASSERT_EQ (d.parameterCount, (int) e.parameters.size()) << e.id;
        for (int j = 0; j < d.parameterCount; ++j)
        {
            const auto& want = e.parameters[(size_t) j];
            const auto& got = d.parameters[j];
            // The failure label names the row and slot. For example, "24 position 1" is Corrovan's
            // Asymmetry entry.
            const std::string where = std::to_string (e.id) + " position " + std::to_string (j);
            EXPECT_STREQ (got.id, want.id) << where;
            EXPECT_STREQ (got.label, want.label) << where;
            // Plain EXPECT_EQ on floats is exact, not ulp-tolerant. Literals such as -0.6f or
            // 0.12f must reach the catalog as the same float, and any value computed differently
            // by one step fails.
            EXPECT_EQ (got.minimum, want.minimum) << where;
            EXPECT_EQ (got.maximum, want.maximum) << where;
            EXPECT_EQ (got.defaultValue, want.defaultValue) << where;
            // Unitless parameters must carry an empty string, not a null pointer, since
            // EXPECT_STREQ treats null and an empty string as different.
            EXPECT_STREQ (got.unit, want.unit) << where;
        }
    }
}

// Any ID outside the landed rows must get the fixed placeholder descriptor rather than another
// row.
TEST (ColourCatalog, ForeignIdsAnswerThePlaceholder)
{
    // The time range and any other ID never borrow another family's rows.
    for (int id : { 31, 40, 48, 5, 0, -3, 99, 55 })
    {
        // Calls the family function directly with IDs from the gap (31, 40, 48), below the family
        // (5, 0, -3) and above it. 55 is one past the last row, 54.
        const auto d = describeColour (id);
        EXPECT_STREQ (d.name, "Unknown") << id;
        EXPECT_STREQ (d.description, "UNSUPPORTED") << id;
        // The placeholder keeps exactly the trailing output and mix pair that every real row ends
        // with. Only their ids are checked here, not their ranges.
        ASSERT_EQ (d.parameterCount, 2) << id;
        EXPECT_STREQ (d.parameters[0].id, "output");
        EXPECT_STREQ (d.parameters[1].id, "mix");
        // colourHasRow must agree with the placeholder, so the skip in the first test and this
        // answer never disagree.
        EXPECT_FALSE (colourHasRow (id)) << id;
    }
}

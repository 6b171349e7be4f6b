// Catalog rows, placeholders and the family dispatch.

#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace vendrelsuite;

TEST (Catalog, BrakkaRow)
{
    const auto d = describeDynamics (5);
    EXPECT_STREQ (d.name, "Brakka");
    EXPECT_STREQ (d.description, "Aligned parallel destruction");
    EXPECT_EQ (d.accentColour, 0xffa73732u);
    ASSERT_EQ (d.parameterCount, 6);

    struct Row { const char* id; const char* label; float minimum, maximum, defaultValue; const char* unit; };
    const Row expected[] = {
        { "crush", "Crush", 0, 100, 60, "%" },       { "attack", "Attack", 0.1f, 50, 3, "ms" },
        { "sustain", "Sustain", 30, 1500, 250, "ms" }, { "blend", "Blend", 0, 100, 50, "%" },
        { "tone", "Tone", 500, 18000, 8000, "Hz" },   { "output", "Output", -24, 12, 0, "dB" },
    };
    for (int i = 0; i < 6; ++i)
    {
        const auto& p = d.parameters[i];
        EXPECT_STREQ (p.id, expected[i].id);
        EXPECT_STREQ (p.label, expected[i].label);
        EXPECT_EQ (p.minimum, expected[i].minimum);
        EXPECT_EQ (p.maximum, expected[i].maximum);
        EXPECT_EQ (p.defaultValue, expected[i].defaultValue);
        EXPECT_STREQ (p.unit, expected[i].unit);
    }
    for (int i = 6; i < maxParameters; ++i)
    {
        EXPECT_EQ (d.parameters[i].id, nullptr);
        EXPECT_EQ (d.parameters[i].maximum, 0.0f);
    }
}

// Every dynamics and EQ row: the record fields and the two ends of its parameter list.
TEST (Catalog, DynamicsAndEqRows)
{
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
        EXPECT_TRUE (dynamicsHasRow (row.id)) << row.id;
        EXPECT_STREQ (d.name, row.name) << row.id;
        EXPECT_STREQ (d.description, row.description) << row.id;
        EXPECT_EQ (d.accentColour, row.colour) << row.id;
        ASSERT_EQ (d.parameterCount, row.count) << row.id;
        EXPECT_STREQ (d.parameters[0].id, row.first) << row.id;
        EXPECT_STREQ (d.parameters[row.count - 1].id, row.last) << row.id;
        EXPECT_EQ (d.parameters[row.count].id, nullptr) << row.id;
    }
    EXPECT_FALSE (dynamicsHasRow (1));
    EXPECT_FALSE (dynamicsHasRow (21));
    EXPECT_STREQ (describeDynamics (21).name, "Dynamics / EQ");
}

// Single parameters where a slip is easy: odd labels, units, fractional defaults and ranges.
TEST (Catalog, DynamicsAndEqParameterSpotValues)
{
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
        const auto p = describeDynamics (s.id).parameters[s.position];
        EXPECT_STREQ (p.id, s.parameterId) << s.id;
        EXPECT_STREQ (p.label, s.label) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.minimum, s.minimum) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.maximum, s.maximum) << s.id << " " << s.parameterId;
        EXPECT_EQ (p.defaultValue, s.defaultValue) << s.id << " " << s.parameterId;
        EXPECT_STREQ (p.unit, s.unit) << s.id << " " << s.parameterId;
    }
}

TEST (Catalog, PlaceholdersOfEveryFamily)
{
    const auto dyn = describeDynamics (0);
    EXPECT_STREQ (dyn.name, "Dynamics / EQ");
    EXPECT_STREQ (dyn.description, "Unsupported catalog ID: bypass");
    EXPECT_EQ (dyn.parameterCount, 0);
    EXPECT_EQ (dyn.accentColour, 0xffb7bac0u);

    const auto time = describeTime (5);
    EXPECT_STREQ (time.name, "Time / Space");
    EXPECT_STREQ (time.description, "Unsupported ID");
    ASSERT_EQ (time.parameterCount, 1);
    EXPECT_STREQ (time.parameters[0].id, "mix");
    EXPECT_EQ (time.parameters[0].defaultValue, 0.35f);
    EXPECT_EQ (time.accentColour, 0xff9badafu);

    const auto colour = describeColour (5);
    EXPECT_STREQ (colour.name, "Unknown");
    EXPECT_STREQ (colour.description, "UNSUPPORTED");
    ASSERT_EQ (colour.parameterCount, 2);
    EXPECT_STREQ (colour.parameters[0].id, "output");
    EXPECT_EQ (colour.parameters[0].minimum, -24.0f);
    EXPECT_EQ (colour.parameters[0].maximum, 12.0f);
    EXPECT_STREQ (colour.parameters[0].unit, "dB");
    EXPECT_STREQ (colour.parameters[1].id, "mix");
    EXPECT_EQ (colour.parameters[1].defaultValue, 1.0f);
    EXPECT_EQ (colour.accentColour, 0xff414748u);

    const auto instrument = describeInstrument (5);
    EXPECT_STREQ (instrument.name, "Unknown Instrument");
    EXPECT_STREQ (instrument.description, "Unsupported instrument");
    EXPECT_EQ (instrument.parameterCount, 0);
    EXPECT_EQ (instrument.accentColour, 0xff777777u);
}

TEST (Catalog, FamilyRangesInTheirOrder)
{
    struct Case { int id; Family family; };
    for (const auto c : { Case { -7, Family::dynamics }, Case { 0, Family::dynamics }, Case { 20, Family::dynamics },
                          Case { 21, Family::colour }, Case { 30, Family::colour }, Case { 31, Family::time },
                          Case { 48, Family::time }, Case { 49, Family::colour }, Case { 54, Family::colour },
                          Case { 55, Family::instrument }, Case { 62, Family::instrument }, Case { 1000, Family::instrument } })
        EXPECT_EQ (familyOf (c.id), c.family) << c.id;
}

TEST (Catalog, EveryIdIsDescribedWithUsableRecords)
{
    for (int id = -2; id <= 70; ++id)
    {
        const auto d = describe (id);
        ASSERT_NE (d.name, nullptr) << id;
        ASSERT_NE (d.description, nullptr) << id;
        EXPECT_EQ (d.accentColour >> 24, 0xffu) << id;
        ASSERT_GE (d.parameterCount, 0);
        ASSERT_LE (d.parameterCount, maxParameters);
        for (int j = 0; j < d.parameterCount; ++j)
        {
            const auto& p = d.parameters[j];
            ASSERT_NE (p.id, nullptr) << id;
            EXPECT_LT (p.minimum, p.maximum) << id << " " << p.id;
            EXPECT_GE (p.defaultValue, p.minimum) << id << " " << p.id;
            EXPECT_LE (p.defaultValue, p.maximum) << id << " " << p.id;
            EXPECT_STRNE (p.id, "bypass") << id;
            for (int k = 0; k < j; ++k)
                EXPECT_NE (std::string (p.id), std::string (d.parameters[k].id)) << id << ": duplicate id";
        }
    }
}

// Catalog rows, placeholders and the family dispatch.

#include "catalog/Catalog.h"

#include <gtest/gtest.h>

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
            for (int k = 0; k < j; ++k)
                EXPECT_NE (std::string (p.id), std::string (d.parameters[k].id)) << id << ": duplicate id";
        }
    }
}

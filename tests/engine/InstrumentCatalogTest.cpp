// The instrument rows: names, descriptions, colours and parameter counts, the shared first five
// positions, and spot values of each product's own parameters.

#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <string>

using namespace vendrelsuite;

namespace
{

// Expected catalog values for one product id; spot is compared field by field against the
// parameter at spotPosition.
struct Row
{
    int id;
    const char* name;
    const char* description;
    std::uint32_t colour;
    int count;
    ParameterSpec spot; // one of the product's own parameters
    int spotPosition;
};

// Each spotPosition must be below its row's count (for example 8 < 15 for Korvith). Values must
// match the catalog exactly, such as 0.08f, because expectSpec compares floats with ==.
const Row rows[] = {
    { 55, "Korvith", "Polyphonic dual oscillator subtractive", 0xffb48a51u, 15, { "cutoff", "Cutoff", 30, 18000, 4500, "Hz" }, 8 },
    { 56, "Lanquist", "Legato lead and bass circuit", 0xffd9c99bu, 13, { "glide", "Glide", 0, 2, 0.08f, "s" }, 11 },
    { 57, "Marrowen", "Four operator, 2x sampled FM graph", 0xff718e9du, 16, { "feedback", "Operator 4 Feedback", 0, 2, 0.2f, "rad" }, 12 },
    { 58, "Nessary", "Original spectral tables with mip interpolation", 0xff7db7c7u, 12, { "scandepth", "Scan Depth", 0, 0.5f, 0.15f, "" }, 11 },
    { 59, "Orrindel", "Struck tine modes and velocity FM", 0xffc9b98eu, 11, { "inharmonic", "Inharmonicity", 0, 0.04f, 0.008f, "" }, 7 },
    { 60, "Palowin", "Coherent tonewheels and nine drawbars", 0xffa77c4du, 20, { "draw513", "5 1/3 ft", 0, 8, 5, "" }, 6 },
    { 61, "Quarrin", "GM kick, snare, clap, hats, toms and metal", 0xffc87843u, 13, { "metal", "Cymbal / Bell Level", 0, 2, 0.5f, "" }, 12 },
    { 62, "Rostelle", "Pitch-drop bass with legato glide", 0xffdc884au, 11, { "dropdecay", "Pitch Decay", 0.005f, 0.5f, 0.045f, "s" }, 7 },
};

// Strings are compared as C strings and the bounds and default by exact equality; each numeric
// failure is tagged with the expected id.
void expectSpec (const ParameterSpec& a, const ParameterSpec& b)
{
    EXPECT_STREQ (a.id, b.id);
    EXPECT_STREQ (a.label, b.label);
    EXPECT_EQ (a.minimum, b.minimum) << b.id;
    EXPECT_EQ (a.maximum, b.maximum) << b.id;
    EXPECT_EQ (a.defaultValue, b.defaultValue) << b.id;
    EXPECT_STREQ (a.unit, b.unit);
}

} // namespace

TEST (InstrumentCatalog, RowsAndSharedPositions)
{
    for (const auto& r : rows)
    {
        // Rows whose id has no catalog entry yet are skipped, so the table can list products ahead
        // of the catalog.
        if (! instrumentHasRow (r.id))
            continue; // a product that is not built yet keeps the placeholder
        SCOPED_TRACE (r.name);
        const auto d = describeInstrument (r.id);
        EXPECT_STREQ (d.name, r.name);
        EXPECT_STREQ (d.description, r.description);
        EXPECT_EQ (d.accentColour, r.colour);
        // ASSERT rather than EXPECT, because a wrong count would make the indexing below
        // unreliable. A failure here returns from the whole test, so later rows go unchecked.
        ASSERT_EQ (d.parameterCount, r.count);
        expectSpec (d.parameters[r.spotPosition], r.spot);

        expectSpec (d.parameters[0], { "output", "Output", -48, 6, -9, "dB" });
        EXPECT_STREQ (d.parameters[1].id, "attack");
        EXPECT_EQ (d.parameters[1].minimum, 0.001f);
        EXPECT_EQ (d.parameters[1].maximum, 5.0f);
        EXPECT_STREQ (d.parameters[2].id, "decay");
        EXPECT_EQ (d.parameters[2].maximum, 12.0f);
        // Quarrin (61) uses body and tail in positions 3 and 4 where every other row has sustain
        // and release.
        EXPECT_STREQ (d.parameters[3].id, r.id == 61 ? "body" : "sustain");
        EXPECT_STREQ (d.parameters[4].id, r.id == 61 ? "tail" : "release");
        // Every parameter, not only the spot ones, must have its default inside its own minimum
        // and maximum.
        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& p = d.parameters[i];
            EXPECT_LE (p.minimum, p.defaultValue) << p.id;
            EXPECT_LE (p.defaultValue, p.maximum) << p.id;
        }
    }
    // Id 63 has no row and gets the fallback entry: a fixed name and zero parameters.
    EXPECT_STREQ (describeInstrument (63).name, "Unknown Instrument");
    EXPECT_EQ (describeInstrument (63).parameterCount, 0);
}

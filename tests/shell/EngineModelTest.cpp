// The Model adapter: what each family answers through the one Engine interface.

#include "shell/Engine.h"
#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/time/TimeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

using namespace vendrel;

TEST (EngineModel, FamilyChosenByCatalogRanges)
{
    struct Case { int id; const std::type_info& type; };
    const Case cases[] = {
        { -3, typeid (Model<vendrelsuite::DynamicsEngine>) },  { 0, typeid (Model<vendrelsuite::DynamicsEngine>) },
        { 20, typeid (Model<vendrelsuite::DynamicsEngine>) },  { 21, typeid (Model<vendrelsuite::ColourEngine>) },
        { 30, typeid (Model<vendrelsuite::ColourEngine>) },    { 31, typeid (Model<vendrelsuite::TimeEngine>) },
        { 48, typeid (Model<vendrelsuite::TimeEngine>) },      { 49, typeid (Model<vendrelsuite::ColourEngine>) },
        { 54, typeid (Model<vendrelsuite::ColourEngine>) },    { 55, typeid (Model<vendrelsuite::InstrumentEngine>) },
        { 99, typeid (Model<vendrelsuite::InstrumentEngine>) },
    };
    for (const auto& c : cases)
    {
        const auto engine = createEngine (c.id);
        EXPECT_EQ (typeid (*engine), c.type) << c.id;
    }
}

TEST (EngineModel, MetersOnlyFromDynamics)
{
    Model<vendrelsuite::DynamicsEngine> dynamics (5);
    dynamics.prepare (48000.0);
    dynamics.engine.bandMeters[0] = -1.0f;
    dynamics.engine.bandMeters[3] = -4.0f;
    // Out-of-range indices map to the nearest band: -1 reads bandMeters[0] and 7 reads
    // bandMeters[3].
    EXPECT_EQ (dynamics.meterValue (-1), -1.0f);
    EXPECT_EQ (dynamics.meterValue (7), -4.0f);

    // The block's meters in one call: each in its own place, as the separate questions answer.
    dynamics.engine.bandMeters[1] = -2.0f;
    dynamics.engine.bandMeters[2] = -3.0f;
    dynamics.engine.reductionDb = 5.5f;
    // The meters start at zero and are filled by the call, so the check below proves that
    // readMeters wrote every slot and the reduction.
    float reduction = 0.0f, meters[4] {};
    dynamics.readMeters (reduction, meters);
    EXPECT_EQ (reduction, 5.5f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (meters[k], -1.0f - (float) k) << k;

    // Per the range test, these ids build colour, time and instrument engines, none of which is a
    // dynamics engine.
    for (int id : { 25, 35, 55 })
    {
        auto engine = createEngine (id);
        engine->prepare (48000.0);
        for (int i : { -1, 0, 3, 7 })
            EXPECT_EQ (engine->meterValue (i), 0.0f) << id;
        EXPECT_EQ (engine->gainReduction(), 0.0f) << id;
        // The outputs are seeded with -1, so passing requires readMeters to write zeros rather
        // than leave the values untouched.
        float reduction = -1.0f, meters[4] { -1.0f, -1.0f, -1.0f, -1.0f };
        engine->readMeters (reduction, meters);
        EXPECT_EQ (reduction, 0.0f) << id;
        for (float m : meters)
            EXPECT_EQ (m, 0.0f) << id;
        EXPECT_EQ (engine->latencySamples(), 0) << id;
    }
}

TEST (EngineModel, PitchBendIsStoredOnlyByInstrumentsAndLimited)
{
    Model<vendrelsuite::InstrumentEngine> instrument (55);
    struct Case { float in; double stored; };
    // Bends beyond ±48 are held at the limit, NaN and infinity are stored as 0, and 1.5 passes
    // through unchanged.
    for (const auto c : { Case { 100.0f, 48.0 }, Case { -60.0f, -48.0 }, Case { std::nanf (""), 0.0 },
                          Case { 1.5f, 1.5 }, Case { INFINITY, 0.0 } })
    {
        instrument.pitchBend (c.in);
        EXPECT_EQ (instrument.engine.bend(), c.stored) << c.in;
    }

    // The other families ignore notes, bends and responses without failing.
    for (int id : { 5, 25, 35 })
    {
        auto engine = createEngine (id);
        engine->prepare (48000.0);
        engine->noteOn (60, 1.0f);
        engine->noteOff (60);
        engine->allNotesOff();
        engine->pitchBend (12.0f);
        float l = 0.25f, r = -0.25f;
        engine->process (&l, &r, nullptr);
        // Only finiteness is checked, because the families may legitimately change the sample
        // values.
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
    }
    // A response handed to a family without a cabinet leaves its output exactly as it was.
    for (int id : { 5, 35, 55 })
    {
        // Two engines of the same id are built, and only one is given the two-tap response. Each
        // of the 64 one-sample calls must then match bit for bit, and ASSERT stops at the first
        // difference.
        auto plain = createEngine (id);
        auto loaded = createEngine (id);
        plain->prepare (48000.0);
        loaded->prepare (48000.0);
        loaded->loadImpulseResponse ({ 1.0f, 0.5f });
        for (int i = 0; i < 64; ++i)
        {
            float l1 = 0.25f, r1 = -0.25f, l2 = 0.25f, r2 = -0.25f;
            plain->process (&l1, &r1, nullptr);
            loaded->process (&l2, &r2, nullptr);
            ASSERT_EQ (l1, l2) << id;
            ASSERT_EQ (r1, r2) << id;
        }
    }
}

TEST (EngineModel, ColourModelReceivesImpulseResponses)
{
    // Id 53 lies in the second colour range, 49 to 54.
    Model<vendrelsuite::ColourEngine> colour (53);
    colour.loadImpulseResponse ({ 1.0f, 0.5f });
    // The response reaches the engine sample for sample, in the order given.
    EXPECT_EQ (colour.engine.impulseResponse, (std::vector<float> { 1.0f, 0.5f }));
}

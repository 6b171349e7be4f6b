// Every instrument's voices against the slow reference model written from the formulas, sample
// for sample, over a phrase with overlapping notes, a legato run, a re-strike, bends and
// releases, at 44.1, 48 and 96 kHz, with the catalog defaults and with a scattered setting.

#include "tests/support/InstrumentReference.h"

#include <gtest/gtest.h>

#include <random>

using namespace instref;

namespace
{

std::vector<Event> phrase (int id)
{
    if (id == 61) // the drum kit: every piece, a choke, a note-off that must change nothing
        return { { 0, Event::on, 36, 1.0f }, { 100, Event::on, 38, 0.7f }, { 900, Event::on, 46, 0.9f },
                 { 1500, Event::off, 36 }, { 2100, Event::on, 42, 0.6f }, { 2500, Event::on, 39, 0.8f },
                 { 3100, Event::on, 45, 0.9f }, { 3600, Event::on, 49, 0.5f }, { 4200, Event::on, 56, 1.0f },
                 { 5000, Event::on, 36, 0.4f }, { 6000, Event::on, 44, 0.8f } };
    return { { 0, Event::on, 60, 0.8f }, { 300, Event::on, 64, 0.6f }, { 700, Event::on, 67, 1.0f },
             { 1500, Event::off, 64 }, { 2000, Event::bend, 0, 1.5f }, { 2600, Event::on, 72, 0.9f },
             { 3000, Event::off, 72 }, { 3300, Event::on, 60, 0.3f }, { 4000, Event::bend, 0, -2.0f },
             { 4500, Event::off, 67 }, { 5200, Event::off, 60 }, { 5400, Event::on, 48, 0.7f },
             { 6500, Event::off, 48 } };
}

std::vector<float> scattered (int id, unsigned seed)
{
    const auto d = vendrelsuite::describeInstrument (id);
    std::mt19937 rng (seed);
    std::vector<float> p = defaults (id);
    for (int i = 1; i < d.parameterCount; ++i)
    {
        const auto& s = d.parameters[i];
        p[(size_t) i] = s.minimum + (s.maximum - s.minimum) * std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
    }
    // Short envelope times keep the phrase busy with every stage.
    p[1] = std::min (p[1], 0.02f);
    p[2] = std::min (p[2], 0.1f);
    p[4] = std::min (p[4], 0.05f);
    return p;
}

void expectTwin (int id)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const unsigned setting : { 0u, 1u, 2u })
        {
            SCOPED_TRACE (testing::Message() << "ID " << id << " at " << rate << " setting " << setting);
            const auto p = setting == 0 ? defaults (id) : scattered (id, setting);
            auto engine = makeEngine (id, rate);
            Reference reference (id, rate);
            const int n = 9000;
            const auto a = play (*engine, phrase (id), n, p.data());
            const auto b = play (reference, phrase (id), n, p.data());
            int sounding = 0;
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << "sample " << i;
                ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << "sample " << i;
                sounding += a.left[(size_t) i] != 0.0f ? 1 : 0;
            }
            EXPECT_GT (sounding, n / 2);
        }
}

} // namespace

TEST (InstrumentVoices, KorvithMatchesTheReferenceSampleForSample) { expectTwin (55); }
TEST (InstrumentVoices, LanquistMatchesTheReferenceSampleForSample) { expectTwin (56); }
TEST (InstrumentVoices, MarrowenMatchesTheReferenceSampleForSample) { expectTwin (57); }
TEST (InstrumentVoices, NessaryMatchesTheReferenceSampleForSample) { expectTwin (58); }
TEST (InstrumentVoices, OrrindelMatchesTheReferenceSampleForSample) { expectTwin (59); }
TEST (InstrumentVoices, PalowinMatchesTheReferenceSampleForSample) { expectTwin (60); }
TEST (InstrumentVoices, QuarrinMatchesTheReferenceSampleForSample) { expectTwin (61); }
TEST (InstrumentVoices, RostelleMatchesTheReferenceSampleForSample) { expectTwin (62); }

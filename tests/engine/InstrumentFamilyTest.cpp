// The sweep over every instrument product: silence stays exact silence, MIDI floods and hostile
// automation leave the output finite and free of subnormals at every rate from 8 kHz to
// 384 kHz, block splits with the events at the same sample positions change nothing, and a
// second prepare gives the first one's output again.

#include "tests/support/InstrumentReference.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace instref;

namespace
{

std::vector<int> products()
{
    std::vector<int> ids;
    for (int id = 55; id <= 62; ++id)
        if (vendrelsuite::instrumentHasRow (id))
            ids.push_back (id);
    return ids;
}

// Runs from a low telephone-grade rate up to 384 kHz, so coefficients derived from the rate are
// tested at both far ends.
const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };

// Chords, a bend sweep, re-strikes and a run of notes across the drum map.
std::vector<Event> busyPhrase()
{
    std::vector<Event> e;
    // `n * 3 % 40` is evaluated as `(n * 3) % 40`, so the notes stay in 35..74 and wrap around.
    // For example, n = 14 gives 42 % 40 = 2, which is note 37. The velocities rise from 0.3 to
    // 0.965.
    for (int n = 0; n < 20; ++n)
        e.push_back ({ 40 * n, Event::on, 35 + n * 3 % 40, 0.3f + 0.035f * (float) n });
    e.push_back ({ 500, Event::bend, 0, 2.0f });
    // Only the even n are released, so the ten odd-n notes are still sounding when the bends and
    // re-strikes arrive.
    for (int n = 0; n < 20; n += 2)
        e.push_back ({ 900 + 30 * n, Event::off, 35 + n * 3 % 40 });
    e.push_back ({ 1500, Event::bend, 0, -48.0f });
    e.push_back ({ 1700, Event::on, 38, 1.0f });
    e.push_back ({ 1800, Event::on, 38, 0.5f });
    e.push_back ({ 2100, Event::bend, 0, 0.0f });
    // The events were pushed out of time order; for example, the bend at 500 must come before the
    // note at 520. The stable sort fixes the order while keeping events that share a sample in the
    // order they were pushed.
    std::stable_sort (e.begin(), e.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    return e;
}

// Fails on the first sample that is NaN, infinite, subnormal or at least 100 in magnitude. It
// checks both channels at each index of the left channel.
void expectClean (const Stereo& s, const std::string& what)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        for (const float x : { s.left[i], s.right[i] })
        {
            ASSERT_TRUE (std::isfinite (x)) << what << " sample " << i;
            ASSERT_FALSE (std::fpclassify (x) == FP_SUBNORMAL) << what << " sample " << i;
            ASSERT_LT (std::fabs (x), 100.0f) << what << " sample " << i;
        }
}

// `which` 0 sets every described parameter to its minimum, and any other value sets it to its
// maximum. Slots past `parameterCount` keep their defaults.
std::vector<float> extreme (int id, int which)
{
    const auto d = vendrelsuite::describeInstrument (id);
    auto p = defaults (id);
    for (int i = 0; i < d.parameterCount; ++i)
        p[(size_t) i] = which == 0 ? d.parameters[i].minimum : d.parameters[i].maximum;
    return p;
}

} // namespace

TEST (InstrumentFamily, EveryProductHasItsRow)
{
    EXPECT_EQ (products().size(), 8u);
}

TEST (InstrumentFamily, NoNotesIsExactSilenceAtEveryRate)
{
    for (const int id : products())
        for (const double rate : rates)
        {
            auto e = makeEngine (id, rate);
            const auto p = defaults (id);
            // With no events, every output sample must compare equal to zero, so any noise floor,
            // DC offset or denormal residue fails the test.
            const auto out = play (*e, {}, 3000, p.data());
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE (out.left[i] == 0.0f && out.right[i] == 0.0f) << id << " at " << rate;
        }
}

TEST (InstrumentFamily, FloodsExtremesAndHostileAutomationStayFinite)
{
    for (const int id : products())
        for (const double rate : rates)
        {
            SCOPED_TRACE (testing::Message() << "ID " << id << " at " << rate);
            // All 128 notes on in one sample, all off a block later, 128 on at a block's last
            // sample, then bends and the busy phrase.
            std::vector<Event> flood;
            for (int n = 0; n < 128; ++n)
                flood.push_back ({ 0, Event::on, n, 1.0f });
            for (int n = 0; n < 128; ++n)
                flood.push_back ({ 512, Event::off, n });
            for (int n = 127; n >= 0; --n)
                flood.push_back ({ 1023, Event::on, n, (float) (n + 1) / 128.0f });
            flood.push_back ({ 1500, Event::bend, 0, 48.0f });
            flood.push_back ({ 2000, Event::allOff });
            for (auto e : busyPhrase())
            {
                // The phrase is shifted past the all-off at 2000, so its last event lands at 4200,
                // inside the 6000 samples played.
                e.sample += 2100;
                flood.push_back (e);
            }

            // 0 is the minima, 1 is the maxima and 2 is the defaults, each on a fresh engine.
            for (int which = 0; which < 3; ++which)
            {
                auto p = which == 2 ? defaults (id) : extreme (id, which);
                auto e = makeEngine (id, rate);
                expectClean (play (*e, flood, 6000, p.data()), "setting " + std::to_string (which));
            }

            // NaN, infinities and 1e30 in every parameter: the guard turns them into defaults or
            // range ends.
            auto e = makeEngine (id, rate);
            Stereo all;
            const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f };
            for (const float h : hostile)
            {
                // One engine plays all five hostile values in turn, so state left by one value
                // carries into the next.
                std::vector<float> p (vendrelsuite::maxParameters, h);
                expectClean (play (*e, busyPhrase(), 2500, p.data()), "hostile");
            }
        }
}

TEST (InstrumentFamily, BlockSplitsAndASecondPrepareChangeNothing)
{
    // The fixed seed makes the 64 block sizes, each between 1 and 700, the same on every run.
    std::mt19937 rng (17);
    std::vector<int> randomBlocks;
    for (int i = 0; i < 64; ++i)
        randomBlocks.push_back (std::uniform_int_distribution<int> (1, 700) (rng));

    for (const int id : products())
    {
        SCOPED_TRACE (testing::Message() << "ID " << id);
        const auto p = defaults (id);
        const auto events = busyPhrase();
        auto e = makeEngine (id, 48000.0);
        const auto whole = play (*e, events, 6000, p.data(), { 6000 });
        // This proves that the reference render is not silence, so the equality checks below
        // cannot pass trivially.
        bool sounding = false;
        for (const float x : whole.left)
            sounding = sounding || x != 0.0f;
        EXPECT_TRUE (sounding);

        for (const auto& blocks : std::vector<std::vector<int>> { { 1 }, { 7 }, { 64 }, { 512 }, randomBlocks })
        {
            auto split = makeEngine (id, 48000.0);
            const auto out = play (*split, events, 6000, p.data(), blocks);
            ASSERT_EQ (out.left, whole.left);
            ASSERT_EQ (out.right, whole.right);
        }

        // The played engine prepared again (twice) sounds like a fresh one.
        e->prepare (96000.0);
        e->pitchBend (5.0f);
        e->prepare (48000.0);
        const auto again = play (*e, events, 6000, p.data());
        ASSERT_EQ (again.left, whole.left);
        ASSERT_EQ (again.right, whole.right);
    }
}

TEST (InstrumentFamily, AllNotesOffEndsEverySoundAtOnce)
{
    for (const int id : products())
    {
        auto e = makeEngine (id, 48000.0);
        const auto p = defaults (id);
        std::vector<Event> events = busyPhrase();
        events.push_back ({ 2500, Event::allOff });
        const auto out = play (*e, events, 3000, p.data());
        // Every sample from the all-off at 2500 onward must be exactly zero, with no release tails
        // left.
        for (size_t i = 2500; i < out.left.size(); ++i)
            ASSERT_TRUE (out.left[i] == 0.0f && out.right[i] == 0.0f) << id << " sample " << i;
        EXPECT_EQ (e->activeVoices(), 0);
    }
}

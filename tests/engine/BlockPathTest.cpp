// The block path against the per-sample path: for every dynamics, time, colour (pitch included)
// and instrument product, at several rates, one engine takes every frame through process and a
// twin takes the same frames in runs of
// random length through processBlock, each run with one snapshot that moves from run to run.
// Outputs, gain reduction and meters must agree bit for bit after every run. The input has silent
// stretches (where a kernel may skip idle work) and a non-finite sample; now and then a run holds
// every parameter at its minimum exactly (where a kernel may skip a modulation of depth 0). The
// dynamics kernels' exact lanes run on each copy this processor can take: the SSE2 baseline
// always, AVX2 where it has it.

#include "engines/FastMathLanes.h"
#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/time/TimeEngine.h"
#include "../support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using vendrelsuite::ColourEngine;
using vendrelsuite::DynamicsEngine;
using vendrelsuite::InstrumentEngine;
using vendrelsuite::TimeEngine;

namespace
{

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

// Program material on the left, bursts with long fades on the right, exact silence (both signs of
// zero) at the start, while every state is still exactly zero, and again in the middle, while
// followers and filters ring out; one NaN near the end.
void makeInput (double rate, std::vector<float>& left, std::vector<float>& right)
{
    const int length = (int) (rate * 0.9);
    left = vendreltest::programSignal (length, rate, 11);
    right = vendreltest::burstySignal (length, rate, 12);
    for (const auto [from, to] : { std::pair { 0, length / 5 }, std::pair { length / 3, 2 * length / 3 } })
    {
        for (int i = from; i < to; ++i)
        {
            left[(size_t) i] = (i % 5 == 0) ? -0.0f : 0.0f;
            right[(size_t) i] = (i % 7 == 0) ? -0.0f : 0.0f;
        }
    }
    left[(size_t) (length - 100)] = std::numeric_limits<float>::quiet_NaN();
}

// Every run moves each parameter a little towards a target that changes now and then, as the
// host's smoothing would; now and then a run holds every minimum, a NaN (at `nanAt`) or no
// snapshot at all (the engine's stored values).
struct MovingParameters
{
    explicit MovingParameters (const vendrelsuite::ProductDescriptor& descriptor) : d (descriptor)
    {
        for (int j = 0; j < d.parameterCount; ++j)
            snapshot[(size_t) j] = goal[(size_t) j] = d.parameters[j].defaultValue;
    }

    const float* next (int runs, std::mt19937& random, int nanAt)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int j = 0; j < d.parameterCount; ++j)
        {
            const auto& spec = d.parameters[j];
            if (runs % 9 == 0)
                goal[(size_t) j] = spec.minimum + (spec.maximum - spec.minimum) * unit (random);
            snapshot[(size_t) j] += (goal[(size_t) j] - snapshot[(size_t) j]) * 0.3f;
        }
        run = snapshot;
        if (runs % 13 == 7)
            for (int j = 0; j < d.parameterCount; ++j)
                run[(size_t) j] = d.parameters[j].minimum;
        if (runs % 23 == 5 && d.parameterCount > 0)
            run[(size_t) nanAt] = std::numeric_limits<float>::quiet_NaN();
        return runs % 17 == 3 ? nullptr : run.data();
    }

    const vendrelsuite::ProductDescriptor& d;
    std::vector<float> snapshot = std::vector<float> ((size_t) vendrelsuite::maxParameters, 0.0f), goal = snapshot, run;
};

template <typename Engine>
void expectBlockPathMatchesFrames (int id)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE ("id " + std::to_string (id) + " at " + std::to_string (rate));
        Engine frameByFrame (id), block (id);
        frameByFrame.prepare (rate);
        block.prepare (rate);
        const auto& d = block.descriptor;

        std::vector<float> inL, inR;
        makeInput (rate, inL, inR);
        auto outL = inL, outR = inR;

        std::mt19937 random ((unsigned) id * 7919u + (unsigned) rate);
        std::uniform_int_distribution<int> runLength (1, 700);
        MovingParameters moving (d);

        const int length = (int) inL.size();
        for (int start = 0, runs = 0; start < length; ++runs)
        {
            const int n = std::min (runLength (random), length - start);
            const float* params = moving.next (runs, random, 0);

            std::vector<float> perL (inL.begin() + start, inL.begin() + start + n);
            std::vector<float> perR (inR.begin() + start, inR.begin() + start + n);
            for (int i = 0; i < n; ++i)
                frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params);
            block.processBlock (outL.data() + start, outR.data() + start, n, params);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (bits (perL[(size_t) i]), bits (outL[(size_t) (start + i)])) << "left frame " << start + i;
                ASSERT_EQ (bits (perR[(size_t) i]), bits (outR[(size_t) (start + i)])) << "right frame " << start + i;
            }
            ASSERT_EQ (bits (frameByFrame.gainReduction()), bits (block.gainReduction())) << "after frame " << start + n;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (bits (frameByFrame.meterValue (k)), bits (block.meterValue (k)));
            start += n;
        }
    }
}

// The instruments take no input: the runs are cut at note events instead, as the processor cuts
// them at MIDI events. Between runs both engines get the same events: chords that fill and
// overflow the 16 voices (stealing), re-strikes, note-offs of held and unheld keys, bends and now
// and then all notes off, so runs start idle, with voices in every envelope stage, and with
// release tails and drum pieces that end inside a run. The parameters move as for the effects,
// with the NaN visiting every position.
void expectInstrumentBlockPathMatchesFrames (int id)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE ("id " + std::to_string (id) + " at " + std::to_string (rate));
        InstrumentEngine frameByFrame (id), block (id);
        frameByFrame.prepare (rate);
        block.prepare (rate);
        const auto& d = block.descriptor;

        std::mt19937 random ((unsigned) id * 104729u + (unsigned) rate);
        std::uniform_int_distribution<int> runLength (1, 700), note (28, 100), action (0, 19);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        MovingParameters moving (d);

        auto both = [&] (auto&& event) {
            event (frameByFrame);
            event (block);
        };

        const int length = (int) (rate * 1.5);
        std::vector<float> perL, perR, outL, outR;
        for (int start = 0, runs = 0; start < length; ++runs)
        {
            switch (action (random))
            {
                case 0: case 1: case 2: case 3: case 4: case 5: { // a note
                    const int k = note (random);
                    const float velocity = 0.05f + unit (random);
                    both ([&] (InstrumentEngine& e) { e.noteOn (k, velocity); });
                    break;
                }
                case 6: { // a chord of 20: more than there are voices
                    const int base = note (random) - 20;
                    for (int k = 0; k < 20; ++k)
                        both ([&] (InstrumentEngine& e) { e.noteOn (base + 3 * k % 40, 0.7f); });
                    break;
                }
                case 7: case 8: case 9: case 10: case 11: { // a release, of a held key or not
                    const int k = note (random);
                    both ([&] (InstrumentEngine& e) { e.noteOff (k); });
                    break;
                }
                case 12: case 13: {
                    const float bend = unit (random) < 0.2f ? 0.0f : (unit (random) - 0.5f) * 8.0f;
                    both ([&] (InstrumentEngine& e) { e.pitchBend (bend); });
                    break;
                }
                case 14:
                    if (runs % 5 == 0)
                        both ([] (InstrumentEngine& e) { e.allNotesOff(); });
                    break;
                default: break;
            }

            const int n = std::min (runLength (random), length - start);
            const float* params = moving.next (runs, random, runs % d.parameterCount);

            perL.assign ((size_t) n, 0.0f);
            perR.assign ((size_t) n, 0.0f);
            outL.assign ((size_t) n, 1.0f); // the run path must overwrite whatever is there
            outR.assign ((size_t) n, -1.0f);
            for (int i = 0; i < n; ++i)
                frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params);
            block.processBlock (outL.data(), outR.data(), n, params);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (bits (perL[(size_t) i]), bits (outL[(size_t) i])) << "left frame " << start + i;
                ASSERT_EQ (bits (perR[(size_t) i]), bits (outR[(size_t) i])) << "right frame " << start + i;
            }
            ASSERT_EQ (frameByFrame.activeVoices(), block.activeVoices()) << "after frame " << start + n;
            start += n;
        }
    }
}

// Runs `check` on the baseline lane path and, where the processor has it, on AVX2, then puts the
// processor's own path back however the test ends.
template <typename Check>
void onEveryLanePath (Check&& check)
{
    namespace lanes = vendrelsuite::fp::lanes;
    const struct Restore
    {
        lanes::Path path = lanes::activePath();
        ~Restore() { lanes::usePath (path); }
    } restore;

    for (const auto path : { lanes::Path::baseline, lanes::Path::avx2 })
    {
        if (path == lanes::Path::avx2 && ! lanes::avx2Available())
            continue;
        lanes::usePath (path);
        SCOPED_TRACE (path == lanes::Path::avx2 ? "on AVX2" : "on the baseline");
        check();
    }
}

} // namespace

TEST (BlockPath, GivesThePerSampleBitsForEveryDynamicsProductRateAndSplit)
{
    onEveryLanePath ([] {
        for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
            if (vendrelsuite::familyOf (id) == vendrelsuite::Family::dynamics && vendrelsuite::dynamicsHasRow (id))
                expectBlockPathMatchesFrames<DynamicsEngine> (id);
    });
}

TEST (BlockPath, GivesThePerSampleBitsForEveryTimeProductRateAndSplit)
{
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::familyOf (id) == vendrelsuite::Family::time && vendrelsuite::timeHasRow (id))
            expectBlockPathMatchesFrames<TimeEngine> (id);
}

TEST (BlockPath, GivesThePerSampleBitsForEveryColourProductRateAndSplit)
{
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::familyOf (id) == vendrelsuite::Family::colour && vendrelsuite::colourHasRow (id))
            expectBlockPathMatchesFrames<ColourEngine> (id);
}

TEST (BlockPath, GivesThePerSampleBitsForEveryInstrumentRateSplitAndNoteEvent)
{
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::familyOf (id) == vendrelsuite::Family::instrument && vendrelsuite::instrumentHasRow (id))
            expectInstrumentBlockPathMatchesFrames (id);
}

// Two engines of one dynamics product prepared at 48 kHz (one to take frames, one runs), and the
// product's defaults as a snapshot.
struct Twins
{
    explicit Twins (int id) : frameByFrame (id), block (id)
    {
        frameByFrame.prepare (rate);
        block.prepare (rate);
        for (int j = 0; j < block.descriptor.parameterCount; ++j)
            params[(size_t) j] = block.descriptor.parameters[j].defaultValue;
    }

    static constexpr double rate = 48000.0;
    DynamicsEngine frameByFrame, block;
    std::vector<float> params = std::vector<float> ((size_t) vendrelsuite::maxParameters, 0.0f);
};

// Vannet's idle runs skip everything but the programme level, which keeps falling through the
// silence after its mean square and reduction have reached 0 (three times the recovery time) and
// then sets the release of the next reduction. With the shortest recovery the silence reaches
// that state within seconds; the block path must be seen in it and give the per-frame bits
// throughout, the programme level and the saturators' last inputs included, and after the
// signal returns.
TEST (BlockPath, VannetIdleRunsCarryTheFallingProgrammeLevel)
{
    Twins twins (4);
    auto& [frameByFrame, block, params] = twins;
    params[2] = 60.0f; // recovery, the shortest

    constexpr double rate = Twins::rate;
    const int burst = (int) (0.3 * rate), silence = (int) (8.0 * rate);
    std::vector<float> left (2 * burst + silence, 0.0f), right = left;
    const auto signalL = vendreltest::programSignal (burst, rate, 3), signalR = vendreltest::burstySignal (burst, rate, 4);
    for (int i = 0; i < burst; ++i)
    {
        left[(size_t) i] = left[(size_t) (burst + silence + i)] = signalL[(size_t) i];
        right[(size_t) i] = right[(size_t) (burst + silence + i)] = -signalR[(size_t) i];
    }
    for (int i = burst; i < burst + silence; i += 3)
        left[(size_t) i] = -0.0f;

    bool idleWhileTheProgrammeFalls = false;
    for (int start = 0; start < (int) left.size(); start += 512)
    {
        const int n = std::min (512, (int) left.size() - start);
        std::vector<float> perL (left.begin() + start, left.begin() + start + n), perR (right.begin() + start, right.begin() + start + n);
        for (int i = 0; i < n; ++i)
            frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params.data());
        block.processBlock (left.data() + start, right.data() + start, n, params.data());
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (bits (perL[(size_t) i]), bits (left[(size_t) (start + i)])) << "left frame " << start + i;
            ASSERT_EQ (bits (perR[(size_t) i]), bits (right[(size_t) (start + i)])) << "right frame " << start + i;
        }
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ (bits (frameByFrame.envelope[k]), bits (block.envelope[k])) << "level " << k << " after frame " << start + n;
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_EQ (bits (frameByFrame.halfBandPrevious[c]), bits (block.halfBandPrevious[c]));
            ASSERT_EQ (frameByFrame.halfBandSmooth[c], block.halfBandSmooth[c]);
        }
        idleWhileTheProgrammeFalls = idleWhileTheProgrammeFalls
            || (start < burst + silence && block.envelope[0] == 0.0f && block.envelope[2] == 0.0f && block.envelope[1] > 0.0f);
    }
    EXPECT_TRUE (idleWhileTheProgrammeFalls);
}

// Jostra's resonators take the dry input in parallel and round their outputs to single precision
// as they are: a full-scale square wave on the first formant rings past the largest float, and
// the per-frame model's sums then carry infinities. The run kernel must give those same bits, not
// the held values of the equalisers' cascade step.
TEST (BlockPath, JostraResonatorsOverflowAsThePerFrameModelDoes)
{
    Twins twins (20);
    auto& [frameByFrame, block, params] = twins;
    params[3] = 0.0f;   // depth: the first formant stays at 800 Hz
    params[4] = 15.0f;  // resonance

    const int length = 4096;
    std::vector<float> left (length), right (length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = (i / 30) % 2 == 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        right[(size_t) i] = 0.5f * left[(size_t) i];
    }
    auto perL = left, perR = right;
    for (int i = 0; i < length; ++i)
        frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params.data());
    for (int start = 0; start < length; start += 256)
        block.processBlock (left.data() + start, right.data() + start, 256, params.data());

    int overflowed = 0;
    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ (bits (perL[(size_t) i]), bits (left[(size_t) i])) << "left frame " << i;
        ASSERT_EQ (bits (perR[(size_t) i]), bits (right[(size_t) i])) << "right frame " << i;
        overflowed += std::isfinite (perL[(size_t) i]) ? 0 : 1;
    }
    EXPECT_GT (overflowed, 0);
}

// The equalisers' cascades hold a section output that rounds past the largest float at the
// largest float, so the next section never takes an infinity. With every parameter at its
// maximum and a full-scale square wave near the largest float, stages overflow on many frames;
// the run kernels (the pipelined pair groups) must hold exactly where the per-frame model holds,
// in runs that cut the pipeline at odd places, on either lane path.
TEST (BlockPath, EqualiserCascadesHoldOverflowingStagesAsThePerFrameModelDoes)
{
    onEveryLanePath ([] {
        for (int id = 11; id <= 18; ++id)
        {
            SCOPED_TRACE (id);
            Twins twins (id);
            auto& [frameByFrame, block, params] = twins;
            for (int j = 0; j < block.descriptor.parameterCount; ++j)
                params[(size_t) j] = block.descriptor.parameters[j].maximum;

            const int length = 3000;
            std::vector<float> left (length), right (length);
            for (int i = 0; i < length; ++i)
            {
                left[(size_t) i] = (i / 40) % 2 == 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
                right[(size_t) i] = (i / 7) % 2 == 0 ? 0.9f * std::numeric_limits<float>::max() : -0.5f;
            }
            auto perL = left, perR = right;
            for (int i = 0; i < length; ++i)
                frameByFrame.process (&perL[(size_t) i], &perR[(size_t) i], params.data());
            for (int start = 0, run = 1; start < length; start += run, run = run * 7 % 173 + 1)
                block.processBlock (left.data() + start, right.data() + start, std::min (run, length - start), params.data());

            for (int i = 0; i < length; ++i)
            {
                ASSERT_EQ (bits (perL[(size_t) i]), bits (left[(size_t) i])) << "left frame " << i;
                ASSERT_EQ (bits (perR[(size_t) i]), bits (right[(size_t) i])) << "right frame " << i;
            }
            for (const auto& s : block.sections)
                ASSERT_TRUE (std::isfinite (s.z1) && std::isfinite (s.z2));
        }
    });
}

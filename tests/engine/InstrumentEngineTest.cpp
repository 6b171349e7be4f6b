// The instrument engine's note contract, voice allocation, envelope, pitch and output stage,
// mostly through Korvith (55), the polyphonic product whose model is part of the core.

#include "tests/support/InstrumentReference.h"

#include <gtest/gtest.h>

using namespace instref;
using vendrelsuite::InstrumentEngine;

namespace
{

int voiceOf (const InstrumentEngine& e, int note)
{
    for (int i = 0; i < InstrumentEngine::voiceCount; ++i)
        if (e.voice (i).note == note)
            return i;
    return -1;
}

void run (InstrumentEngine& e, int samples, const float* p = nullptr)
{
    float l, r;
    for (int i = 0; i < samples; ++i)
        e.process (&l, &r, p);
}

} // namespace

TEST (InstrumentEngine, SilentBeforePrepareAndForIdsWithoutARow)
{
    InstrumentEngine unprepared (55);
    unprepared.noteOn (60, 1.0f);
    float l = 1.0f, r = 1.0f;
    unprepared.process (&l, &r, nullptr);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);

    auto unknown = makeEngine (63, 48000.0);
    unknown->noteOn (60, 1.0f);
    l = r = 1.0f;
    unknown->process (&l, &r, nullptr);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    EXPECT_EQ (unknown->latencySamples(), 0);
}

TEST (InstrumentEngine, SeventeenthHeldNoteStealsTheOldest)
{
    auto e = makeEngine (55, 48000.0);
    for (int n = 0; n < 16; ++n)
    {
        e->noteOn (40 + n, 0.5f);
        run (*e, 3);
    }
    EXPECT_EQ (e->activeVoices(), 16);
    EXPECT_EQ (voiceOf (*e, 40), 0);
    e->noteOn (90, 0.5f);
    EXPECT_EQ (voiceOf (*e, 40), -1);
    EXPECT_EQ (voiceOf (*e, 90), 0);
    EXPECT_EQ (e->voice (0).level, 0.0f);

    // The next steal takes the second-oldest.
    e->noteOn (91, 0.5f);
    EXPECT_EQ (voiceOf (*e, 41), -1);
    EXPECT_EQ (voiceOf (*e, 91), 1);
}

TEST (InstrumentEngine, AReleasedVoiceIsStolenBeforeAnyHeldOne)
{
    auto e = makeEngine (55, 48000.0);
    for (int n = 0; n < 16; ++n)
        e->noteOn (40 + n, 0.5f);
    run (*e, 100);
    e->noteOff (50); // the newest but one, released but still sounding
    run (*e, 10);
    ASSERT_EQ (voiceOf (*e, 50), 10);
    e->noteOn (100, 0.5f);
    EXPECT_EQ (voiceOf (*e, 100), 10);
    EXPECT_NE (voiceOf (*e, 40), -1); // the oldest held note survives
}

TEST (InstrumentEngine, ReStrikeReusesTheVoiceAndRestartsTheAttack)
{
    auto e = makeEngine (55, 48000.0);
    e->noteOn (60, 1.0f);
    e->noteOn (64, 1.0f);
    run (*e, 2000);
    ASSERT_GT (e->voice (0).level, 0.5f);
    e->noteOff (60);
    run (*e, 10);
    e->noteOn (60, 0.25f);
    EXPECT_EQ (voiceOf (*e, 60), 0);
    EXPECT_EQ (e->voice (0).level, 0.0f);
    EXPECT_EQ (e->voice (0).stage, 1);
    EXPECT_TRUE (e->voice (0).gate);
    EXPECT_EQ (e->voice (0).velocity, 0.25f);
    EXPECT_EQ (e->voice (0).stamp, 3u);
    run (*e, 1);
    EXPECT_FLOAT_EQ (e->voice (0).level, (float) (1.0 / (0.008 * 48000.0)));
}

TEST (InstrumentEngine, NoteInputsOutsideTheContract)
{
    auto e = makeEngine (55, 48000.0);
    e->noteOn (128, 1.0f);
    e->noteOn (-1, 1.0f);
    e->noteOn (60, std::nanf (""));
    e->noteOn (61, std::numeric_limits<float>::infinity());
    EXPECT_EQ (e->activeVoices(), 0);

    e->noteOn (60, 7.0f);
    EXPECT_EQ (e->voice (0).velocity, 1.0f);
    e->noteOn (60, 0.0f); // velocity 0 is a note-off
    EXPECT_FALSE (e->voice (0).gate);
    EXPECT_EQ (e->voice (0).stage, 4);
    e->noteOff (300); // ignored

    e->pitchBend (60.0f);
    EXPECT_EQ (e->bend(), 48.0);
    e->pitchBend (-1.0e9f);
    EXPECT_EQ (e->bend(), -48.0);
    e->pitchBend (std::nanf (""));
    EXPECT_EQ (e->bend(), 0.0);

    e->noteOn (70, 1.0f);
    e->allNotesOff();
    EXPECT_EQ (e->activeVoices(), 0);
    float l = 1.0f, r = 1.0f;
    e->process (&l, &r, nullptr);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST (InstrumentEngine, EnvelopeAttackSustainZeroAndReleaseToExactSilence)
{
    auto p = settings (55, { { "attack", 0.001f }, { "sustain", 0.0f }, { "decay", 0.05f }, { "release", 0.01f } });
    auto e = makeEngine (55, 48000.0);
    e->noteOn (60, 1.0f);

    // 1 ms at 48 kHz: full level after 48 steps of 1/48 (one more for float rounding).
    int steps = 0;
    while (e->voice (0).stage == 1 && steps < 100)
    {
        run (*e, 1, p.data());
        ++steps;
    }
    EXPECT_GE (steps, 48);
    EXPECT_LE (steps, 49);
    EXPECT_EQ (e->voice (0).level, 1.0f);

    // Sustain 0: the held voice decays to level 0 and stays allocated in stage 3.
    run (*e, 48000, p.data());
    EXPECT_EQ (e->voice (0).stage, 3);
    EXPECT_EQ (e->voice (0).level, 0.0f);
    EXPECT_EQ (e->activeVoices(), 1);
    float l, r;
    e->process (&l, &r, p.data());
    EXPECT_EQ (l, 0.0f);

    // Release from full level: freed once below 1e-5, then the output is exact 0.
    parameter (55, "sustain", p, 1.0f);
    run (*e, 10, p.data());
    e->noteOff (60);
    int released = 0;
    while (e->activeVoices() > 0 && released < 48000)
    {
        run (*e, 1, p.data());
        ++released;
    }
    // level * e^(-9 n / (R sr)) < 1e-5 after n = ln(1e5) R sr / 9 = 614 samples.
    EXPECT_NEAR (released, 614, 2);
    for (int i = 0; i < 100; ++i)
    {
        e->process (&l, &r, p.data());
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

// A4 measured from the audio on each tonal product with its tuning at neutral values; the pitch
// wheel at its top (+1.99976 semitones) gives 493.8 Hz.
struct PitchCase
{
    int id;
    std::vector<std::pair<const char*, float>> neutral;
};

const std::vector<PitchCase> pitchCases {
    { 55, { { "detune", 0.0f }, { "lfodepth", 0.0f }, { "sustain", 1.0f } } },
    { 56, { { "sub", 0.0f }, { "sustain", 1.0f } } },
    { 57, { { "index2", 0.0f }, { "index3", 0.0f }, { "index4", 0.0f }, { "sustain", 1.0f } } },
    { 58, { { "sustain", 1.0f }, { "scandepth", 0.0f } } },
    { 59, { { "sustain", 1.0f }, { "inharmonic", 0.0f }, { "tremdepth", 0.0f } } },
    { 60, { { "draw16", 0.0f }, { "draw513", 0.0f }, { "percussion", 0.0f }, { "leakage", 0.0f } } },
    { 62, { { "drop", 0.0f }, { "click", 0.0f }, { "sustain", 1.0f } } },
};

TEST (InstrumentEngine, A4MeasuresFourFortyAndTheWheelTopAWholeToneUp)
{
    for (const auto& c : pitchCases)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const float wheel : { 0.0f, 1.9997559f })
            {
                SCOPED_TRACE (testing::Message() << "ID " << c.id << " at " << rate << " wheel " << wheel);
                auto p = defaults (c.id);
                for (const auto& [name, value] : c.neutral)
                    parameter (c.id, name, p, value);
                auto e = makeEngine (c.id, rate);
                const std::vector<Event> events { { 0, Event::bend, 0, wheel }, { 0, Event::on, 69, 0.8f } };
                const auto out = play (*e, events, (int) rate, p.data());
                const double expected = 440.0 * std::exp2 ((double) wheel / 12.0);
                const double measured = measureFrequency (out.left, rate, expected, (size_t) (rate / 2));
                EXPECT_LT (std::fabs (cents (measured, expected)), 1.0) << measured;
                EXPECT_NEAR (measured, wheel > 0.0f ? 493.8 : 440.0, 0.1);
            }
}

TEST (InstrumentEngine, FrequenciesStayBelowTheRateLimitAt8k)
{
    // Note 127 asks for 12.5 kHz; at 8 kHz the base frequency stops at 0.44 sr = 3520 Hz.
    auto p = settings (55, { { "detune", 0.0f }, { "lfodepth", 0.0f }, { "sustain", 1.0f }, { "cutoff", 18000.0f } });
    auto e = makeEngine (55, 8000.0);
    const auto out = play (*e, { { 0, Event::on, 127, 1.0f } }, 16000, p.data());
    EXPECT_NEAR (measureFrequency (out.left, 8000.0, 3520.0, 4000), 3520.0, 0.5);
}

TEST (InstrumentEngine, KorvithSpreadsNotesAcrossTheStereoImage)
{
    // Note 63 (63 mod 7 = 0) sits at -0.7 spread: left gain sqrt(0.85), right sqrt(0.15).
    auto p = settings (55, { { "spread", 1.0f } });
    auto e = makeEngine (55, 48000.0);
    const auto out = play (*e, { { 0, Event::on, 63, 1.0f } }, 4000, p.data());
    for (int i = 1000; i < 4000; i += 97)
        if (out.right[(size_t) i] != 0.0f)
            EXPECT_NEAR (out.left[(size_t) i] / out.right[(size_t) i], std::sqrt (0.85 / 0.15), 1e-4);
}

TEST (InstrumentEngine, LanquistPlaysLegatoAndReturnsToTheHeldNote)
{
    auto p = defaults (56);
    auto e = makeEngine (56, 48000.0);
    e->noteOn (60, 0.9f);
    run (*e, 3000, p.data());
    const auto& v = e->voice (0);
    const float levelBefore = v.level;
    ASSERT_GT (levelBefore, 0.5f);
    const int stage = v.stage;

    // E while C is held: same voice, no new attack, the pitch glides by 1 - e^(-1/(G sr)).
    e->noteOn (64, 0.5f);
    EXPECT_EQ (v.note, 64);
    EXPECT_EQ (v.stage, stage);
    EXPECT_EQ (v.velocity, 0.5f);
    run (*e, 1, p.data());
    EXPECT_DOUBLE_EQ (v.pitch, 60.0 + 4.0 * (1.0 - std::exp (-1.0 / ((double) 0.08f * 48000.0))));
    EXPECT_GT (v.level, levelBefore * 0.95f);
    EXPECT_EQ (e->activeVoices(), 1);
    run (*e, 48000, p.data());
    EXPECT_NEAR (v.pitch, 64.0, 1e-4); // 4 e^(-12.5) away after one second

    // Releasing E returns to C, still held, with C's velocity; releasing C starts the release.
    e->noteOff (64);
    EXPECT_EQ (v.note, 60);
    EXPECT_TRUE (v.gate);
    EXPECT_NE (v.stage, 4);
    EXPECT_EQ (v.velocity, 0.9f);
    e->noteOff (60);
    EXPECT_FALSE (v.gate);
    EXPECT_EQ (v.stage, 4);

    // A key after the release has freed the voice starts a fresh attack at its own pitch.
    run (*e, 48000, p.data());
    EXPECT_EQ (e->activeVoices(), 0);
    e->noteOn (48, 1.0f);
    EXPECT_EQ (v.pitch, 48.0);
    EXPECT_EQ (v.level, 0.0f);
    EXPECT_EQ (v.stage, 1);
}

TEST (InstrumentEngine, LanquistWithoutSubOrPulseIsAPlainSawIntoTheFilter)
{
    // shape 0 and sub 0: the pulse width no longer matters, and the output is the saw alone.
    auto p = settings (56, { { "shape", 0.0f }, { "sub", 0.0f }, { "pulse", 0.1f } });
    const std::vector<Event> notes { { 0, Event::on, 45, 1.0f }, { 5000, Event::on, 57, 0.5f }, { 9000, Event::off, 57 } };
    auto a = makeEngine (56, 48000.0);
    const auto narrow = play (*a, notes, 12000, p.data());
    parameter (56, "pulse", p, 0.9f);
    auto b = makeEngine (56, 48000.0);
    const auto wide = play (*b, notes, 12000, p.data());
    EXPECT_EQ (narrow.left, wide.left);

    parameter (56, "shape", p, 0.5f);
    auto c = makeEngine (56, 48000.0);
    EXPECT_NE (play (*c, notes, 12000, p.data()).left, wide.left);
}

TEST (InstrumentEngine, MarrowenWithoutModulationIsASineAtRatioOneAndAlgorithmBlendsInOperatorThree)
{
    auto p = defaults (57);
    for (const char* name : { "index2", "index3", "index4", "feedback" })
        parameter (57, name, p, 0.0f);
    parameter (57, "sustain", p, 1.0f);
    parameter (57, "ratio1", p, 2.0f);
    parameter (57, "ratio3", p, 3.0f);
    for (const float algorithm : { 0.0f, 1.0f })
    {
        parameter (57, "algorithm", p, algorithm);
        auto e = makeEngine (57, 48000.0);
        const auto out = play (*e, { { 0, Event::on, 57, 1.0f } }, 48000, p.data());
        // The sine at 2 x 220 Hz; with algorithm 1 half of it plus half of operator 3 at 660 Hz.
        EXPECT_NEAR (measureFrequency (out.left, 48000.0, 440.0, 24000), 440.0, 0.01);
        double peak = 0.0;
        for (size_t i = 24000; i < 48000; ++i)
            peak = std::max (peak, (double) std::fabs (out.left[i]));
        const double sine = 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5); // -9 dB, centre pan
        if (algorithm == 0.0f)
            EXPECT_NEAR (peak, sine, sine * 0.01);
        else
            EXPECT_NEAR (measureFrequency (out.left, 48000.0, 660.0, 24000), 660.0, 0.01);
    }
}

TEST (InstrumentEngine, NessaryLowNotesReadLevelOneWithItsSixtyFourHarmonics)
{
    // Note 21 (27.5 Hz): 128 harmonics would fit, yet level 1 is the richest that is read, so
    // harmonic 100 is absent while harmonic 60 is there.
    auto p = settings (58, { { "sustain", 1.0f }, { "scandepth", 0.0f }, { "cutoff", 18000.0f }, { "resonance", 0.0f } });
    auto e = makeEngine (58, 48000.0);
    const auto out = play (*e, { { 0, Event::on, 21, 1.0f } }, 48000, p.data());
    const double h10 = magnitudeAt (out.left, 48000.0, 275.0, 16000, 32000);
    EXPECT_GT (magnitudeAt (out.left, 48000.0, 60 * 27.5, 16000, 32000), h10 * 1e-2);
    EXPECT_LT (magnitudeAt (out.left, 48000.0, 100 * 27.5, 16000, 32000), h10 * 1e-4);
}

TEST (InstrumentEngine, OrrindelTineModulationFadesSoSustainedNotesTurnSineLike)
{
    // Tone 0 leaves the fundamental and its modulation by partial 1. Against the same note with
    // "tine" 0 (no modulation) the difference is large at the strike and has faded (e^(-6 t))
    // a second later.
    auto p = settings (59, { { "tone", 0.0f }, { "sustain", 1.0f }, { "decay", 12.0f }, { "tremdepth", 0.0f } });
    std::vector<float> out[2];
    for (const float tine : { 0.0f, 1.0f })
    {
        parameter (59, "tine", p, tine);
        auto e = makeEngine (59, 48000.0);
        out[tine > 0.0f ? 1 : 0] = play (*e, { { 0, Event::on, 57, 1.0f } }, 72000, p.data()).left;
    }
    auto difference = [&] (size_t from) {
        double d = 0.0, peak = 0.0;
        for (size_t i = from; i < from + 2000; ++i)
        {
            d = std::max (d, (double) std::fabs (out[1][i] - out[0][i]));
            peak = std::max (peak, (double) std::fabs (out[0][i]));
        }
        return d / peak;
    };
    EXPECT_GT (difference (500), 0.5);
    EXPECT_LT (difference (60000), 1e-2);
}

TEST (InstrumentEngine, PalowinDrawbarsPercussionAndLeakage)
{
    auto p = defaults (60);
    for (int i = 5; i <= 13; ++i)
        p[(size_t) i] = 0.0f;
    parameter (60, "percussion", p, 0.0f);
    parameter (60, "leakage", p, 0.0f);
    parameter (60, "depth", p, 0.0f);
    parameter (60, "output", p, 0.0f);
    const std::vector<Event> chord { { 0, Event::on, 48, 1.0f }, { 0, Event::on, 55, 1.0f }, { 0, Event::on, 69, 1.0f } };

    // Every drawbar, percussion and leakage at 0: silence, with voices sounding.
    auto silent = makeEngine (60, 48000.0);
    const auto quiet = play (*silent, chord, 4800, p.data());
    EXPECT_EQ (silent->activeVoices(), 3);
    for (const float x : quiet.left)
        ASSERT_EQ (x, 0.0f);

    // "draw8" alone at 8: the key's wheel, a sine of amplitude 0.23 (times the output stage's
    // 0.35 and the centre pan's sqrt(1/2)) at the key's pitch.
    parameter (60, "draw8", p, 8.0f);
    auto e = makeEngine (60, 48000.0);
    const auto out = play (*e, { { 0, Event::on, 69, 1.0f } }, 48000, p.data());
    double peak = 0.0;
    for (size_t i = 4800; i < out.left.size(); ++i)
        peak = std::max (peak, (double) std::fabs (out.left[i]));
    EXPECT_NEAR (peak, 0.23 * 0.35 * std::sqrt (0.5), 1e-4);
    EXPECT_NEAR (measureFrequency (out.left, 48000.0, 440.0, 24000), 440.0, 0.01);
}

TEST (InstrumentEngine, QuarrinPiecesAreOneShotsAndTheClosedHatChokesTheOpenOne)
{
    const auto p = defaults (61);
    auto e = makeEngine (61, 48000.0);
    for (const int note : { 20, 34, 54, 58, 60, 127 })
        e->noteOn (note, 1.0f);
    EXPECT_EQ (e->activeVoices(), 0);

    // Note-offs and zero velocities change nothing, sample for sample.
    const std::vector<Event> hits { { 0, Event::on, 36, 1.0f }, { 200, Event::on, 49, 0.7f }, { 400, Event::on, 46, 0.9f } };
    auto withOffs = hits;
    withOffs.push_back ({ 300, Event::off, 36 });
    withOffs.push_back ({ 500, Event::on, 49, 0.0f });
    withOffs.push_back ({ 600, Event::off, 46 });
    std::stable_sort (withOffs.begin(), withOffs.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    auto plain = makeEngine (61, 48000.0);
    auto offs = makeEngine (61, 48000.0);
    EXPECT_EQ (play (*plain, hits, 4000, p.data()).left, play (*offs, withOffs, 4000, p.data()).left);

    // 42 and 44 cut a ringing open hat at once; the cymbal keeps ringing.
    for (const int closed : { 42, 44 })
    {
        auto kit = makeEngine (61, 48000.0);
        play (*kit, { { 0, Event::on, 46, 1.0f }, { 0, Event::on, 51, 1.0f } }, 2000, p.data());
        ASSERT_EQ (kit->activeVoices(), 2);
        kit->noteOn (closed, 1.0f);
        EXPECT_EQ (voiceOf (*kit, 46), -1);
        EXPECT_NE (voiceOf (*kit, 51), -1);
        EXPECT_EQ (kit->voice (voiceOf (*kit, closed)).piece, 2);
    }
}

TEST (InstrumentEngine, QuarrinKickFreesItselfAfterFifteenDecayTails)
{
    // decay 0.6 and tail 0.5: T = 0.6 s, so the kick is freed once its time passes 9 s.
    const auto p = defaults (61);
    auto e = makeEngine (61, 8000.0);
    e->noteOn (36, 1.0f);
    run (*e, 8000 * 9 - 10, p.data());
    EXPECT_EQ (e->activeVoices(), 1);
    run (*e, 20, p.data());
    EXPECT_EQ (e->activeVoices(), 0);
    float l = 1.0f, r = 1.0f;
    e->process (&l, &r, p.data());
    EXPECT_EQ (l, 0.0f);
}

TEST (InstrumentEngine, RostelleWithoutDropOrClickIsADrivenSineAtTheKeyPlusTune)
{
    auto p = settings (62, { { "drop", 0.0f }, { "click", 0.0f }, { "sustain", 1.0f }, { "pitch", -12.0f } });
    auto e = makeEngine (62, 48000.0);
    const auto out = play (*e, { { 0, Event::on, 81, 1.0f } }, 48000, p.data());
    EXPECT_NEAR (measureFrequency (out.left, 48000.0, 440.0, 24000), 440.0, 0.01);

    // With the drop the pitch starts an octave up and falls back within a few "dropdecay".
    parameter (62, "drop", p, 12.0f);
    parameter (62, "pitch", p, 0.0f);
    parameter (62, "glide", p, 0.0f);
    auto dropping = makeEngine (62, 48000.0);
    const auto fall = play (*dropping, { { 0, Event::on, 57, 1.0f } }, 48000, p.data());
    EXPECT_NEAR (measureFrequency (fall.left, 48000.0, 220.0, 24000), 220.0, 0.01);
    EXPECT_GT (magnitudeAt (fall.left, 48000.0, 440.0, 0, 1024), magnitudeAt (fall.left, 48000.0, 220.0, 0, 1024));
}

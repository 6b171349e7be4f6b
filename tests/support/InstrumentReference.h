/*
 * Renders the instrument products one sample at a time. Reference takes note, bend and all-off
 * calls between process calls in the same order as the engine. Each process call clamps
 * parameters, advances the shared LFO and, for ID 60, a bank of 176 sine wheels. It then takes
 * every active voice in list order through the envelope and the ID's generator, pans it and sums.
 * Voices sit in a fixed list of 16. The mono IDs use only the first voice plus a per-note stamp
 * table for last-note priority. play feeds the same event list to an engine or a Reference so
 * their outputs can be compared.
 */
#pragma once
// Slow reference models of the instrument products, written from the formulas without sharing
// code with the engine: no caches, every coefficient worked out again on every sample, voices
// kept in a plain list. Each step rounds to single precision where the engine's numerics do
// (levels, velocities, filter states and the voice's mono sample are floats; frequencies,
// phases, times and coefficients doubles; tanh arguments rounded to float first), so the
// models must agree with the engine bit for bit.
//
// Also the note events and a driver that plays a timed phrase into an engine in blocks.

#include "engines/instrument/InstrumentEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace instref
{

constexpr double pi = 3.14159265358979323846;

//==============================================================================
// Events and the driver

struct Event
{
    enum Kind { on, off, bend, allOff };
    // The sample index the event takes effect at; value carries the velocity for on and the
    // semitones for bend.
    int sample;
    Kind kind;
    int note = 0;
    float value = 0.0f;
};

// Target may be the engine or a Reference, since both expose noteOn, noteOff, pitchBend and
// allNotesOff.
template <typename Target>
void apply (Target& t, const Event& e)
{
    switch (e.kind)
    {
        case Event::on: t.noteOn (e.note, e.value); break;
        case Event::off: t.noteOff (e.note); break;
        case Event::bend: t.pitchBend (e.value); break;
        case Event::allOff: t.allNotesOff(); break;
    }
}

struct Stereo
{
    std::vector<float> left, right;
};

// Plays events (sorted by sample) for n samples with fixed parameters, in blocks of the given
// sizes (cycled); each block handles the events due at each of its samples before that sample,
// as the processor's block routine does.
template <typename Target>
Stereo play (Target& t, const std::vector<Event>& events, int n, const float* params,
             const std::vector<int>& blocks = { 512 })
{
    Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    size_t next = 0, blockIndex = 0;
    for (int start = 0; start < n;)
    {
        // A block size below 1 counts as 1, so the loop always advances; for example, sizes {3, 5}
        // give block starts at 0, 3, 8 and 11.
        const int end = std::min (n, start + std::max (1, blocks[blockIndex++ % blocks.size()]));
        for (int i = start; i < end; ++i)
        {
            // Events sharing a sample are applied in list order, and an event whose sample has
            // already passed is applied at the first sample still to come.
            while (next < events.size() && events[next].sample <= i)
                apply (t, events[next++]);
            t.process (&out.left[(size_t) i], &out.right[(size_t) i], params);
        }
        start = end;
    }
    return out;
}

inline std::unique_ptr<vendrelsuite::InstrumentEngine> makeEngine (int id, double rate)
{
    auto e = std::make_unique<vendrelsuite::InstrumentEngine> (id);
    e->prepare (rate);
    return e;
}

inline std::vector<float> defaults (int id)
{
    const auto d = vendrelsuite::describeInstrument (id);
    // The vector holds maxParameters values, so any slot past the product's count stays 0.
    std::vector<float> p (vendrelsuite::maxParameters, 0.0f);
    for (int i = 0; i < d.parameterCount; ++i)
        p[(size_t) i] = d.parameters[i].defaultValue;
    return p;
}

inline float parameter (int id, const char* name, std::vector<float>& p, float value)
{
    const auto d = vendrelsuite::describeInstrument (id);
    for (int i = 0; i < d.parameterCount; ++i)
        if (std::string (d.parameters[i].id) == name)
            return p[(size_t) i] = value;
    ADD_FAILURE() << "no parameter " << name << " on " << id;
    return 0.0f;
}

// The defaults of a product with some parameters set by id.
inline std::vector<float> settings (int id, std::initializer_list<std::pair<const char*, float>> values)
{
    auto p = defaults (id);
    for (const auto& [name, value] : values)
        parameter (id, name, p, value);
    return p;
}

// The frequency of the strongest partial near `guess`, from the audio: the phase of a
// Hann-windowed DFT at the guess, read over two windows 10 ms apart, turns by 2 pi (f - guess)
// per second. Valid for |f - guess| below 50 Hz; leakage from other partials is far below the
// cent this is used for.
inline double measureFrequency (const std::vector<float>& x, double rate, double guess, size_t from)
{
    // The window is 8192 samples and the gap is 10 ms, which is 480 samples at 48 kHz; x needs
    // from + gap + 8192 samples.
    const size_t window = 8192, gap = (size_t) (rate * 0.01);
    auto bin = [&] (size_t start) {
        std::complex<double> sum;
        for (size_t n = 0; n < window; ++n)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) n / (double) window);
            const double t = (double) (start + n);
            sum += w * (double) x[start + n] * std::polar (1.0, -2.0 * pi * guess * t / rate);
        }
        return sum;
    };
    // For example, a partial 10 Hz above guess turns 0.2 pi over the 10 ms gap, and 0.2 pi * rate
    // / (2 pi * 480) at 48 kHz gives back 10 Hz.
    const double turn = std::arg (bin (from + gap) / bin (from));
    return guess + turn * rate / (2.0 * pi * (double) gap);
}

// Magnitude of the Hann-windowed DFT at a frequency, over n samples from `from`.
inline double magnitudeAt (const std::vector<float>& x, double rate, double frequency, size_t from, size_t n)
{
    std::complex<double> sum;
    for (size_t k = 0; k < n; ++k)
        sum += (0.5 - 0.5 * std::cos (2.0 * pi * (double) k / (double) n)) * (double) x[from + k]
             * std::polar (1.0, -2.0 * pi * frequency * (double) k / rate);
    return std::abs (sum);
}

// A ratio of 2 gives 1200 cents and a ratio of 1 gives 0.
inline double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

//==============================================================================
// The reference instrument

struct RefVoice
{
    // note -1 marks a free voice. stage runs 1 attack, 2 decay, 3 sustain, 4 release. stamp orders
    // voices for stealing. pitch is in semitones and glides in mono. time counts seconds since the
    // voice started.
    int note = -1, stage = 0, piece = 0;
    bool gate = false;
    std::uint64_t stamp = 0;
    double pitch = 60.0, time = 0.0;
    float velocity = 0.0f, level = 0.0f, feedback = 0.0f, s1 = 0.0f, s2 = 0.0f, noise = 0.0f;
    double ph[6] {};
};

// A polynomial correction spread over one step on each side of the phase wrap. At t = 0 it gives
// -1, and just below 1 it approaches +1, so the saw 2t - 1 minus it meets 0 from both sides rather
// than jumping.
inline double blepRef (double t, double dt)
{
    if (t < dt)
        return 2.0 * (t / dt) - (t / dt) * (t / dt) - 1.0;
    if (t > 1.0 - dt)
        return ((t - 1.0) / dt) * ((t - 1.0) / dt) + 2.0 * ((t - 1.0) / dt) + 1.0;
    return 0.0;
}

// Saw and pulse at phase t for a frequency, then the phase advances.
struct BlepOut
{
    double saw, pulse;
};

inline BlepOut blepOsc (double& t, double frequency, double rate, double width)
{
    // dt is held between 1e-7 and 0.45 of a cycle per sample. The pulse is high while t is below
    // width. It gets one correction at the wrap through t and an opposite one at the falling edge
    // through the shifted phase.
    double dt = frequency / rate;
    if (dt < 1e-7) dt = 1e-7;
    if (dt > 0.45) dt = 0.45;
    double shifted = t - width;
    if (shifted < 0.0) shifted += 1.0;
    const BlepOut o { 2.0 * t - 1.0 - blepRef (t, dt), (t < width ? 1.0 : -1.0) + blepRef (t, dt) - blepRef (shifted, dt) };
    t += dt;
    if (t >= 1.0) t -= 1.0;
    return o;
}

inline float svfRef (RefVoice& v, float x, double cutoff, double resonance, double rate)
{
    const double fc = std::min (0.42 * rate, std::max (10.0, cutoff));
    // k = 2 - 1.85 resonance gives damping 2 at resonance 0 and 0.15 at 1; g uses the tangent of
    // the clamped cutoff, from 10 Hz to 0.42 of the rate.
    const double g = std::tan (pi * fc / rate), k = 2.0 - 1.85 * resonance;
    const double bp = (g * ((double) x - v.s2) + v.s1) / (1.0 + g * (g + k));
    const double lp = v.s2 + g * bp;
    // The states are rounded to float on each step, while lp is formed from the unrounded doubles.
    v.s1 = (float) (2.0 * bp - v.s1);
    v.s2 = (float) (2.0 * lp - v.s2);
    if (std::fabs (v.s1) < 1e-20f) v.s1 = 0.0f; // flushed, as the engine's filter states
    if (std::fabs (v.s2) < 1e-20f) v.s2 = 0.0f;
    return (float) lp;
}

class Reference
{
public:
    Reference (int productId, double sampleRate) : id (productId), sr (sampleRate), voices (16)
    {
        desc = vendrelsuite::describeInstrument (id);
        if (id == 58)
            buildTables();
    }

    bool mono() const { return id == 56 || id == 62; }

    void noteOn (int note, float velocity)
    {
        // Notes outside 0 to 127 and non-finite velocities are ignored, a velocity of 0 or less
        // acts as a note-off, and velocities above 1 are capped.
        if (note < 0 || note > 127 || ! std::isfinite (velocity)) return;
        if (velocity <= 0.0f) { noteOff (note); return; }
        velocity = std::min (velocity, 1.0f);
        if (mono())
        {
            counter++;
            stamps[note] = counter;
            velocities[note] = velocity;
            RefVoice& v = voices[0];
            // If a gated voice is sounding, only its note and stamp change, so the pitch glides
            // and the envelope carries on. Otherwise the voice restarts at attack with its pitch
            // already on the note.
            if (v.note != -1 && v.gate) { v.note = note; v.stamp = counter; }
            else { v = RefVoice {}; v.note = note; v.gate = true; v.stage = 1; v.pitch = note; counter++; v.stamp = counter; }
            v.velocity = velocity;
            return;
        }
        int piece = 0;
        if (id == 61)
        {
            static const int pieces[] = { 0, 0, 1, 1, 4, 1, 5, 2, 5, 2, 5, 3, 5, 5, 6, 5, 6, 6, 6, -1, 6, 7, 6, -1, 6 };
            // Notes outside 35 to 59, or mapped to -1, start nothing; notes 42 and 44 first clear
            // every voice playing piece 3.
            if (note < 35 || note > 59 || pieces[note - 35] < 0) return;
            piece = pieces[note - 35];
            if (note == 42 || note == 44)
                for (auto& v : voices)
                    if (v.note != -1 && v.piece == 3) v = RefVoice {};
        }
        int chosen = -1;
        // A voice already on this note is reused first and then a free one. Otherwise a released
        // voice is taken over a held one, and the smallest stamp decides within the same group.
        for (int i = 0; i < 16 && chosen < 0; ++i) if (voices[i].note == note) chosen = i;
        for (int i = 0; i < 16 && chosen < 0; ++i) if (voices[i].note == -1) chosen = i;
        if (chosen < 0)
        {
            chosen = 0;
            for (int i = 1; i < 16; ++i)
            {
                const bool betterGroup = ! voices[i].gate && voices[chosen].gate;
                const bool sameGroup = voices[i].gate == voices[chosen].gate;
                if (betterGroup || (sameGroup && voices[i].stamp < voices[chosen].stamp)) chosen = i;
            }
        }
        RefVoice fresh;
        fresh.note = note; fresh.gate = true; fresh.stage = 1; fresh.velocity = velocity; fresh.pitch = note; fresh.piece = piece;
        fresh.stamp = ++counter;
        voices[(size_t) chosen] = fresh;
    }

    void noteOff (int note)
    {
        // ID 61 ignores note-offs; its voices end only through the time limit in quarrin.
        if (note < 0 || note > 127 || id == 61) return;
        if (mono())
        {
            // A stamp of 0 means the note is no longer held. If the released note is the sounding
            // one, the voice moves to the held note with the largest stamp, takes its velocity and
            // stays gated.
            stamps[note] = 0;
            if (voices[0].note == note)
            {
                int best = -1;
                for (int n = 0; n < 128; ++n)
                    if (stamps[n] > 0 && (best == -1 || stamps[n] > stamps[best])) best = n;
                if (best != -1) { voices[0].note = best; voices[0].velocity = velocities[best]; return; }
            }
        }
        for (auto& v : voices)
            if (v.note == note) { v.gate = false; v.stage = 4; }
    }

    // Non-finite bends become 0; others are held within ±48 semitones.
    void pitchBend (float st) { bendSt = std::isfinite (st) ? std::max (-48.0, std::min (48.0, (double) st)) : 0.0; }

    void allNotesOff()
    {
        for (auto& v : voices) v = RefVoice {};
        std::fill (stamps, stamps + 128, 0);
        std::fill (velocities, velocities + 128, 0.0f);
        counter = 0;
        // The post-filter states are cleared too, so nothing from before carries into later
        // output.
        postL = postR = 0.0f;
    }

    void process (float* left, float* right, const float* raw)
    {
        std::vector<float> P ((size_t) desc.parameterCount);
        for (int i = 0; i < desc.parameterCount; ++i)
        {
            const auto& s = desc.parameters[i];
            P[(size_t) i] = std::isfinite (raw[i]) ? std::min (s.maximum, std::max (s.minimum, raw[i])) : s.defaultValue;
        }
        // Each product reads its LFO rate from a different slot; the others leave lfo standing
        // still.
        double lfoRate = 0.0;
        if (id == 55) lfoRate = P[12];
        if (id == 58) lfoRate = P[10];
        if (id == 59) lfoRate = P[8];
        if (id == 60) lfoRate = P[18];
        lfo += lfoRate / sr;
        if (lfo >= 1.0) lfo -= 1.0;
        if (id == 60)
            for (int i = 0; i < 176; ++i)
            {
                // Wheel i sits 81 semitones above the 440 Hz wheel less i, bend included, so wheel
                // 81 runs at 440 Hz. Wheels at or above 0.45 of the rate output 0 but keep their
                // phase moving.
                const double F = 440.0 * std::exp2 ((i - 81) / 12.0) * std::exp2 (bendSt / 12.0);
                wheels[i] = F < 0.45 * sr ? (float) std::sin (2.0 * pi * wheelPhase[i]) : 0.0f;
                wheelPhase[i] += F / sr;
                wheelPhase[i] -= std::floor (wheelPhase[i]);
            }

        float L = 0.0f, R = 0.0f;
        for (auto& v : voices)
        {
            if (v.note == -1) continue;
            if (mono())
            {
                const double G = P[id == 56 ? 11 : 8];
                // G is a glide time constant in seconds; each sample closes 1 - exp(-1 / (G sr))
                // of the gap to the note, and G = 0 jumps straight there.
                v.pitch = G > 0.0 ? v.pitch + (v.note - v.pitch) * (1.0 - std::exp (-1.0 / (G * sr))) : v.note;
            }
            // Note 69 with no bend gives 440 Hz; the result is capped at 0.44 of the rate.
            const double f = std::min (0.44 * sr, 440.0 * std::exp2 ((v.pitch + bendSt - 69.0) / 12.0));
            // envelope frees the voice and returns false once the release has faded, so a finished
            // voice outputs nothing in that sample.
            if (id != 61 && ! envelope (v, P)) continue;
            double pan = 0.0;
            float s = 0.0f;
            if (id == 55) s = korvith (v, f, P, pan);
            if (id == 56) s = lanquist (v, f, P);
            if (id == 57) s = marrowen (v, f, P);
            if (id == 58) s = nessary (v, f, P);
            if (id == 59) s = orrindel (v, f, P, pan);
            if (id == 60) s = palowin (v, P, pan);
            if (id == 62) s = rostelle (v, f, P);
            if (id == 61)
            {
                s = quarrin (v, P);
                if (v.note == -1) continue;
            }
            // ID 61 ignores the envelope level because its pieces shape their own decay.
            float c = id == 61 ? s * v.velocity : s * v.level * v.velocity;
            if (std::fabs (c) < 1e-20f) c = 0.0f;
            v.time += 1.0 / sr;
            // Constant-power panning: pan -1 sends everything left, and pan 0 gives both sides
            // sqrt(0.5), about 0.707.
            L += c * (float) std::sqrt ((1.0 - pan) / 2.0);
            R += c * (float) std::sqrt ((1.0 + pan) / 2.0);
        }
        if (id == 57 || id == 62)
        {
            // A fixed one-pole smoother on the summed output for IDs 57 and 62, flushed to 0 below
            // 1e-25.
            postL = postL + 0.89585245f * (L - postL);
            postR = postR + 0.89585245f * (R - postR);
            if (std::fabs (postL) < 1e-25f) postL = 0.0f;
            if (std::fabs (postR) < 1e-25f) postR = 0.0f;
            L = postL;
            R = postR;
        }
        // P[0] is the master level in dB; the mono products scale by 0.8 and the others by 0.35.
        const float gain = (float) std::pow (10.0, (double) (0.05f * P[0])) * (mono() ? 0.8f : 0.35f);
        *left = L * gain;
        *right = R * gain;
    }

private:
    bool envelope (RefVoice& v, const std::vector<float>& P)
    {
        const float S = P[3];
        if (v.stage == 1)
        {
            // The attack rises linearly by 1 / (P[1] sr) per sample, so it reaches 1 after P[1]
            // seconds and moves to decay.
            v.level = (float) (v.level + 1.0 / ((double) P[1] * sr));
            if (v.level >= 1.0f) { v.level = 1.0f; v.stage = 2; }
        }
        else if (v.stage == 2)
        {
            // Decay moves exponentially towards sustain with time constant P[2] / 6 and snaps to S
            // once it is within 1e-5.
            v.level = (float) (v.level + (double) (S - v.level) * (1.0 - std::exp (-6.0 / ((double) P[2] * sr))));
            if (std::fabs (v.level - S) < 1e-5f) { v.level = S; v.stage = 3; }
        }
        else if (v.stage == 3)
        {
            v.level = S;
        }
        else
        {
            // Release multiplies by exp(-9 / (P[4] sr)) each sample, a fall of e^-9 (about -78 dB)
            // over P[4] seconds; below 1e-5 the voice is freed.
            v.level = (float) (v.level * std::exp (-9.0 / ((double) P[4] * sr)));
            if (v.level < 1e-5f) { v = RefVoice {}; return false; }
        }
        return true;
    }

    float korvith (RefVoice& v, double f, const std::vector<float>& P, double& pan)
    {
        const double m = std::exp2 (std::sin (2.0 * pi * lfo) * P[13] / 12.0);
        // d = 2^(P[6] / 2400) puts the two oscillators P[6] cents apart, centred on f, while m
        // adds P[13] semitones of LFO vibrato.
        const double d = std::exp2 (P[6] / 2400.0);
        const BlepOut a = blepOsc (v.ph[0], f * m / d, sr, P[7]);
        const BlepOut b = blepOsc (v.ph[1], f * m * d, sr, P[7]);
        const double o1 = a.saw + (a.pulse - a.saw) * P[5];
        const double o2 = b.saw + (b.pulse - b.saw) * P[5];
        // Cutoff tracks the keyboard by P[11] octaves per octave away from note 60, and opens by
        // P[10] octaves at full envelope level.
        const double cutoff = P[8] * std::exp2 ((v.note - 60) * (double) P[11] / 12.0 + v.level * (double) P[10]);
        // note % 7 runs from 0 to 6, which maps to -1 to 1 before scaling, so neighbouring notes
        // spread across the stereo field.
        pan = ((v.note % 7) / 3.0 - 1.0) * P[14] * 0.7;
        return svfRef (v, (float) ((o1 + o2) / 2.0), cutoff, P[9], sr);
    }

    float lanquist (RefVoice& v, double f, const std::vector<float>& P)
    {
        const BlepOut main = blepOsc (v.ph[0], f, sr, P[6]);
        const BlepOut sub = blepOsc (v.ph[1], f / 2.0, sr, 0.5);
        const double o = main.saw + (main.pulse - main.saw) * P[5];
        // The sub oscillator runs an octave down with a square pulse, mixed in by P[7]; the mix is
        // normalised by 1 + P[7] and then driven by P[12] + 1.
        const double driven = (o + P[7] * sub.pulse) / (1.0 + P[7]) * (P[12] + 1.0);
        const float u = (float) std::tanh ((double) (float) driven);
        return svfRef (v, u, P[8] * std::exp2 (v.level * (double) P[10]), P[9], sr);
    }

    float marrowen (RefVoice& v, double f, const std::vector<float>& P)
    {
        // The modulation index envelope E starts at 1 and decays towards P[15] with time constant
        // P[14] seconds.
        const double E = P[15] + (1.0 - P[15]) * std::exp (-v.time / P[14]);
        double total = 0.0;
        for (int half = 0; half < 2; ++half)
        {
            // Runs two half-steps per sample, and each advances the phases by F / (2 sr). op4 is
            // modulated by its own output from the previous half-step, scaled by P[12]. P[13]
            // crossfades from the four-operator chain to the average of a two-operator pair and
            // op3.
            const double b = v.feedback;
            const double op4 = std::sin (2.0 * pi * v.ph[3] + P[12] * b);
            const double op3 = std::sin (2.0 * pi * v.ph[2] + P[11] * E * op4);
            const double op2 = std::sin (2.0 * pi * v.ph[1] + P[10] * E * op3);
            const double chain = std::sin (2.0 * pi * v.ph[0] + P[9] * E * op2);
            const double pair = std::sin (2.0 * pi * v.ph[0] + P[9] * E * std::sin (2.0 * pi * v.ph[1]));
            total += chain + ((pair + op3) / 2.0 - chain) * P[13];
            for (int k = 1; k <= 4; ++k)
            {
                // Operator k runs at ratio P[4 + k] times f, capped at 0.8 of the rate, so a
                // half-step never exceeds 0.4 of a cycle.
                v.ph[k - 1] += std::min (P[(size_t) (4 + k)] * f, 0.8 * sr) / (2.0 * sr);
                if (v.ph[k - 1] >= 1.0) v.ph[k - 1] -= 1.0;
            }
            v.feedback = (float) op4;
        }
        return (float) (total / 2.0);
    }

    // The spectral tables straight from the sums, each level on its own.
    void buildTables()
    {
        // There are 3 families times 3 timbres times 8 levels, each with 1024 points plus one
        // guard point copied from point 0, so interpolation from point 1023 needs no wrap.
        tables.assign (3 * 3 * 8 * 1025, 0.0f);
        for (int F = 0; F < 3; ++F)
            for (int j = 0; j < 3; ++j)
            {
                std::vector<double> a (129);
                double S = 0.0;
                for (int m = 1; m <= 128; ++m)
                {
                    if (F == 0) a[(size_t) m] = std::pow ((double) m, -(1.2 + 0.45 * j)) * (1.0 + 0.35 * std::cos ((0.6 + 0.3 * j) * m));
                    if (F == 1) a[(size_t) m] = (0.6 + 0.4 * std::cos (0.7 * m + j)) * (m % 2 ? 1.0 : 0.12) * std::exp (-m / (8.0 + 14.0 * j)) / std::sqrt ((double) m);
                    if (F == 2) a[(size_t) m] = (std::exp (-((m - 5.0 * j - 3.0) / 3.0) * ((m - 5.0 * j - 3.0) / 3.0)) + 0.2) * std::pow ((double) m, -1.1);
                    // S sums the absolute amplitudes of all 128 harmonics, so even the fullest
                    // level stays within ±1 after division.
                    S += std::fabs (a[(size_t) m]);
                }
                for (int L = 0; L < 8; ++L)
                    for (int i = 0; i < 1024; ++i)
                    {
                        double sum = 0.0;
                        // Level L keeps harmonics up to 128 >> L, which is 128, 64 and so on down
                        // to 1; the integer (m * i) % 1024 keeps each sine argument exactly in one
                        // cycle.
                        for (int m = 1; m <= (128 >> L); ++m)
                            sum += a[(size_t) m] * std::sin (2.0 * pi * (double) ((m * i) % 1024) / 1024.0);
                        table (F, j, L)[i] = (float) (sum / S);
                        if (i == 0) table (F, j, L)[1024] = (float) (sum / S);
                    }
            }
    }

    float* table (int F, int j, int L) { return &tables[(size_t) (((F * 3 + j) * 8 + L) * 1025)]; }

    float nessary (RefVoice& v, double f, const std::vector<float>& P)
    {
        double lv = 1.0;
        // Chooses a level that drops harmonics above 0.45 of the rate. For example, at 48 kHz and
        // f = 337.5 Hz, 128 f is 43200, twice 21600, so lv = 2 keeps 32 harmonics, the highest at
        // 10.8 kHz. Fractional levels crossfade between lo and hi.
        if (128.0 * f > 0.45 * sr) lv = std::min (7.0, 1.0 + std::log2 (128.0 * f / (0.45 * sr)));
        const int lo = (int) std::trunc (lv), hi = std::min (lo + 1, 7);
        const double lb = lv - lo;
        const int fa = std::min ((int) std::trunc (P[5]), 1);
        const double fb = P[5] - fa;
        // The timbre position P[6] plus LFO depth P[11] is clamped to [0, 1], bent by the power
        // 2^(2 P[7] - 1) and spread over the three timbres; P[5] crossfades between families the
        // same way.
        double q = P[6] + P[11] * std::sin (2.0 * pi * lfo);
        q = std::max (0.0, std::min (1.0, q));
        q = std::pow (q, std::exp2 (2.0 * P[7] - 1.0));
        const double x = 2.0 * q;
        const int t = std::min ((int) std::trunc (x), 1);
        const double tb = x - t;
        const int i = (int) std::trunc (1024.0 * v.ph[0]);
        const double fr = 1024.0 * v.ph[0] - i;
        auto rd = [&] (int F, int T, int L) { float* s = table (F, T, L); return s[i] + ((double) s[i + 1] - s[i]) * fr; };
        auto lvl = [&] (int F, int T) { return rd (F, T, lo) + (rd (F, T, hi) - rd (F, T, lo)) * lb; };
        auto tab = [&] (int F) { return lvl (F, t) + (lvl (F, t + 1) - lvl (F, t)) * tb; };
        const double value = tab (fa) + (tab (fa + 1) - tab (fa)) * fb;
        v.ph[0] += f / sr;
        if (v.ph[0] >= 1.0) v.ph[0] -= 1.0;
        return svfRef (v, (float) value, P[8], P[9], sr);
    }

    float orrindel (RefVoice& v, double f, const std::vector<float>& P, double& pan)
    {
        const double ratio[] = { 1.0, 2.0, 3.98, 7.03 };
        double sum = 0.0;
        // phase1 is read before the loop so partial 0 is modulated by partial 1's phase from
        // before this sample's advance.
        const double phase1 = v.ph[1];
        for (int k = 0; k < 4; ++k)
        {
            // P[7] stretches partial k by k squared; each higher partial decays faster, at 1 + 1.8
            // k times the rate set by P[2].
            const double F = (1.0 + k * k * (double) P[7]) * ratio[k] * f;
            const double A = std::exp (-(1.0 + 1.8 * k) * v.time / P[2]);
            if (F < 0.45 * sr)
            {
                if (k == 0)
                    sum += std::sin (2.0 * pi * v.ph[0] + std::exp (-6.0 * v.time) * 2.0 * P[6] * v.velocity * std::sin (2.0 * pi * phase1)) * A;
                else
                    sum += std::sin (2.0 * pi * v.ph[k]) * ((double) P[6] * P[5] / (k + 1)) * A;
            }
            v.ph[k] += std::min (F, 0.45 * sr) / sr;
            if (v.ph[k] >= 1.0) v.ph[k] -= 1.0;
        }
        // Note 60 is centred; notes 0 and 127 give -0.25 and about 0.28.
        pan = (v.note - 60) / 240.0;
        const float th = (float) std::tanh ((double) (float) ((P[10] + 1.0) * sum));
        return (float) ((1.0 - (0.5 * std::sin (2.0 * pi * lfo) + 0.5) * P[9]) * th / (0.5 * P[10] + 1.0));
    }

    float palowin (RefVoice& v, const std::vector<float>& P, double& pan)
    {
        // Indices run from note - 12 + 12 to note + 36 + 12, so notes 0 to 127 stay within wheels
        // 0 to 175.
        auto W = [&] (int k) { return wheels[v.note + k + 12]; };
        auto g = [] (float d) {
            if (d <= 0.0f) return 0.0f;
            // A drawbar setting d gives 10^(0.15 (d - 8)), which is 1 at 8 and 3 dB less per step;
            // d = 6 gives about 0.5. Below 1 it also fades linearly to 0.
            float gain = (float) std::pow (10.0, (double) (0.15f * (d - 8.0f)));
            if (d < 1.0f) gain *= d;
            return gain;
        };
        const int feet[] = { -12, 7, 0, 12, 19, 24, 28, 31, 36 };
        float total = 0.0f;
        for (int j = 0; j < 9; ++j)
            total += g (P[(size_t) (5 + j)]) * W (feet[j]);
        // Percussion of level P[14] decays with time constant P[16] and uses the +19 wheel when
        // P[15] is at least 2.5, otherwise the +12 wheel.
        const float perc = (float) (P[14] * std::exp (-v.time / P[16])) * (P[15] >= 2.5f ? W (19) : W (12));
        pan = 0.7 * P[19] * std::sin (2.0 * pi * lfo);
        return 0.23f * (total + perc + P[17] * W (1));
    }

    float noise()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // The top 24 bits of the xorshift state are scaled into about [-1, 1). seed is shared by
        // every voice, so the order of voices in the list decides which noise each voice draws.
        return (float) (seed >> 8) * 1.192093e-7f - 1.0f;
    }

    float quarrin (RefVoice& v, const std::vector<float>& P)
    {
        // pf shifts every piece by P[5] semitones, and T = (P[4] + 0.5) P[2] scales every decay
        // time.
        const double t = v.time, pf = std::exp2 (P[5] / 12.0), T = (P[4] + 0.5) * P[2];
        const float r = noise();
        // v.noise low-passes the noise at 900 + 10000 P[6] Hz, so h = r - v.noise is its
        // high-passed part.
        v.noise = (float) (v.noise + (double) (r - v.noise) * (1.0 - std::exp (-2.0 * pi * (10000.0 * P[6] + 900.0) / sr)));
        const double h = r - v.noise;
        // Returns the sine at the current phase and then advances it, with the frequency capped at
        // 0.45 of the rate.
        auto sine = [&] (int k, double F) {
            const double s = std::sin (2.0 * pi * v.ph[k]);
            v.ph[k] += std::min (F, 0.45 * sr) / sr;
            if (v.ph[k] >= 1.0) v.ph[k] -= 1.0;
            return s;
        };
        double out = 0.0;
        if (v.piece == 0)
        {
            // The pitch falls from 173 Hz towards 48 Hz times pf with a 25 ms time constant, plus
            // a noise click lasting about 8 ms.
            const double s = sine (0, (125.0 * std::exp (-t / 0.025) + 48.0) * pf);
            out = ((0.8 * P[3] + 0.2) * s * std::exp (-t / (0.65 * T)) + r * (double) P[6] * 0.18 * std::exp (-t / 0.008)) * P[7];
        }
        else if (v.piece == 1)
        {
            const double a = sine (0, 180.0 * pf), b = sine (1, 330.0 * pf);
            out = ((P[3] * a + 0.2 * b) * std::exp (-t / (0.17 * T)) + (0.3 + P[6]) * v.noise * std::exp (-t / (0.32 * T))) * P[8];
        }
        else if (v.piece == 4)
        {
            // Three 5 ms bursts start at 0, 11 and 23 ms, over a longer tail of 0.4.
            double env = std::exp (-t / 0.005);
            if (t >= 0.011) env += std::exp (-(t - 0.011) / 0.005);
            if (t >= 0.023) env += std::exp (-(t - 0.023) / 0.005);
            env += 0.4 * std::exp (-t / (0.25 * T));
            out = env * h * P[10];
        }
        else if (v.piece == 5)
        {
            // Tuned three semitones above the note, with a 40% upward bend at onset that decays
            // over 20 ms.
            const double base = 440.0 * std::exp2 ((v.note + 3 - 69) / 12.0) * pf * (1.0 + 0.4 * std::exp (-t / 0.02));
            const double a = sine (0, base), b = sine (1, 1.59 * base);
            out = std::exp (-t / (0.55 * T)) * ((0.8 * P[3] + 0.2) * a + 0.2 * b) * P[11];
        }
        else if (v.piece == 2 || v.piece == 3 || v.piece == 6)
        {
            const double B = v.piece == 6 ? 1290.0 : 3700.0;
            const double c = v.piece == 2 ? 0.09 : (v.piece == 3 ? 0.65 : 1.5);
            const double level = v.piece == 6 ? P[12] : P[9];
            const double mult[] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
            double prod = 1.0;
            // Six sines at inharmonic multiples are multiplied together; pieces 2, 3 and 6 differ
            // only in base frequency, decay factor and level slot.
            for (int k = 0; k < 6; ++k) prod *= sine (k, B * pf * mult[k]);
            out = std::exp (-t / (c * T)) * (2.0 * prod + 0.6 * h) * level;
        }
        else
        {
            const double a = sine (0, 540.0 * pf), b = sine (1, 800.0 * pf), c = sine (2, 1130.0 * pf);
            out = (a * b + 0.2 * c) * std::exp (-t / (0.25 * T)) * P[12];
        }
        // The time limit is checked after the phases advance and frees the voice, so process skips
        // it from then on.
        if (t > std::max (0.1, 15.0 * T)) { v = RefVoice {}; return 0.0f; }
        float s = (float) out;
        // The output fades in linearly over the first P[1] seconds.
        if (t < P[1]) s = (float) (s * (t / P[1]));
        return s;
    }

    float rostelle (RefVoice& v, double f, const std::vector<float>& P)
    {
        // The pitch is offset by P[5] semitones plus P[6] semitones that decay with time constant
        // P[7], and is capped at 0.44 of the rate.
        const double F = std::min (0.44 * sr, f * std::exp2 ((P[5] + P[6] * std::exp (-v.time / P[7])) / 12.0));
        double out = 0.0;
        for (int half = 0; half < 2; ++half)
        {
            const double s = std::sin (2.0 * pi * v.ph[0]);
            v.ph[0] += F / (2.0 * sr);
            if (v.ph[0] >= 1.0) v.ph[0] -= 1.0;
            const float r = noise();
            // A noise burst of depth P[10] that decays over 4 ms is added before the tanh drive
            // P[9]; the two half-steps are averaged.
            const float y = (float) std::tanh ((double) (float) ((P[9] + 1.0) * (s + r * (P[10] * std::exp (-v.time / 0.004)))));
            out += 0.5 * y;
        }
        return (float) out;
    }

    std::uint32_t seed = 6464791u;
    float wheels[176] {};
    double wheelPhase[176] {};
    std::vector<float> tables;
    int id;
    double sr;
    vendrelsuite::ProductDescriptor desc;
    std::vector<RefVoice> voices;
    // Records each held note's press order for mono last-note priority; 0 marks a note that is not
    // held.
    std::uint64_t stamps[128] {};
    float velocities[128] {};
    std::uint64_t counter = 0;
    double bendSt = 0.0, lfo = 0.0;
    float postL = 0.0f, postR = 0.0f;
};

} // namespace instref

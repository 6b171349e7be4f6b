#include "InstrumentEngine.h"
#include "InstrumentBlocks.h"

#include "../../catalog/InstrumentParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vendrelsuite
{

namespace ip = instrumentparams;

InstrumentEngine::InstrumentEngine (int catalogId) noexcept
    : id (catalogId), descriptor (describeInstrument (catalogId))
{
    for (int i = 0; i < descriptor.parameterCount; ++i)
        storedValues[i] = descriptor.parameters[i].defaultValue;
}

void InstrumentEngine::prepare (double rate)
{
    sampleRate = (std::isfinite (rate) && rate >= 8000.0) ? rate : 48000.0;
    inverseRate = 1.0 / sampleRate;
    allNotesOff(); // voices, note tables, counter and post-filter states
    pitchBendSemitones = 0.0;
    lfoPhase = 0.0;
    noiseState = 6464791u;

    // Coefficient caches hold values of the previous rate: invalidate them.
    envelope = Envelope {};
    glideTime = -1.0f;
    kitTone = -1.0f;

    for (int i = 0; i < wheelCount; ++i)
    {
        wheelFrequencies[i] = 440.0 * std::exp2 ((double) (i - 81) / 12.0);
        wheelPhases[i] = 0.0;
        wheelOutputs[i] = 0.0f;
    }
    wheelBend = 1.0e300;

    // The spectral tables do not depend on the rate: built once, the first time they are needed.
    if (id == 58 && ! tablesBuilt)
        buildTables();

    prepared = true;
}

int InstrumentEngine::activeVoices() const noexcept
{
    int n = 0;
    for (const auto& v : voices)
        n += v.note >= 0 ? 1 : 0;
    return n;
}

//==============================================================================
// Notes

void InstrumentEngine::startVoice (Voice& v, int note, float velocity, int piece) noexcept
{
    resetVoice (v);
    ++liveVoices;
    v.note = note;
    v.gate = true;
    v.stage = 1;
    v.velocity = velocity;
    v.pitch = (double) note;
    v.piece = piece;
    v.stamp = ++noteCounter;
}

int InstrumentEngine::allocate (int note) noexcept
{
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].note == note)
            return i;
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].note < 0)
            return i;

    // Steal: a released voice beats a held one; within a group the oldest stamp; ties keep the
    // earlier voice (strict comparisons).
    int best = 0;
    for (int i = 1; i < voiceCount; ++i)
    {
        const auto& c = voices[i];
        const auto& b = voices[best];
        if (c.gate != b.gate ? ! c.gate : c.stamp < b.stamp)
            best = i;
    }
    return best;
}

void InstrumentEngine::noteOn (int note, float velocity) noexcept
{
    if (note < 0 || note > 127 || ! std::isfinite (velocity))
        return;
    if (velocity <= 0.0f)
    {
        noteOff (note);
        return;
    }
    velocity = std::min (velocity, 1.0f);

    if (isMonophonic())
    {
        noteStamps[note] = ++noteCounter;
        noteVelocities[note] = velocity;
        auto& v = voices[0];
        if (v.note >= 0 && v.gate)
        {
            // Legato: envelope, time and phases run on; the pitch glides from where it is.
            v.note = note;
            v.stamp = noteCounter;
        }
        else
        {
            startVoice (v, note, velocity, 0);
        }
        v.velocity = velocity;
        return;
    }

    int piece = 0;
    if (id == 61)
    {
        piece = instrument::drumPiece (note);
        if (piece < 0)
            return;
        if (piece == instrument::closedHat)
            for (auto& v : voices)
                if (v.note >= 0 && v.piece == instrument::openHat)
                    resetVoice (v);
    }

    auto& v = voices[allocate (note)];
    startVoice (v, note, velocity, piece);
    if (id == 61 && piece == instrument::tom)
        v.tomBase = 440.0 * std::exp2 ((double) (note + 3 - 69) / 12.0);
}

void InstrumentEngine::noteOff (int note) noexcept
{
    if (note < 0 || note > 127 || id == 61)
        return;

    if (isMonophonic())
    {
        noteStamps[note] = 0;
        auto& v = voices[0];
        if (v.note == note)
        {
            int held = -1;
            for (int n = 0; n < 128; ++n)
                if (noteStamps[n] != 0 && (held < 0 || noteStamps[n] > noteStamps[held]))
                    held = n;
            if (held >= 0)
            {
                // Back to the most recently pressed key still down, legato.
                v.note = held;
                v.velocity = noteVelocities[held];
                return;
            }
        }
    }

    release (note);
}

void InstrumentEngine::release (int note) noexcept
{
    for (auto& v : voices)
        if (v.note == note)
        {
            v.gate = false;
            v.stage = 4;
        }
}

void InstrumentEngine::allNotesOff() noexcept
{
    for (auto& v : voices)
        resetVoice (v);
    std::fill (std::begin (noteStamps), std::end (noteStamps), 0);
    std::fill (std::begin (noteVelocities), std::end (noteVelocities), 0.0f);
    noteCounter = 0;
    post[0] = post[1] = 0.0f;
}

void InstrumentEngine::pitchBend (float semitones) noexcept
{
    pitchBendSemitones = std::isfinite (semitones) ? std::clamp ((double) semitones, -48.0, 48.0) : 0.0;
}

//==============================================================================
// Shared per-voice steps

// xorshift32 (13, 17, 5); the value is the top 24 bits scaled to [-1, 1).
float InstrumentEngine::nextNoise() noexcept
{
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return (float) (noiseState >> 8) * 1.192093e-7f - 1.0f;
}

// 440 * 2^((pitch + bend - 69) / 12), at most 0.44 sr. Cached on pitch + bend: a held note on
// a polyphonic product computes it once.
double InstrumentEngine::baseFrequency (Voice& v) noexcept
{
    const double key = v.pitch + pitchBendSemitones;
    if (key != v.frequencyKey)
    {
        v.frequencyKey = key;
        v.frequency = std::min (0.44 * sampleRate, 440.0 * std::exp2 ((key - 69.0) / 12.0));
    }
    return v.frequency;
}

void InstrumentEngine::updateEnvelope (const float* p) noexcept
{
    const float a = p[ip::attack], d = p[ip::decay], r = p[ip::release];
    if (a != envelope.attack)
    {
        envelope.attack = a;
        envelope.attackStep = 1.0 / ((double) a * sampleRate);
    }
    if (d != envelope.decay)
    {
        envelope.decay = d;
        envelope.decayFraction = 1.0 - std::exp (-6.0 / ((double) d * sampleRate));
    }
    if (r != envelope.release)
    {
        envelope.release = r;
        envelope.releaseFactor = std::exp (-9.0 / ((double) r * sampleRate));
    }
}

// Linear attack to 1, exponential decay towards the sustain level (within 1e-5 it snaps to it),
// sustain follows its parameter, exponential release. The level is a float; each step is worked
// in double and rounded once. Returns false when the release has freed the voice.
bool InstrumentEngine::stepEnvelope (Voice& v, const float* p) noexcept
{
    const float s = p[ip::sustain];
    switch (v.stage)
    {
        case 1:
            v.level = (float) ((double) v.level + envelope.attackStep);
            if (v.level >= 1.0f)
            {
                v.level = 1.0f;
                v.stage = 2;
            }
            break;
        case 2:
            v.level = (float) ((double) v.level + (double) (s - v.level) * envelope.decayFraction);
            if (std::fabs (v.level - s) < 1.0e-5f)
            {
                v.level = s;
                v.stage = 3;
            }
            break;
        case 3:
            v.level = s;
            break;
        default:
            v.level = (float) ((double) v.level * envelope.releaseFactor);
            if (v.level < 1.0e-5f)
            {
                resetVoice (v);
                return false;
            }
            break;
    }
    return true;
}

// TrapezoidalSvf low-pass on the voice's two float states; g = tan(pi fc / sr) is cached on the
// clamped cutoff, so a voice whose cutoff holds still pays for one tan.
float InstrumentEngine::filterSample (Voice& v, float x, double cutoff, float resonance) noexcept
{
    const double fc = std::min (0.42 * sampleRate, std::max (10.0, cutoff));
    if (fc != v.cutoffKey)
    {
        v.cutoffKey = fc;
        v.cutoffG = std::tan (instrument::pi * fc / sampleRate);
    }
    return instrument::svfLowpass (v.filter, x, v.cutoffG, 2.0 - 1.85 * (double) resonance);
}

// 2^octaves, cached per voice: the sweep holds still while the envelope sustains.
double InstrumentEngine::octavesUp (Voice& v, double octaves) noexcept
{
    if (octaves != v.octaveKey)
    {
        v.octaveKey = octaves;
        v.octaveFactor = std::exp2 (octaves);
    }
    return v.octaveFactor;
}

//==============================================================================
// Korvith (55): two detuned saw/pulse oscillators into the filter, whose cutoff follows the key
// and opens with the amplitude envelope.

InstrumentEngine::ModelOutput InstrumentEngine::korvith (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::korvith;
    if (p[k::detune] != detuneCents)
    {
        detuneCents = p[k::detune];
        detuneFactor = std::exp2 ((double) detuneCents / 2400.0);
    }
    const double fm = f * vibrato;
    const double dt = sampleRate;
    const double o1 = instrument::blepMix (v.phases[0], fm / detuneFactor / dt, p[k::pulse], p[k::shape]);
    const double o2 = instrument::blepMix (v.phases[1], fm * detuneFactor / dt, p[k::pulse], p[k::shape]);
    const auto x = (float) ((o1 + o2) / 2.0);

    const double octaves = (double) (v.note - 60) * (double) p[k::tracking] / 12.0 + (double) v.level * (double) p[k::filterEnv];
    const double cutoff = (double) p[k::cutoff] * octavesUp (v, octaves);
    const float out = filterSample (v, x, cutoff, p[k::resonance]);
    return { out, ((double) (v.note % 7) / 3.0 - 1.0) * (double) p[k::spread] * 0.7 };
}

//==============================================================================
// The run path

// The parameter the shared LFO turns at, or -1 for a product without one.
int InstrumentEngine::lfoParameter() const noexcept
{
    switch (id)
    {
        case 55: return ip::korvith::lfoRate;
        case 58: return ip::nessary::scanRate;
        case 59: return ip::orrindel::tremRate;
        case 60: return ip::palowin::rotary;
        default: return -1;
    }
}

// One frame of one sounding voice, added into the frame's sums. A voice that ends in it (freed
// by its release, or a drum piece rung out) adds nothing.
void InstrumentEngine::renderVoice (Voice& v, const float* p, float& outL, float& outR) noexcept
{
    if (isMonophonic())
    {
        if (glideTime > 0.0f)
            v.pitch += ((double) v.note - v.pitch) * glideFraction;
        else
            v.pitch = (double) v.note;
    }
    const double f = baseFrequency (v);

    if (id != 61 && ! stepEnvelope (v, p))
        return;

    ModelOutput m { 0.0f, 0.0 };
    switch (id)
    {
        case 55: m = korvith (v, f, p); break;
        case 56: m = lanquist (v, f, p); break;
        case 57: m = marrowen (v, f, p); break;
        case 58: m = nessary (v, f, p); break;
        case 59: m = orrindel (v, f, p); break;
        case 60: m = palowin (v, p); break;
        case 61: m = quarrin (v, p); break;
        case 62: m = rostelle (v, f, p); break;
        default: break;
    }
    if (v.note < 0) // a drum piece that has rung out
        return;

    const float contribution = instrument::flushed (id == 61 ? m.v * v.velocity : m.v * v.level * v.velocity);
    v.time += inverseRate;

    // Equal-power pan: gains sqrt((1 -+ p) / 2), kept while the pan holds still.
    if (m.pan != v.panKey)
    {
        v.panKey = m.pan;
        v.panLeft = (float) std::sqrt ((1.0 - m.pan) / 2.0);
        v.panRight = (float) std::sqrt ((1.0 + m.pan) / 2.0);
    }
    outL += contribution * v.panLeft;
    outR += contribution * v.panRight;
}

// Every frame sums its voices in voice order (0 to 15) into a float starting at 0, then the
// output stage. Where the voices share nothing that changes from voice to voice within a frame,
// the run is worked voice by voice over a chunk of frames, each voice adding into the chunk's
// per-frame sums: every frame's sum is then still taken in voice order, so the bits are those
// of the frame-by-frame order. Palowin's voices read the tonewheels, which turn once per frame,
// and Quarrin's draw from one noise sequence in voice order; those two go frame by frame.
void InstrumentEngine::processBlock (float* left, float* right, int n, const float* params) noexcept
{
    std::fill_n (left, std::max (n, 0), 0.0f);
    std::fill_n (right, std::max (n, 0), 0.0f);
    const int count = descriptor.parameterCount;
    if (! prepared || count == 0 || n <= 0)
        return;

    // Parameter guard: into the catalog range, the default for anything not finite.
    const float* source = params != nullptr ? params : storedValues;
    auto guarded = [&] (int i) {
        const auto& spec = descriptor.parameters[i];
        return std::isfinite (source[i]) ? std::clamp (source[i], spec.minimum, spec.maximum) : spec.defaultValue;
    };

    // The shared LFO turns at its product's rate parameter, if it has one, once per frame.
    const int lfoPosition = lfoParameter();
    const double lfoStep = lfoPosition >= 0 ? (double) guarded (lfoPosition) / sampleRate : 0.0;
    auto turnLfo = [&] {
        if (lfoPosition >= 0)
        {
            lfoPhase += lfoStep;
            if (lfoPhase >= 1.0)
                lfoPhase -= 1.0;
        }
    };

    // Nothing sounding and the smoother at rest: the output is exact 0, and only the LFO and the
    // tonewheels move on. No voice starts within a run (voices may end), so once a frame is
    // idle, the rest of the run is.
    auto idle = [this] { return liveVoices == 0 && post[0] == 0.0f && post[1] == 0.0f; };
    auto idleFrames = [&] (int frames) {
        if (id == 60)
        {
            retuneWheels();
            turnWheels (frames);
        }
    };
    if (idle())
    {
        for (int i = 0; i < n; ++i)
            turnLfo();
        idleFrames (n);
        return;
    }

    float p[maxParameters];
    for (int i = 0; i < count; ++i)
        p[i] = guarded (i);

    // The run's coefficients: the parameters hold still over it.
    updateEnvelope (p);
    const bool mono = isMonophonic();
    if (mono)
    {
        const float g = p[id == 56 ? (int) ip::lanquist::glide : (int) ip::rostelle::glide];
        if (g != glideTime)
        {
            glideTime = g;
            glideFraction = g > 0.0f ? 1.0 - std::exp (-1.0 / ((double) g * sampleRate)) : 1.0;
        }
    }
    if (p[ip::output] != gainDb)
    {
        gainDb = p[ip::output];
        outputGain = fp::powf (10.0f, 0.05f * gainDb) * (mono ? 0.8f : 0.35f);
    }
    const bool smoothed = id == 57 || id == 62;
    const bool frameByFrame = id == 60 || id == 61;

    for (int start = 0; start < n; start += chunkFrames)
    {
        const int frames = std::min (chunkFrames, n - start);
        double lfo[chunkFrames];
        for (int i = 0; i < frames; ++i)
        {
            turnLfo();
            lfo[i] = lfoPhase;
        }
        if (idle())
        {
            idleFrames (frames);
            continue;
        }

        float sumL[chunkFrames], sumR[chunkFrames];
        std::fill_n (sumL, frames, 0.0f);
        std::fill_n (sumR, frames, 0.0f);

        // The values every voice reads in a frame, worked once per frame.
        double shared[chunkFrames];
        Scan scans[chunkFrames];
        if (liveVoices > 0)
        {
            if (id == 55)
                for (int i = 0; i < frames; ++i)
                    shared[i] = std::exp2 (std::sin (instrument::twoPi * lfo[i]) * (double) p[ip::korvith::lfoDepth] / 12.0);
            if (id == 59)
                for (int i = 0; i < frames; ++i)
                    shared[i] = 1.0 - (0.5 * std::sin (instrument::twoPi * lfo[i]) + 0.5) * (double) p[ip::orrindel::tremDepth];
            if (id == 58)
                for (int i = 0; i < frames; ++i)
                    scans[i] = scanAt (p, lfo[i]);
        }
        auto frameValues = [&] (int i) {
            if (id == 55)
                vibrato = shared[i];
            else if (id == 59)
                tremolo = shared[i];
            else if (id == 58)
                scan = scans[i];
        };

        if (frameByFrame)
        {
            const double lastPhase = lfoPhase;
            for (int i = 0; i < frames; ++i)
            {
                lfoPhase = lfo[i];
                frameValues (i);
                if (id == 60 && liveVoices > 0)
                    advanceWheels (p);
                else if (id == 60)
                    idleFrames (1);
                for (auto& v : voices)
                    if (v.note >= 0)
                        renderVoice (v, p, sumL[i], sumR[i]);
            }
            lfoPhase = lastPhase;
        }
        else
        {
            for (auto& v : voices)
                for (int i = 0; i < frames && v.note >= 0; ++i)
                {
                    frameValues (i);
                    renderVoice (v, p, sumL[i], sumR[i]);
                }
        }

        for (int i = 0; i < frames; ++i)
        {
            float outL = sumL[i], outR = sumR[i];
            if (smoothed)
            {
                // Fixed one-pole smoother; its states are flushed to 0 below 1e-25 so the tail
                // after the last voice ends in exact silence instead of subnormal numbers.
                post[0] += 0.89585245f * (outL - post[0]);
                post[1] += 0.89585245f * (outR - post[1]);
                for (auto& y : post)
                    if (std::fabs (y) < 1.0e-25f)
                        y = 0.0f;
                outL = post[0];
                outR = post[1];
            }
            left[start + i] = outL * outputGain;
            right[start + i] = outR * outputGain;
        }
    }
}

} // namespace vendrelsuite

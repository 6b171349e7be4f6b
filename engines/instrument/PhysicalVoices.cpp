// The piano, organ, drum and bass voices: Orrindel (59), Palowin (60), Quarrin (61) and
// Rostelle (62). Each returns the voice's mono sample and its pan.

#include "InstrumentBlocks.h"
#include "InstrumentEngine.h"

#include "../../catalog/InstrumentParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vendrelsuite
{

namespace ip = instrumentparams;
using instrument::twoPi;

// Orrindel (59): a struck tine as four partials (ratios 1, 2, 3.98, 7.03, stretched by
// 1 + k^2 inharmonicity) decaying faster the higher they are. The fundamental is phase-modulated
// by partial 1 with a depth that grows with velocity and fades as e^(-6 t), so sustained notes
// turn sine-like. Tremolo from the shared LFO, pickup drive as tanh with level compensation.
InstrumentEngine::ModelOutput InstrumentEngine::orrindel (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::orrindel;
    constexpr double ratios[4] = { 1.0, 2.0, 3.98, 7.03 };
    const double limit = 0.45 * sampleRate;

    // The partials' steps and which of them sound, kept while the base frequency and the
    // inharmonicity hold still.
    if (f != v.stepKey || p[k::inharmonic] != v.stepParams[0])
    {
        v.stepKey = f;
        v.stepParams[0] = p[k::inharmonic];
        v.audible = 0;
        for (int n = 0; n < 4; ++n)
        {
            const double frequency = (1.0 + (double) (n * n) * (double) p[k::inharmonic]) * ratios[n] * f;
            v.audible |= frequency < limit ? 1u << n : 0u;
            v.steps[n] = std::min (frequency, limit) / sampleRate;
        }
    }

    // Partial 1's sine is also the fundamental's modulator: one sine serves both (partial 1's
    // phase has not moved yet when the fundamental reads it).
    const double tine = p[k::tine];
    const double partial1 = (v.audible & 3u) != 0 ? std::sin (twoPi * v.phases[1]) : 0.0;
    double sum = 0.0;
    for (int n = 0; n < 4; ++n)
    {
        if ((v.audible & (1u << n)) != 0)
        {
            const double amplitude = std::exp (-((1.0 + 1.8 * n) * v.time) / (double) p[ip::decay]);
            if (n == 0)
            {
                const double m = std::exp (-6.0 * v.time) * 2.0 * tine * (double) v.velocity * partial1;
                sum += std::sin (twoPi * v.phases[0] + m) * amplitude;
            }
            else
            {
                sum += (n == 1 ? partial1 : std::sin (twoPi * v.phases[n])) * (tine * (double) p[k::tone] / (n + 1)) * amplitude;
            }
        }
        instrument::advance (v.phases[n], v.steps[n]);
    }

    const double drive = p[k::drive];
    const float shaped = fp::tanhf ((float) ((drive + 1.0) * sum));
    return { (float) (tremolo * (double) shaped / (0.5 * drive + 1.0)), (double) (v.note - 60) / 240.0 };
}

// Wheel offsets in semitones of the nine drawbars: 16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5',
// 1 1/3', 1'.
constexpr int drawbarOffsets[9] = { -12, 7, 0, 12, 19, 24, 28, 31, 36 };

// Palowin (60): 176 shared tonewheels (MIDI notes -12 to 163, bent together) turn once per
// frame; every key reads the same wheel signals, so keys sharing a wheel stay phase-coherent.

// The wheels' steps for the current bend (kept until the bend moves).
void InstrumentEngine::retuneWheels() noexcept
{
    if (pitchBendSemitones == wheelBend)
        return;
    wheelBend = pitchBendSemitones;
    const double bendFactor = std::exp2 (pitchBendSemitones / 12.0);
    for (int i = 0; i < wheelCount; ++i)
    {
        const double frequency = wheelFrequencies[i] * bendFactor;
        wheelAudible[i] = frequency < 0.45 * sampleRate;
        wheelSteps[i] = frequency / sampleRate;
    }
    slowWheels = 0;
    while (slowWheels < wheelCount && wheelSteps[slowWheels] < 1.0)
        ++slowWheels;
}

// Every wheel turns `frames` times: its phase advances and drops its whole turns. Wheels below
// one turn per frame (all but the top few) drop at most one: 1 where the phase reached 1, else
// 0, two wheels at a time without a branch. Faster wheels drop the truncated phase (floor, for
// a positive phase); for a slow wheel that is the same 0 or 1. Each wheel's sequence of
// operations is the same whichever way the loops nest, so the wheels go a group at a time
// through all the frames with their phases held in registers.
void InstrumentEngine::turnWheels (int frames) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // `pairs` pairs of wheels at a time, all below `end`: slow wheels subtract (phase >= 1) & 1,
    // fast ones their truncated phase (below 2^31 at every rate, so 32-bit integers hold it).
    auto turnPairs = [&] (auto group, int end, auto drop) {
        constexpr int pairs = decltype (group)::value;
        for (; i + 2 * pairs <= end; i += 2 * pairs)
        {
            __m128d phase[pairs], step[pairs];
            for (int g = 0; g < pairs; ++g)
            {
                phase[g] = _mm_loadu_pd (wheelPhases + i + 2 * g);
                step[g] = _mm_loadu_pd (wheelSteps + i + 2 * g);
            }
            for (int f = 0; f < frames; ++f)
                for (int g = 0; g < pairs; ++g)
                {
                    const __m128d moved = _mm_add_pd (phase[g], step[g]);
                    phase[g] = _mm_sub_pd (moved, drop (moved));
                }
            for (int g = 0; g < pairs; ++g)
                _mm_storeu_pd (wheelPhases + i + 2 * g, phase[g]);
        }
    };
    const __m128d one = _mm_set1_pd (1.0);
    auto wrapped = [one] (__m128d x) { return _mm_and_pd (_mm_cmpge_pd (x, one), one); };
    auto whole = [] (__m128d x) { return _mm_cvtepi32_pd (_mm_cvttpd_epi32 (x)); };
    using std::integral_constant;
    turnPairs (integral_constant<int, 8> {}, slowWheels, wrapped);
    turnPairs (integral_constant<int, 1> {}, slowWheels, wrapped);
    turnPairs (integral_constant<int, 4> {}, wheelCount, whole);
    turnPairs (integral_constant<int, 1> {}, wheelCount, whole);
#endif
    for (; i < wheelCount; ++i)
    {
        double phase = wheelPhases[i];
        for (int f = 0; f < frames; ++f)
        {
            phase += wheelSteps[i];
            phase -= (double) (std::int64_t) phase;
        }
        wheelPhases[i] = phase;
    }
}

// One frame of the wheels with a key sounding: the drawbar gains, the rotary pan and the
// outputs of the wheels the keys read, then the turn.
void InstrumentEngine::advanceWheels (const float* p) noexcept
{
    namespace k = ip::palowin;
    retuneWheels();

    // 3 dB per drawbar step with 8 at unity, fading linearly to 0 below the first step.
    for (int j = 0; j < 9; ++j)
    {
        const float d = p[k::draw16 + j];
        if (d != drawbarValues[j])
        {
            drawbarValues[j] = d;
            drawbarGains[j] = d <= 0.0f ? 0.0f : fp::powf (10.0f, 0.15f * (d - 8.0f)) * (d < 1.0f ? d : 1.0f);
        }
    }
    rotaryPan = 0.7 * (double) p[k::depth] * std::sin (twoPi * lfoPhase);

    // Every wheel turns on every call, but only the wheels some sounding key reads with a
    // nonzero gain need their sine (the others' outputs are multiplied by 0): listed once each.
    bool marked[wheelCount] {};
    int list[wheelCount];
    int listed = 0;
    auto need = [&] (int wheel) {
        if (! marked[wheel])
        {
            marked[wheel] = true;
            list[listed++] = wheel;
        }
    };
    for (const auto& v : voices)
        if (v.note >= 0)
        {
            const int base = v.note + 12;
            for (int j = 0; j < 9; ++j)
                if (drawbarGains[j] != 0.0f)
                    need (base + drawbarOffsets[j]);
            if (p[k::percussion] != 0.0f)
                need (base + (p[k::percHarmonic] >= 2.5f ? 19 : 12));
            if (p[k::leakage] != 0.0f)
                need (base + 1);
        }
    for (int n = 0; n < listed; ++n)
    {
        const int i = list[n];
        // The wheel's output is its sine rounded to float: the exact fast form gives those bits.
        wheelOutputs[i] = wheelAudible[i] ? fp::fast::sinToFloat (twoPi * wheelPhases[i]) : 0.0f;
    }
    turnWheels (1);
}

InstrumentEngine::ModelOutput InstrumentEngine::palowin (Voice& v, const float* p) noexcept
{
    namespace k = ip::palowin;
    const float* wheel = wheelOutputs + v.note + 12; // wheel[k] is the wheel of note + k

    float sum = 0.0f;
    for (int j = 0; j < 9; ++j)
        sum += drawbarGains[j] * wheel[drawbarOffsets[j]];
    const float percussion = (float) ((double) p[k::percussion] * std::exp (-v.time / (double) p[k::percDecay]))
                           * wheel[p[k::percHarmonic] >= 2.5f ? 19 : 12];
    const float leakage = p[k::leakage] * wheel[1];
    return { 0.23f * (sum + percussion + leakage), rotaryPan };
}

// Quarrin (61): one-shot drum pieces, no amplitude envelope. T = (tail + 0.5) decay scales
// every piece's decay; the kit pitch scales every oscillator. Each voice draws one noise value
// per call and keeps a one-pole low-pass of it; h = noise minus its low-pass is the bright part.
InstrumentEngine::ModelOutput InstrumentEngine::quarrin (Voice& v, const float* p) noexcept
{
    namespace k = ip::quarrin;
    const double t = v.time;
    // The kit's pitch factor and the noise smoothing, kept while their parameters hold still.
    if (p[k::pitch] != kitPitch)
    {
        kitPitch = p[k::pitch];
        kitPitchFactor = std::exp2 ((double) kitPitch / 12.0);
    }
    if (p[k::tone] != kitTone)
    {
        kitTone = p[k::tone];
        kitSmoothing = 1.0 - std::exp (-twoPi * (10000.0 * (double) kitTone + 900.0) / sampleRate);
    }
    const double pf = kitPitchFactor;
    const double T = ((double) p[k::tail] + 0.5) * (double) p[ip::decay];
    const double tone = p[k::tone], body = p[k::body];

    const float r = nextNoise();
    const double smoothing = kitSmoothing;
    v.noise = (float) ((double) v.noise + (double) (r - v.noise) * smoothing);
    const double h = r - v.noise;

    // Oscillator n at a frequency (capped at 0.45 sr): its sine, then its phase advances.
    const double cap = 0.45 * sampleRate;
    auto osc = [&] (int n, double frequency) {
        const double s = std::sin (twoPi * v.phases[n]);
        instrument::advance (v.phases[n], std::min (frequency, cap) / sampleRate);
        return s;
    };

    double out = 0.0;
    switch (v.piece)
    {
        case instrument::kick:
        {
            const double s = osc (0, (125.0 * std::exp (-t / 0.025) + 48.0) * pf);
            out = ((0.8 * body + 0.2) * s * std::exp (-t / (0.65 * T)) + (double) r * tone * 0.18 * std::exp (-t / 0.008)) * (double) p[k::kick];
            break;
        }
        case instrument::snare:
        {
            const double s0 = osc (0, 180.0 * pf), s1 = osc (1, 330.0 * pf);
            out = ((body * s0 + 0.2 * s1) * std::exp (-t / (0.17 * T)) + (0.3 + tone) * (double) v.noise * std::exp (-t / (0.32 * T))) * (double) p[k::snare];
            break;
        }
        case instrument::clap:
        {
            // Three 5 ms bursts at 0, 11 and 23 ms over a longer room tail.
            double envelope = std::exp (-t / 0.005);
            if (t >= 0.011)
                envelope += std::exp (-(t - 0.011) / 0.005);
            if (t >= 0.023)
                envelope += std::exp (-(t - 0.023) / 0.005);
            envelope += 0.4 * std::exp (-t / (0.25 * T));
            out = envelope * h * (double) p[k::clap];
            break;
        }
        case instrument::tom:
        {
            const double base = v.tomBase * pf * (1.0 + 0.4 * std::exp (-t / 0.02));
            const double s0 = osc (0, base), s1 = osc (1, 1.59 * base);
            out = std::exp (-t / (0.55 * T)) * ((0.8 * body + 0.2) * s0 + 0.2 * s1) * (double) p[k::tom];
            break;
        }
        case instrument::closedHat:
        case instrument::openHat:
        case instrument::cymbal:
        {
            // Six inharmonic sines multiplied together: a dense metallic spectrum.
            constexpr double ratios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
            const bool cymbal = v.piece == instrument::cymbal;
            const double base = (cymbal ? 1290.0 : 3700.0) * pf;
            const double c = cymbal ? 1.5 : (v.piece == instrument::openHat ? 0.65 : 0.09);
            const double level = cymbal ? p[k::metal] : p[k::hat];
            double product = 1.0;
            for (int n = 0; n < 6; ++n)
                product *= osc (n, base * ratios[n]);
            out = std::exp (-t / (c * T)) * (2.0 * product + 0.6 * h) * level;
            break;
        }
        default: // cowbell
        {
            const double s0 = osc (0, 540.0 * pf), s1 = osc (1, 800.0 * pf), s2 = osc (2, 1130.0 * pf);
            out = (s0 * s1 + 0.2 * s2) * std::exp (-t / (0.25 * T)) * (double) p[k::metal];
            break;
        }
    }

    if (t > std::max (0.1, 15.0 * T))
    {
        resetVoice (v); // rung out
        return { 0.0f, 0.0 };
    }
    auto sample = (float) out;
    if (t < (double) p[ip::attack])
        sample = (float) ((double) sample * (t / (double) p[ip::attack]));
    return { sample, 0.0 };
}

// Rostelle (62): a sine whose pitch starts "drop" semitones high and falls back with the time
// constant "dropdecay", driven through tanh at twice the rate (two sub-steps, averaged), with a
// 4 ms noise click inside the drive.
InstrumentEngine::ModelOutput InstrumentEngine::rostelle (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::rostelle;
    const double semitones = (double) p[k::pitch] + (double) p[k::drop] * std::exp (-v.time / (double) p[k::dropDecay]);
    const double frequency = std::min (0.44 * sampleRate, f * std::exp2 (semitones / 12.0));
    const double step = frequency / (2.0 * sampleRate);
    const double drive = (double) p[k::drive] + 1.0;
    const double click = (double) p[k::click] * std::exp (-v.time / 0.004);

    double sum = 0.0;
    for (int sub = 0; sub < 2; ++sub)
    {
        const double s = std::sin (twoPi * v.phases[0]);
        instrument::advance (v.phases[0], step);
        const double r = nextNoise();
        sum += 0.5 * (double) fp::tanhf ((float) (drive * (s + r * click)));
    }
    return { (float) sum, 0.0 };
}

} // namespace vendrelsuite

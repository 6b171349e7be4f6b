#pragma once
// Small building blocks shared by the instrument voices: the trapezoidal state-variable
// low-pass, PolyBLEP oscillators and the drum kit's note map. Plain functions on plain state.

#include <cmath>

namespace vendrelsuite::instrument
{

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

// Values below this magnitude (-400 dB) become 0: filter states ringing out on a silent input
// and the far tails of exponential decays would otherwise reach subnormal floats.
constexpr float flushBelow = 1.0e-20f;

inline float flushed (float x) noexcept { return std::fabs (x) < flushBelow ? 0.0f : x; }

// TrapezoidalSvf low-pass step with g = tan(pi fc / sr) and damping k = 2 - 1.85 resonance.
// The two states are floats; the step is worked in double from them and rounded once each.
inline float svfLowpass (float* s, float x, double g, double k) noexcept
{
    const double s1 = s[0], s2 = s[1];
    const double bp = (g * ((double) x - s2) + s1) / (1.0 + g * (g + k));
    const double lp = s2 + g * bp;
    s[0] = flushed ((float) (2.0 * bp - s1));
    s[1] = flushed ((float) (2.0 * lp - s2));
    return (float) lp;
}

// PolyBLEP residual at phase t for a step of dt: it rounds off the jump at the wrap.
inline double blep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

// The step of a phase for a frequency over the rate, kept between 1e-7 and 0.45.
inline double phaseStep (double frequencyOverRate) noexcept
{
    return std::fmin (0.45, std::fmax (1.0e-7, frequencyOverRate));
}

inline void advance (double& phase, double step) noexcept
{
    phase += step;
    if (phase >= 1.0)
        phase -= 1.0;
}

inline double blepSaw (double t, double dt) noexcept { return 2.0 * t - 1.0 - blep (t, dt); }

inline double blepPulse (double t, double dt, double width) noexcept
{
    const double shifted = t - width;
    return (t < width ? 1.0 : -1.0) + blep (t, dt) - blep (shifted - std::floor (shifted), dt);
}

// saw + (pulse - saw) * shape at the phase, which then advances.
inline double blepMix (double& phase, double frequencyOverRate, float width, float shape) noexcept
{
    const double dt = phaseStep (frequencyOverRate);
    const double saw = blepSaw (phase, dt);
    const double o = saw + (blepPulse (phase, dt, width) - saw) * (double) shape;
    advance (phase, dt);
    return o;
}

// The drum kit: General MIDI notes 35 to 59 onto eight pieces; -1 is not played.
enum DrumPiece { kick = 0, snare, closedHat, openHat, clap, tom, cymbal, cowbell };

inline int drumPiece (int note) noexcept
{
    constexpr signed char map[25] = {
        kick, kick, snare, snare, clap, snare, tom, closedHat, tom, closedHat, tom, openHat, tom,  // 35..47
        tom, cymbal, tom, cymbal, cymbal, cymbal, -1, cymbal, cowbell, cymbal, -1, cymbal        // 48..59
    };
    return note >= 35 && note <= 59 ? map[note - 35] : -1;
}

} // namespace vendrelsuite::instrument

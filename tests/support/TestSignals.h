#pragma once
// The test signals every suite shares (plain C++, no framework):
// - programSignal: drum-like bursts on a beat over a bass and a tone, swelling between about
//   -40 dB and full scale, so detectors move through attack and release;
// - burstySignal: bursts over a bass and a high tone with silent gaps and long fades, so gates
//   close, detectors release fully and limiters see isolated peaks and dense material;
// - sine: a steady tone.
// Each is a pure function of its arguments: the same seed gives the same samples everywhere.

#include <cmath>
#include <random>
#include <vector>

namespace vendreltest
{

inline constexpr double twoPi = 6.283185307179586;

inline std::vector<float> programSignal (int length, double rate, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const float hit = (float) std::exp (-std::fmod (t, 0.25) * 30.0) * noise (random);
        const float swell = (float) (0.5 + 0.5 * std::sin (twoPi * 0.7 * t));
        const float bass = 0.4f * (float) std::sin (twoPi * 55.0 * t);
        const float tone = 0.2f * (float) std::sin (twoPi * 440.0 * t);
        x[(size_t) i] = swell * (0.8f * hit + bass + tone);
    }
    return x;
}

inline std::vector<float> burstySignal (int length, double rate, unsigned seed, float scale = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double phrase = std::fmod (t, 0.8);
        const double fade = phrase < 0.35 ? 1.0 : std::exp (-(phrase - 0.35) * 60.0); // to about -230 dB
        const float hit = (float) std::exp (-std::fmod (t, 0.125) * 40.0) * noise (random);
        const float bass = 0.4f * (float) std::sin (twoPi * 55.0 * t);
        const float tone = 0.2f * (float) std::sin (twoPi * 5200.0 * t);
        x[(size_t) i] = scale * (float) fade * (0.8f * hit + bass + tone);
    }
    return x;
}

inline std::vector<float> sine (int length, double rate, double frequency, float amplitude)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / rate);
    return x;
}

} // namespace vendreltest

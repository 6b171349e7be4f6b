#pragma once
// A deterministic program-like stereo signal for benchmarks: decaying noise bursts on a beat,
// a bass line and a sustained tone, so detectors move through attack and release.

#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrelbench
{

struct ProgramSignal
{
    std::vector<float> left, right;

    explicit ProgramSignal (int frames, double rate = 48000.0)
        : left ((size_t) frames), right ((size_t) frames)
    {
        std::uint32_t seed = 12345u;
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f;
            const double t = i / rate;
            const float hit = (float) std::exp (-std::fmod (t, 0.25) * 30.0) * noise;
            const float bass = 0.35f * (float) std::sin (6.283185307179586 * 55.0 * t);
            const float tone = 0.15f * (float) std::sin (6.283185307179586 * 440.0 * t);
            left[(size_t) i] = 0.7f * hit + bass + tone;
            right[(size_t) i] = 0.6f * hit + bass - tone;
        }
    }
};

} // namespace vendrelbench

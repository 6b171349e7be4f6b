#pragma once
// The signal hosts' load meters play (tones and noise, 250 ms loud at about -4 dBFS peak, then
// 250 ms 30 dB quieter): the same samples as the LV2 timing tool feeds, so an engine benchmark
// on it and a plug-in timing on it measure the same work.

#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrelbench
{

struct GatedSignal
{
    std::vector<float> left, right;

    explicit GatedSignal (int frames, double rate = 48000.0)
        : left ((size_t) frames), right ((size_t) frames)
    {
        std::uint32_t seed = 12345u;
        float lowpassed[2] {};
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            const double gate = std::fmod (t, 0.5) < 0.25 ? 1.0 : 0.03;
            for (int c = 0; c < 2; ++c)
            {
                seed = seed * 1664525u + 1013904223u;
                const float white = (float) (seed >> 9) / 8388608.0f * 2.0f - 1.0f;
                lowpassed[c] = 0.97f * lowpassed[c] + 0.03f * white * 6.0f;
                const float tone = (float) std::sin (6.283185307179586 * (c != 0 ? 165.0 : 110.0) * t);
                (c != 0 ? right : left)[(size_t) i] = (float) (gate * (0.45 * tone + 0.2 * lowpassed[c] + 0.05 * white));
            }
        }
    }
};

} // namespace vendrelbench

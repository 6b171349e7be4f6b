#pragma once
// Time family (catalog IDs 31 to 48): reverbs, echoes, modulation and stereo tools. Until the
// family's models land, every ID passes audio through unchanged.

#include "../../catalog/Catalog.h"

#include <cstdint>

namespace vendrelsuite
{

class TimeEngine
{
public:
    explicit TimeEngine (int catalogId) noexcept
        : id (catalogId), descriptor (describeTime (catalogId)) {}

    void prepare (double rate);
    void process (float* left, float* right, const float* params) noexcept;
    int latencySamples() const noexcept { return latency; }

    std::int32_t id;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    std::int32_t latency = 0;
};

} // namespace vendrelsuite

#pragma once
// Colour family (catalog IDs 21 to 30 and 49 to 54): saturation, tape, lo-fi, vocal, pitch and
// cabinet processors. Until the family's models land, every ID passes audio through unchanged.

#include "../../catalog/Catalog.h"

#include <cstdint>
#include <vector>

namespace vendrelsuite
{

class ColourEngine
{
public:
    explicit ColourEngine (int catalogId) noexcept
        : id (catalogId), descriptor (describeColour (catalogId)) {}

    void prepare (double rate);
    void process (float* left, float* right, const float* params) noexcept;
    int latencySamples() const noexcept { return latency; }
    void loadImpulseResponse (const std::vector<float>& response);

    std::int32_t id;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    std::int32_t latency = 0;
    std::vector<float> impulseResponse;
};

} // namespace vendrelsuite

#include "ColourEngine.h"

#include <cmath>

namespace vendrelsuite
{

void ColourEngine::prepare (double rate)
{
    sampleRate = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
    latency = 0;
}

void ColourEngine::process (float*, float*, const float*) noexcept
{
    // Pass-through: the samples are left as they are.
}

void ColourEngine::loadImpulseResponse (const std::vector<float>& response)
{
    impulseResponse = response;
}

} // namespace vendrelsuite

#include "TimeEngine.h"

#include <cmath>

namespace vendrelsuite
{

void TimeEngine::prepare (double rate)
{
    sampleRate = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
    latency = 0;
}

void TimeEngine::process (float*, float*, const float*) noexcept
{
    // Pass-through: the samples are left as they are.
}

} // namespace vendrelsuite

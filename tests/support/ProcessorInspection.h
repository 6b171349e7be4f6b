#pragma once
// Read access to a processor's audio-thread state for tests: the engine it runs, the smoothed
// parameter snapshot, the bypass crossfade, the dry ring and the held keys. The processor keeps
// these private; a test looks, the block routine alone writes.

#include "shell/Processor.h"

namespace vendrel
{

struct ProcessorInspection
{
    explicit ProcessorInspection (const Processor& p)
        : engine (*p.engine), rawValues (p.rawValues), bypassValue (p.bypassValue), snapshot (p.snapshot),
          smoothingCoefficient (p.smoothingCoefficient), wetAmount (p.wetAmount), dryLeft (p.dryLeft),
          dryRight (p.dryRight), keyHeld (p.keyHeld), keySustained (p.keySustained), sustainPedal (p.sustainPedal)
    {
    }

    const Engine& engine;
    const std::array<std::atomic<float>*, vendrelsuite::maxParameters>& rawValues;
    std::atomic<float>* const& bypassValue;
    const std::array<float, vendrelsuite::maxParameters>& snapshot;
    const float& smoothingCoefficient;
    const float& wetAmount;
    const std::vector<float>& dryLeft;
    const std::vector<float>& dryRight;
    const std::array<bool, 128>& keyHeld;
    const std::array<bool, 128>& keySustained;
    const bool& sustainPedal;
};

inline ProcessorInspection inspect (const Processor& p) { return ProcessorInspection (p); }

} // namespace vendrel

#pragma once
// What the fuzz targets share: the framework's start-up, the catalog ID an input is for, one
// prepared processor per ID kept for the whole run, and the checks that end a run with a report.
//
// Inputs that pick a product carry it in their first byte: byte b is catalog ID b mod 65 − 1, so
// every ID from −1 to 63 is reachable (rows exist for 2 to 62; the others get their family's
// placeholder product), and a seed for ID i starts with the byte i + 1.

#include "shell/Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

// A failed property: the report names it, and the abort makes libFuzzer keep the input.
#define FUZZ_CHECK(condition)                                                                        \
    do                                                                                               \
    {                                                                                                \
        if (! (condition))                                                                           \
        {                                                                                            \
            std::fprintf (stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)

namespace vendrelfuzz
{

constexpr int lowestId = -1;
constexpr int highestId = 63;

inline int catalogIdFromByte (std::uint8_t b) noexcept
{
    return (int) b % (highestId - lowestId + 1) + lowestId;
}

inline std::uint8_t byteForCatalogId (int id) noexcept
{
    return (std::uint8_t) (id - lowestId);
}

// The parameter tree needs the framework's message manager; the targets never run its loop. The
// framework is started once and never shut down, and the processors below are never destroyed:
// libFuzzer ends the process with exit(), and tearing either down from a static destructor, after
// the framework's own statics are gone, would touch freed memory. Both stay reachable, so the
// leak check at exit does not count them.
inline void startFramework()
{
    static const bool started = [] { juce::initialiseJuce_GUI(); return true; }();
    (void) started;
}

// Processors kept for the whole run, prepared at 48 kHz when first asked for: constructing the
// parameter tree for every input would spend the run on set-up. Each target's checks hold
// whatever state an earlier input left behind. `instance` tells apart two processors of the same
// product (a session saved by one and opened by the other).
inline vendrel::Processor& processorFor (int id, int instance = 0)
{
    static auto& processors = *new std::map<std::pair<int, int>, std::unique_ptr<vendrel::Processor>>();
    auto& slot = processors[{ id, instance }];
    if (slot == nullptr)
    {
        slot = std::make_unique<vendrel::Processor> (id);
        slot->prepareToPlay (48000.0, 512);
    }
    return *slot;
}

// As a host does when the session's rate changes.
inline void runAt (vendrel::Processor& p, double rate)
{
    if (p.currentRate != rate)
        p.prepareToPlay (rate, 512);
}

inline juce::MemoryBlock stateOf (vendrel::Processor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// Every product parameter holds a finite value inside its catalog range, bypass 0 or 1.
inline void checkParameters (vendrel::Processor& p)
{
    for (int j = 0; j < p.descriptor.parameterCount; ++j)
    {
        const auto& spec = p.descriptor.parameters[j];
        const float v = p.parameterState.getRawParameterValue (spec.id)->load();
        FUZZ_CHECK (std::isfinite (v));
        FUZZ_CHECK (v >= spec.minimum && v <= spec.maximum);
    }
    const float bypass = p.parameterState.getRawParameterValue ("bypass")->load();
    FUZZ_CHECK (bypass == 0.0f || bypass == 1.0f);
}

// A short block of a test tone (instruments: a note) through the processor: every output sample
// is finite.
inline void checkProcessing (vendrel::Processor& p)
{
    constexpr int n = 64;
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        buffer.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));
        buffer.setSample (1, i, 0.5f * (float) std::cos (0.07 * i));
    }
    juce::MidiBuffer midi;
    if (p.acceptsMidi())
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)));
}

} // namespace vendrelfuzz

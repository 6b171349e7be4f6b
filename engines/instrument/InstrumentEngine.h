#pragma once
// Instrument family (catalog IDs 55 and up): MIDI-played voices. Until the voices land, every ID
// answers the note operations and renders silence.

#include "../../catalog/Catalog.h"

#include <cstdint>

namespace vendrelsuite
{

class InstrumentEngine
{
public:
    explicit InstrumentEngine (int catalogId) noexcept
        : id (catalogId), descriptor (describeInstrument (catalogId)) {}

    void prepare (double rate);
    void process (float* left, float* right, const float* params) noexcept;

    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    void allNotesOff() noexcept;

    // Bend in semitones, kept in double: 0 for a non-finite value, limited to +-48.
    void pitchBend (float semitones) noexcept;

    std::int32_t id;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    double bend = 0.0;
    bool noteDown[128] {};
};

} // namespace vendrelsuite

#pragma once
// The product catalog: one constant row per product, owned by the engine family that serves it.
// Plain C++ (no JUCE): the engines, the shell, the editor and the tools all read the same rows.

#include <cstdint>
#include <initializer_list>

namespace vendrelsuite
{

constexpr int maxParameters = 32;

struct ParameterSpec
{
    const char* id = nullptr;
    const char* label = nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    const char* unit = nullptr;
};

enum class Family
{
    dynamics,
    colour,
    time,
    instrument
};

// What the editor shows in the panel above the sections.
enum class MeterPanel : std::uint8_t
{
    waveform,      // the output waveform with input and output meters
    gainReduction, // a gain-reduction meter with input and output meters
    spectrum       // the equalisers' spectrum view (drawn response, nodes, FFT of the output)
};

//==============================================================================
// Everything about a product that is not a parameter: how the host sees it, how the shell drives
// it and which parts the editor shows. Each family starts from its own defaults (below); a row
// changes only what differs, through the `with...` builders, so every trait has one home.
struct ProductTraits
{
    Family family = Family::dynamics;
    bool audioInput = true;          // false: no input bus, the engine renders from MIDI alone
    bool midiInput = false;          // notes, sustain and pitch bend reach the engine
    double tailSeconds = 0.0;        // reported to the host
    MeterPanel meterPanel = MeterPanel::waveform;
    bool impulseResponse = false;    // "Load IR" button; the response travels in the state
    bool keyboardStrip = false;      // on-screen keyboard strip below the sections
    bool woodStrips = false;         // wooden end cheeks instead of metal ones
    int bankSections = 0;            // the first N sections are marked as one bank
    std::uint32_t faders = 0;        // bit i: parameter position i is a fader, else a knob
    const char* lv2Kind = "lv2:Plugin";       // the LV2 class hosts list it under ("lv2:ReverbPlugin", ...)
    const char* vst3Category = "Fx";          // sub-categories joined by '|'

    constexpr bool hasSpectrumView() const noexcept { return meterPanel == MeterPanel::spectrum; }
    // The framework's synth flag (its plug-in type for every format): the instruments are synths.
    // Its LV2 wrapper then writes lv2:InstrumentPlugin or lv2:Plugin; the metadata step replaces
    // that with lv2Kind.
    constexpr bool isSynth() const noexcept { return family == Family::instrument; }
    constexpr bool isFader (int position) const noexcept
    {
        return position >= 0 && position < 32 && ((faders >> position) & 1u) != 0;
    }

    constexpr ProductTraits withTail (double seconds) const noexcept { auto t = *this; t.tailSeconds = seconds; return t; }
    constexpr ProductTraits withMeterPanel (MeterPanel m) const noexcept { auto t = *this; t.meterPanel = m; return t; }
    constexpr ProductTraits withImpulseResponse() const noexcept { auto t = *this; t.impulseResponse = true; return t; }
    constexpr ProductTraits withKeyboardStrip (bool on = true) const noexcept { auto t = *this; t.keyboardStrip = on; return t; }
    constexpr ProductTraits withWoodStrips() const noexcept { auto t = *this; t.woodStrips = true; return t; }
    constexpr ProductTraits withBankSections (int count) const noexcept { auto t = *this; t.bankSections = count; return t; }
    constexpr ProductTraits withVst3Category (const char* category) const noexcept { auto t = *this; t.vst3Category = category; return t; }
    constexpr ProductTraits withLv2Kind (const char* kind) const noexcept { auto t = *this; t.lv2Kind = kind; return t; }

    // Parameter positions drawn as faders, given one by one.
    constexpr ProductTraits withFaders (std::initializer_list<int> positions) const noexcept
    {
        auto t = *this;
        for (int p : positions)
            if (p >= 0 && p < 32)
                t.faders |= 1u << p;
        return t;
    }

    // Parameter positions first..last (both included) drawn as faders.
    constexpr ProductTraits withFaderRange (int first, int last) const noexcept
    {
        auto t = *this;
        for (int p = first; p <= last; ++p)
            if (p >= 0 && p < 32)
                t.faders |= 1u << p;
        return t;
    }
};

// The family defaults every row starts from.
constexpr ProductTraits effectTraits (Family family) noexcept
{
    ProductTraits t;
    t.family = family;
    return t;
}

// Instruments: MIDI in, no audio in, 10 s of release tail, the keyboard strip and wooden cheeks,
// listed by hosts as instruments.
constexpr ProductTraits instrumentTraits() noexcept
{
    ProductTraits t;
    t.family = Family::instrument;
    t.audioInput = false;
    t.midiInput = true;
    t.tailSeconds = 10.0;
    t.keyboardStrip = true;
    t.woodStrips = true;
    t.lv2Kind = "lv2:InstrumentPlugin";
    t.vst3Category = "Instrument|Synth";
    return t;
}

struct ProductDescriptor
{
    const char* name = nullptr;
    const char* description = nullptr;
    ParameterSpec parameters[maxParameters] {};
    std::int32_t parameterCount = 0;
    std::uint32_t accentColour = 0;
    ProductTraits traits {};
};

// Which family serves a catalog ID. The tests run in this order on purpose: 49..54 belong to
// colour even though they sit above the time range, and everything above 54 is an instrument.
constexpr Family familyOf (int catalogId) noexcept
{
    if (catalogId <= 20)
        return Family::dynamics;
    if ((catalogId >= 49 && catalogId <= 54) || catalogId <= 30)
        return Family::colour;
    if (catalogId <= 48)
        return Family::time;
    return Family::instrument;
}

const char* familyName (Family family) noexcept;

// Each family answers every integer: IDs without a row get the family's placeholder.
ProductDescriptor describeDynamics (int catalogId) noexcept;
ProductDescriptor describeColour (int catalogId) noexcept;
ProductDescriptor describeTime (int catalogId) noexcept;
ProductDescriptor describeInstrument (int catalogId) noexcept;

// Dispatch through familyOf.
ProductDescriptor describe (int catalogId) noexcept;

// The product's traits (the same as describe (catalogId).traits).
ProductTraits traitsOf (int catalogId) noexcept;

// True when the family that serves the ID has a real row for it (not its placeholder).
bool hasCatalogRow (int catalogId) noexcept;
bool dynamicsHasRow (int catalogId) noexcept;
bool colourHasRow (int catalogId) noexcept;
bool timeHasRow (int catalogId) noexcept;
bool instrumentHasRow (int catalogId) noexcept;

// The lowest and highest catalog IDs that have rows.
constexpr int firstCatalogId = 2;
constexpr int lastCatalogId = 62;

//==============================================================================
// Building blocks for the family tables.
struct CatalogRow
{
    int catalogId;
    const char* name;
    const char* description;
    std::uint32_t accentColour;
    const ParameterSpec* parameters;
    int parameterCount;
    // Traits the row states; a row that states none takes its family's traits for its ID.
    ProductTraits traits {};
    bool statesTraits = false;

    constexpr CatalogRow withTraits (const ProductTraits& stated) const noexcept
    {
        auto row = *this;
        row.traits = stated;
        row.statesTraits = true;
        return row;
    }
};

template <int N>
constexpr CatalogRow makeRow (int catalogId, const char* name, const char* description,
                              std::uint32_t accentColour, const ParameterSpec (&parameters)[N]) noexcept
{
    return { catalogId, name, description, accentColour, parameters, N };
}

constexpr CatalogRow makeRow (int catalogId, const char* name, const char* description,
                              std::uint32_t accentColour) noexcept
{
    return { catalogId, name, description, accentColour, nullptr, 0 };
}

// Looks the ID up in a family table; a miss yields the placeholder row. The record starts all
// zero with the placeholder's colour and is then filled from the row. `familyTraits` are the
// family's traits for the ID, used when the row states none.
template <int N>
ProductDescriptor describeFromTable (const CatalogRow (&rows)[N], const CatalogRow& placeholder, int catalogId,
                                     const ProductTraits& familyTraits) noexcept
{
    const CatalogRow* row = &placeholder;
    for (const auto& candidate : rows)
        if (candidate.catalogId == catalogId)
            row = &candidate;

    ProductDescriptor d;
    d.accentColour = placeholder.accentColour;
    d.name = row->name;
    d.description = row->description;
    d.accentColour = row->accentColour;
    d.parameterCount = row->parameterCount;
    for (int i = 0; i < row->parameterCount && i < maxParameters; ++i)
        d.parameters[i] = row->parameters[i];
    d.traits = row->statesTraits ? row->traits : familyTraits;
    return d;
}

template <int N>
constexpr bool tableHasRow (const CatalogRow (&rows)[N], int catalogId) noexcept
{
    for (const auto& candidate : rows)
        if (candidate.catalogId == catalogId)
            return true;
    return false;
}

} // namespace vendrelsuite

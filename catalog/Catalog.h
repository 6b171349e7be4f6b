#pragma once
// The product catalog: one constant row per product, owned by the engine family that serves it.
// Plain C++ (no JUCE): the engines, the shell, the editor and the tools all read the same rows.

#include <cstdint>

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

struct ProductDescriptor
{
    const char* name = nullptr;
    const char* description = nullptr;
    ParameterSpec parameters[maxParameters] {};
    std::int32_t parameterCount = 0;
    std::uint32_t accentColour = 0;
};

enum class Family
{
    dynamics,
    colour,
    time,
    instrument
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
// zero with the placeholder's colour and is then filled from the row.
template <int N>
ProductDescriptor describeFromTable (const CatalogRow (&rows)[N], const CatalogRow& placeholder, int catalogId) noexcept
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

#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr ParameterSpec brakkaParameters[] = {
    { "crush",   "Crush",   0.0f,   100.0f,   60.0f,   "%" },
    { "attack",  "Attack",  0.1f,   50.0f,    3.0f,    "ms" },
    { "sustain", "Sustain", 30.0f,  1500.0f,  250.0f,  "ms" },
    { "blend",   "Blend",   0.0f,   100.0f,   50.0f,   "%" },
    { "tone",    "Tone",    500.0f, 18000.0f, 8000.0f, "Hz" },
    { "output",  "Output",  -24.0f, 12.0f,    0.0f,    "dB" },
};

constexpr CatalogRow placeholder = makeRow (-1, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0xffb7bac0u);

constexpr CatalogRow rows[] = {
    makeRow (5, "Brakka", "Aligned parallel destruction", 0xffa73732u, brakkaParameters),
};

} // namespace

ProductDescriptor describeDynamics (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId);
}

bool dynamicsHasRow (int catalogId) noexcept { return tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr ParameterSpec placeholderParameters[] = {
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix",    "Mix",    0.0f,   1.0f,  1.0f, "" },
};

constexpr ProductTraits colour = effectTraits (Family::colour);

// The family's traits for an ID. Rows state their own through withTraits; until the rows arrive,
// the cabinet (53) already loads impulse responses.
ProductTraits familyTraits (int catalogId) noexcept
{
    return catalogId == 53 ? colour.withImpulseResponse() : colour;
}

constexpr CatalogRow placeholder = makeRow (-1, "Unknown", "UNSUPPORTED", 0xff414748u, placeholderParameters);

// The colour products' rows arrive with their models; until then every colour ID answers the placeholder.
constexpr CatalogRow rows[] = { placeholder };

} // namespace

ProductDescriptor describeColour (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, familyTraits (catalogId));
}

bool colourHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

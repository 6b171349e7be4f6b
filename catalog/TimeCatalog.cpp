#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr ParameterSpec placeholderParameters[] = {
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

constexpr ProductTraits time = effectTraits (Family::time);
// Reverbs and delays ring on after the input stops; the modulation effects do not.
constexpr ProductTraits space = time.withTail (30.0);

// The family's traits for an ID. Rows state their own through withTraits; until the rows arrive,
// the reverbs and delays (31 to 40) report their tail, the multi-tap delay (39) marks its first
// four sections as a bank and the rotary speaker (44) wears wooden cheeks.
ProductTraits familyTraits (int catalogId) noexcept
{
    if (catalogId == 39)
        return space.withBankSections (4);
    if (catalogId >= 31 && catalogId <= 40)
        return space;
    if (catalogId == 44)
        return time.withWoodStrips();
    return time;
}

constexpr CatalogRow placeholder = makeRow (-1, "Time / Space", "Unsupported ID", 0xff9badafu, placeholderParameters);

// The time products' rows arrive with their models; until then every time ID answers the placeholder.
constexpr CatalogRow rows[] = { placeholder };

} // namespace

ProductDescriptor describeTime (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, familyTraits (catalogId));
}

bool timeHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr CatalogRow placeholder = makeRow (-1, "Unknown Instrument", "Unsupported instrument", 0xff777777u);

// The instruments' rows arrive with their voices; until then every instrument ID answers the placeholder.
constexpr CatalogRow rows[] = { placeholder };

} // namespace

ProductDescriptor describeInstrument (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId);
}

bool instrumentHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

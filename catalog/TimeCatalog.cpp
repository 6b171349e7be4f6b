#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr ParameterSpec placeholderParameters[] = {
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

constexpr CatalogRow placeholder = makeRow (-1, "Time / Space", "Unsupported ID", 0xff9badafu, placeholderParameters);

// The time products' rows arrive with their models; until then every time ID answers the placeholder.
constexpr CatalogRow rows[] = { placeholder };

} // namespace

ProductDescriptor describeTime (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId);
}

bool timeHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

#include "Catalog.h"

namespace vendrelsuite
{
namespace
{

constexpr ProductTraits instrument = instrumentTraits();

// The family's traits for an ID. Rows state their own through withTraits; until the rows arrive,
// the FM instrument (57) marks its first four sections as a bank, the organ's drawbars (60: 5 to
// 13) and the drum machine's voice levels (61: 7 to 12) are faders, and IDs past the catalog's
// last (62) keep the instrument traits without the keyboard strip.
ProductTraits familyTraits (int catalogId) noexcept
{
    switch (catalogId)
    {
        case 57: return instrument.withBankSections (4);
        case 60: return instrument.withFaderRange (5, 13);
        case 61: return instrument.withFaderRange (7, 12);
        default: break;
    }
    return instrument.withKeyboardStrip (catalogId >= 55 && catalogId <= lastCatalogId);
}

constexpr CatalogRow placeholder = makeRow (-1, "Unknown Instrument", "Unsupported instrument", 0xff777777u);

// The instruments' rows arrive with their voices; until then every instrument ID answers the placeholder.
constexpr CatalogRow rows[] = { placeholder };

} // namespace

ProductDescriptor describeInstrument (int catalogId) noexcept
{
    return describeFromTable (rows, placeholder, catalogId, familyTraits (catalogId));
}

bool instrumentHasRow (int catalogId) noexcept { return catalogId >= 0 && tableHasRow (rows, catalogId); }

} // namespace vendrelsuite

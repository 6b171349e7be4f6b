/*
 * Catalog IDs are resolved through the family that serves them. describe, traitsOf and
 * hasCatalogRow each call familyOf and hand the ID to that family's describe or row check, and
 * familyName maps a family to its lowercase name.
 */
#include "Catalog.h"

namespace vendrelsuite
{

const char* familyName (Family family) noexcept
{
    switch (family)
    {
        case Family::dynamics:   return "dynamics";
        case Family::colour:     return "colour";
        case Family::time:       return "time";
        case Family::instrument: return "instrument";
    }
    // Reached only for a value outside the four enumerators, so the function always returns
    // something.
    return "dynamics";
}

ProductDescriptor describe (int catalogId) noexcept
{
    switch (familyOf (catalogId))
    {
        case Family::dynamics:   return describeDynamics (catalogId);
        case Family::colour:     return describeColour (catalogId);
        case Family::time:       return describeTime (catalogId);
        case Family::instrument: return describeInstrument (catalogId);
    }
    return describeDynamics (catalogId);
}

ProductTraits traitsOf (int catalogId) noexcept
{
    // Builds the whole descriptor, parameters included, only to read its traits.
    return describe (catalogId).traits;
}

bool hasCatalogRow (int catalogId) noexcept
{
    switch (familyOf (catalogId))
    {
        case Family::dynamics:   return dynamicsHasRow (catalogId);
        case Family::colour:     return colourHasRow (catalogId);
        case Family::time:       return timeHasRow (catalogId);
        case Family::instrument: return instrumentHasRow (catalogId);
    }
    // familyOf returns only the four families above, so this is never reached.
    return false;
}

} // namespace vendrelsuite

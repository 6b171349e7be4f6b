#pragma once
// The catalog IDs a sweep needs to reach every distinct code path once: every ID with a row, and
// of the IDs that still answer their family's placeholder only the first one with each set of
// traits (placeholders of one family with the same traits run the same code). Sweeps grow with
// the rows and the traits, not with the count of placeholder IDs.

#include "catalog/Catalog.h"

#include <cstring>
#include <vector>

namespace vendreltest
{

inline bool sameTraits (const vendrelsuite::ProductTraits& a, const vendrelsuite::ProductTraits& b) noexcept
{
    return a.family == b.family && a.audioInput == b.audioInput && a.midiInput == b.midiInput
        && a.tailSeconds == b.tailSeconds && a.meterPanel == b.meterPanel && a.impulseResponse == b.impulseResponse
        && a.keyboardStrip == b.keyboardStrip && a.woodStrips == b.woodStrips && a.bankSections == b.bankSections
        && a.faders == b.faders && std::strcmp (a.lv2Kind, b.lv2Kind) == 0
        && std::strcmp (a.vst3Category, b.vst3Category) == 0;
}

// Catalog IDs 2..62 as above; `withOutside` adds the IDs just below and above the catalog.
inline std::vector<int> distinctProducts (bool withOutside = false)
{
    using namespace vendrelsuite;
    std::vector<int> ids;
    std::vector<ProductTraits> placeholders;
    if (withOutside)
        ids.push_back (firstCatalogId - 3);
    for (int id = firstCatalogId; id <= lastCatalogId; ++id)
    {
        if (hasCatalogRow (id))
        {
            ids.push_back (id);
            continue;
        }
        const auto traits = traitsOf (id);
        bool seen = false;
        for (const auto& t : placeholders)
            seen = seen || sameTraits (t, traits);
        if (! seen)
        {
            placeholders.push_back (traits);
            ids.push_back (id);
        }
    }
    if (withOutside)
        ids.push_back (lastCatalogId + 1);
    return ids;
}

} // namespace vendreltest

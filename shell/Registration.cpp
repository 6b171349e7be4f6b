// The build's entry point: the one place where the catalog ID of this binary is chosen.

#include "Processor.h"

#ifndef VENDREL_CATALOG_ID
 #error "VENDREL_CATALOG_ID must be set by the build"
#endif

namespace vendrel
{
int buildCatalogId() noexcept { return VENDREL_CATALOG_ID; }
} // namespace vendrel

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vendrel::Processor (VENDREL_CATALOG_ID);
}

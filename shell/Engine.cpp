/*
 * Builds the engine for a catalog ID: the catalog's traits name a family, and that family's engine
 * is wrapped in Model so the processor can drive it through the common Engine interface.
 */
#include "Engine.h"

#include "../catalog/Catalog.h"
#include "../engines/colour/ColourEngine.h"
#include "../engines/dynamics/DynamicsEngine.h"
#include "../engines/instrument/InstrumentEngine.h"
#include "../engines/time/TimeEngine.h"

namespace vendrel
{

std::unique_ptr<Engine> createEngine (int catalogId)
{
    using namespace vendrelsuite;
    switch (traitsOf (catalogId).family)
    {
        case Family::dynamics:   return std::make_unique<Model<DynamicsEngine>> (catalogId);
        case Family::colour:     return std::make_unique<Model<ColourEngine>> (catalogId);
        case Family::time:       return std::make_unique<Model<TimeEngine>> (catalogId);
        case Family::instrument: return std::make_unique<Model<InstrumentEngine>> (catalogId);
    }
    // A family value that none of the four cases matches still gets an engine, the dynamics one,
    // so the caller never receives null.
    return std::make_unique<Model<DynamicsEngine>> (catalogId);
}

} // namespace vendrel

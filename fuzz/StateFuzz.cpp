// setStateInformation with whatever a host might hand over, for every family's processor.
// Input: one byte choosing the catalog ID (see FuzzSupport.h), then the blob.
//
// Beyond not crashing: whatever was restored leaves every parameter finite and inside its range,
// the state it saves afterwards restores to exactly the same bytes, and audio stays finite.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vendrelfuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return -1;

    auto& processor = vendrelfuzz::processorFor (vendrelfuzz::catalogIdFromByte (data[0]));
    processor.setStateInformation (data + 1, (int) (size - 1));
    vendrelfuzz::checkParameters (processor);

    const auto saved = vendrelfuzz::stateOf (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto again = vendrelfuzz::stateOf (processor);
    if (again != saved)
        std::fprintf (stderr, "saved:\n%s\nsaved after restoring that:\n%s\n",
                      static_cast<const char*> (saved.getData()) + 8, static_cast<const char*> (again.getData()) + 8);
    FUZZ_CHECK (again == saved);

    vendrelfuzz::checkProcessing (processor);
    return 0;
}

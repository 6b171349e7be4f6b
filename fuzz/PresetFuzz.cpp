// Preset load with whatever a file may hold. Input: one byte choosing the catalog ID (see
// FuzzSupport.h), then the file's bytes, written to a real file and loaded as the editor does.
//
// Beyond not crashing: a refused or unreadable file changes nothing in the processor; a loaded
// one is a state blob that says it is of this product.

#include "FuzzSupport.h"

namespace
{
const juce::File& presetFile()
{
    static const juce::TemporaryFile file (".vendrelpreset");
    return file.getFile();
}
} // namespace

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
    const auto& file = presetFile();
    FUZZ_CHECK (file.replaceWithData (data + 1, size - 1));

    const auto before = vendrelfuzz::stateOf (processor);
    const auto result = processor.loadPreset (file);

    if (result == vendrel::Processor::PresetLoadResult::loaded)
        FUZZ_CHECK (processor.isPresetForThisProduct (data + 1, size - 1));
    else
        FUZZ_CHECK (vendrelfuzz::stateOf (processor) == before);

    vendrelfuzz::checkParameters (processor);
    return 0;
}

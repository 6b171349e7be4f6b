// Host state and preset files. A blob is the parameter tree as XML inside the framework's
// "VC2!" wrapper, tagged with the writer's catalog ID; a preset file holds exactly those bytes.

#include "Processor.h"
#include "Utf8.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace vendrel
{
namespace
{

const juce::Identifier productId ("product");
const juce::Identifier cabinetIrId ("cabinetIR");
const juce::Identifier cabinetNameId ("cabinetName");
const juce::Identifier cabinetRateId ("cabinetRate");

// Valid preset files are a few kilobytes; anything this large is not one of ours and is refused
// without reading it into memory.
constexpr juce::int64 largestPresetBytes = 16 * 1024 * 1024;

// Cabinet responses are stored as little-endian 32-bit floats: 1 to 2048 samples, each finite
// and no louder than largestCabinetSample (4.0). Anything else is refused and the stored response stays as it was.
bool decodeCabinet (const juce::String& encoded, std::vector<float>& samples)
{
    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (encoded))
        return false;

    const auto size = bytes.getSize();
    if (size < 4 || size > 8192 || size % 4 != 0)
        return false;

    std::vector<float> decoded (size / 4);
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4 * i);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        if (! (std::abs (value) <= largestCabinetSample))
            return false;
        decoded[i] = value;
    }
    samples = std::move (decoded);
    return true;
}

juce::String encodeCabinet (const std::vector<float>& samples)
{
    juce::MemoryBlock bytes (samples.size() * 4);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &samples[i], sizeof (bits));
        const auto le = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (static_cast<char*> (bytes.getData()) + 4 * i, &le, 4);
    }
    return bytes.toBase64Encoding();
}

} // namespace

std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, size_t size)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    if (data == nullptr || size <= 8)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // The framework reads the length as a signed int: 0 and anything from 2^31 up is no text.
    const auto claimed = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (claimed == 0 || claimed > 0x7fffffffu)
        return {};
    const char* text = bytes + 8;
    auto length = std::min<size_t> (claimed, size - 8);
    // As a string, the text ends at its first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);

    if (! isWellFormedUtf8 (text, length))
        return {};

    const std::string_view view (text, length);
    const auto prolog = view.starts_with ("<?") ? view.find ("?>") : 0;
    if (prolog == std::string_view::npos || view.find ("<?", prolog) != std::string_view::npos)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = parameterState.copyState();
    tree.setProperty (productId, catalogId, nullptr);

    if (catalogId == 53 && ! cabinetIR.empty())
    {
        tree.setProperty (cabinetIrId, encodeCabinet (cabinetIR), nullptr);
        tree.setProperty (cabinetNameId, cabinetName, nullptr);
        tree.setProperty (cabinetRateId, cabinetRate, nullptr);
    }

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = xmlFromStateBlob (data, (size_t) sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // A blob without "product" is accepted (it can only have come from this product's tree).
    if ((int) tree.getProperty (productId, catalogId) != catalogId)
        return;

    if (catalogId == 53 && tree.hasProperty (cabinetIrId))
    {
        std::vector<float> samples;
        if (decodeCabinet (tree.getProperty (cabinetIrId).toString(), samples))
        {
            double rate = tree.hasProperty (cabinetRateId) ? (double) tree.getProperty (cabinetRateId) : currentRate;
            if (std::isnan (rate))
                rate = currentRate;
            rate = juce::jlimit (8000.0, 384000.0, rate);
            installCabinet (std::move (samples), rate, tree.getProperty (cabinetNameId).toString());
        }
    }

    parameterState.replaceState (tree);
}

bool Processor::isPresetForThisProduct (const void* data, size_t size) const
{
    if (data == nullptr || size == 0 || size > (size_t) largestPresetBytes)
        return false;

    const auto xml = xmlFromStateBlob (data, size);
    if (xml == nullptr || ! xml->hasTagName ("VendrelState"))
        return false;

    // Unlike a host blob, a preset must say which product wrote it.
    return xml->getIntAttribute (productId, 0) == catalogId;
}

bool Processor::savePreset (const juce::File& chosenFile)
{
    juce::MemoryBlock blob;
    getStateInformation (blob);

    const auto target = chosenFile.withFileExtension (presetExtension);
    if (target.isDirectory())
        return false;

    // Written next to the target and renamed over it: the old file survives a failed write.
    juce::TemporaryFile temporary (target);
    if (! temporary.getFile().replaceWithData (blob.getData(), blob.getSize()))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

Processor::PresetLoadResult Processor::loadPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        return PresetLoadResult::unreadable;
    if (file.getSize() > largestPresetBytes)
        return PresetLoadResult::wrongProduct;

    // An empty file holds nothing to read: it is treated like an unreadable one, silently.
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return PresetLoadResult::unreadable;

    if (! isPresetForThisProduct (bytes.getData(), bytes.getSize()))
        return PresetLoadResult::wrongProduct;

    setStateInformation (bytes.getData(), (int) bytes.getSize());
    return PresetLoadResult::loaded;
}

} // namespace vendrel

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
    // The form begins with the byte count in decimal and a '.'; the framework allocates that
    // count before decoding, so a count of "-1" or "4000000000" is refused before it gets there.
    const auto count = encoded.upToFirstOccurrenceOf (".", false, false);
    if (! encoded.containsChar ('.') || count.isEmpty() || count.length() > 4 || ! count.containsOnly ("0123456789")
        || count.getIntValue() > 8192)
        return false;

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

//==============================================================================
// A state's XML is what the framework's writer makes of a value tree: a declaration, nested
// elements with attributes, text, the five named entities and numeric character references. The
// framework's XML parser is not safe on everything beyond that, so the rest is refused before it
// sees the text:
//  - a processing instruction after the declaration (inside an element the parser loops for ever),
//    and any other '<' inside a tag or an attribute value;
//  - comments, CDATA sections and document types ("<!"), which the writer never makes;
//  - control characters other than tab, line feed and carriage return;
//  - an "&" that does not open one of the five named entities or a reference to a character from
//    1 to U+10FFFF outside the surrogates (unknown entities and broken references read past the
//    end of the text);
//  - elements nested deeper than maxDepth: the parser recurses once per level, on whatever stack
//    the host calls from, and a state is two levels deep.
constexpr int maxDepth = 16;

// The length of the entity or character reference at the start of `s` (which starts with '&'),
// or 0 if it is not one that may stand in a state.
size_t referenceLength (std::string_view s)
{
    for (const std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (s.starts_with (named))
            return named.size();

    if (! s.starts_with ("&#"))
        return 0;
    const bool hex = s.size() > 2 && s[2] == 'x';
    size_t i = hex ? 3 : 2;
    juce::uint64 value = 0;
    int digits = 0;
    for (; i < s.size() && s[i] != ';'; ++i, ++digits)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) s[i])
                              : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (digit < 0 || digits == 8)
            return 0;
        value = value * (hex ? 16u : 10u) + (juce::uint64) digit;
    }
    if (i == s.size() || digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return i + 1;
}

bool isPlainXml (std::string_view text)
{
    // The declaration, if there is one, is taken as it is up to its "?>".
    size_t i = 0;
    if (text.starts_with ("<?"))
    {
        const auto end = text.find ("?>");
        if (end == std::string_view::npos)
            return false;
        i = end + 2;
    }

    int depth = 0;
    bool inTag = false, closingTag = false;
    char quote = 0, previous = 0;
    for (; i < text.size(); previous = text[i], ++i)
    {
        const char c = text[i];
        if ((unsigned char) c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == '&')
        {
            const auto n = referenceLength (text.substr (i));
            if (n == 0)
                return false;
            i += n - 1;
            continue;
        }
        // No raw '<' inside a tag or an attribute value: the writer escapes it there.
        if (c == '<' && (inTag || quote != 0))
            return false;
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                inTag = false;
                if (closingTag || previous == '/')
                    --depth;
            }
            continue;
        }
        if (c == '<')
        {
            const char next = i + 1 < text.size() ? text[i + 1] : 0;
            if (next == '?' || next == '!')
                return false;
            inTag = true;
            closingTag = next == '/';
            if (! closingTag && ++depth > maxDepth)
                return false;
        }
    }
    return true;
}

// Attribute names repeated within one element make it something other than XML, and the value
// tree made of it would not survive a save and reload unchanged.
bool hasUniqueAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    names.removeDuplicates (false);
    if (names.size() != element.getNumAttributes())
        return false;

    for (const auto* child : element.getChildIterator())
        if (! hasUniqueAttributes (*child))
            return false;
    return true;
}

// The numbers a state holds (parameter values, the cabinet's rate) are read by the framework's
// text-to-number conversion, which overflows a signed int on an exponent of ten digits or more.
// The writer makes plain decimals of them; anything else is not a number of a state.
bool isPlainNumber (const juce::String& text)
{
    const std::string_view s (text.toRawUTF8());
    const auto isDigit = [&] (size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    for (; isDigit (i); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; isDigit (i); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        size_t exponentDigits = 0;
        for (; isDigit (i); ++i)
            ++exponentDigits;
        if (exponentDigits == 0 || exponentDigits > 4)
            return false;
    }
    return i == s.size();
}

bool hasPlainNumbers (const juce::XmlElement& state)
{
    if (state.hasAttribute (cabinetRateId.toString()) && ! isPlainNumber (state.getStringAttribute (cabinetRateId.toString())))
        return false;
    // The parameter tree takes its values from the children by their "id", whatever their tag;
    // two children with one id would give one parameter two values, and the one it keeps would
    // change from one save and reload to the next.
    juce::StringArray ids;
    for (const auto* child : state.getChildIterator())
    {
        if (child->hasAttribute ("value") && ! isPlainNumber (child->getStringAttribute ("value")))
            return false;
        if (child->hasAttribute ("id"))
            ids.add (child->getStringAttribute ("id"));
    }
    const int count = ids.size();
    ids.removeDuplicates (false);
    return ids.size() == count;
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

    if (! isWellFormedUtf8 (text, length) || ! isPlainXml (std::string_view (text, length)))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) length));
    if (xml == nullptr || ! hasUniqueAttributes (*xml) || ! hasPlainNumbers (*xml))
        return {};
    return xml;
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = parameterState.copyState();
    tree.setProperty (productId, catalogId, nullptr);

    if (descriptor.traits.impulseResponse && ! cabinetIR.empty())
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

    if (descriptor.traits.impulseResponse && tree.hasProperty (cabinetIrId))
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

// State blobs and preset files: the byte layout, round trips, refusing other products, and
// the cabinet response of product 53 with its checks.

#include "support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using vendrel::Processor;
using vendreltest::setParameter;

namespace
{

// Returns the processor's current state bytes in a fresh block.
juce::MemoryBlock blobOf (Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// Wraps XML the way the framework does when it saves state, so an edited tree can be handed back
// as a blob.
juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock m;
    juce::AudioProcessor::copyXmlToBinary (xml, m);
    return m;
}

// Reads the 32-bit text length stored after the 4-byte magic and parses that many UTF-8 bytes from
// offset 8. It expects a blob of at least 8 bytes whose length fits inside it, which the blobs
// this file writes itself always are.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*> (blob.getData());
    juce::uint32 length;
    std::memcpy (&length, bytes + 4, 4);
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
}

// The parameter's current value in its own units, not its normalised position.
float value (Processor& p, const char* id) { return p.parameterState.getRawParameterValue (id)->load(); }

// Base64 of the raw float bytes, 4 per sample, in the form the cabinet attribute takes; the
// round-trip test below shows the writer emits the same text.
juce::String encodeFloats (const std::vector<float>& samples)
{
    juce::MemoryBlock m (samples.data(), samples.size() * sizeof (float));
    return m.toBase64Encoding();
}

// A product-53 blob with the given cabinet text and rate, and "output" at -6 dB.
juce::MemoryBlock cabinetBlob (const juce::String& encoded, const juce::var& rate = {})
{
    // Starts from a real product-53 blob so every parameter is present, with output at -6 as a
    // marker that parameters restore even when the cabinet is refused.
    Processor source (53);
    setParameter (source, "output", -6.0f);
    auto xml = xmlOf (blobOf (source));
    xml->setAttribute ("cabinetIR", encoded);
    xml->setAttribute ("cabinetName", "room.wav");
    // A void rate leaves the attribute out, so the default-rate case can be tested.
    if (! rate.isVoid())
        xml->setAttribute ("cabinetRate", rate.toString());
    return wrap (*xml);
}

} // namespace

// Checks the blob layout: a 4-byte magic, a 32-bit text length, the XML, then one zero byte, so 8
// + length + 1 bytes in all.
TEST (State, BlobLayoutOfAFreshInstance)
{
    Processor p (5);
    const auto blob = blobOf (p);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    juce::uint32 length;
    std::memcpy (&length, bytes + 4, 4);
    EXPECT_EQ (blob.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[8 + length], 0);
    const juce::String text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    // trimEnd lets a trailing newline through; only a line break inside the text fails.
    EXPECT_FALSE (text.trimEnd().containsChar ('\n')) << "the XML is written on a single line";

    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VendrelState");
    EXPECT_EQ (xml->getIntAttribute ("product"), 5);
    EXPECT_FALSE (xml->hasAttribute ("cabinetIR"));
    // The ids are sorted before comparing, so this checks which parameters are saved, not their
    // order.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    ids.sort (false);
    EXPECT_EQ (ids.joinIntoString (","), "attack,blend,bypass,crush,output,sustain,tone");
}

// A different instance must hold exactly the same values; crush is only near 80 because of the
// normalised round trip and the 0.001 grid.
TEST (State, RoundTripRestoresEveryParameter)
{
    Processor a (5);
    setParameter (a, "crush", 80.0f);
    setParameter (a, "tone", 1234.0f);
    setParameter (a, "bypass", 1.0f);
    const auto blob = blobOf (a);

    Processor b (5);
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    for (const char* id : { "crush", "attack", "sustain", "blend", "tone", "output", "bypass" })
        EXPECT_EQ (value (b, id), value (a, id)) << id;
    EXPECT_NEAR (value (b, "crush"), 80.0f, 1e-3f);
}

// A wrong product, a wrong tag, a bad magic, a bare header whose length points past the end, half
// a blob and 1000 bytes of 0xab must each leave crush at its default of 60 in a fresh instance.
TEST (State, ForeignOrMalformedBlobsChangeNothing)
{
    Processor source (5);
    setParameter (source, "crush", 80.0f);
    auto xml = xmlOf (blobOf (source));

    auto foreign = *xml;
    foreign.setAttribute ("product", 6);
    auto otherTag = *xml;
    otherTag.setTagName ("SomethingElse");

    const auto good = blobOf (source);
    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[0] = 'X';
    juce::MemoryBlock eightBytes (good.getData(), 8);
    auto truncated = good;
    truncated.setSize (good.getSize() / 2);
    juce::MemoryBlock garbage (1000);
    garbage.fillWith (0xab);

    for (const auto& blob : { wrap (foreign), wrap (otherTag), badMagic, eightBytes, truncated, garbage })
    {
        Processor p (5);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_NEAR (value (p, "crush"), 60.0f, 1e-3f);
    }

    Processor p (5);
    // A null pointer with size 0 and a negative size are ignored too.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (good.getData(), -1);
    EXPECT_NEAR (value (p, "crush"), 60.0f, 1e-3f);
}

// A blob around raw text, as a damaged file or a careless host may hand over: the framework's
// wrapper with the text's byte count and, unless left out, the closing zero byte.
juce::MemoryBlock rawBlob (const std::string& text, bool closingZero = true)
{
    // The header words are stored little-endian whatever the host, so the blob has the same bytes
    // everywhere.
    juce::MemoryBlock m;
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size()) };
    m.append (header, sizeof (header));
    m.append (text.data(), text.size());
    // One byte taken from the empty literal is its terminating zero.
    if (closingZero)
        m.append ("", 1);
    return m;
}

// Text that the framework's XML parser cannot take safely is refused before it gets there: a
// processing instruction inside the element made it loop for ever; malformed UTF-8, a reference
// to character 0 and unknown entities made it read past the end of its buffer; a ten-digit
// exponent overflowed its number conversion; a repeated attribute made a state that saved
// differently after each reload. The plain XML the writer makes still restores, whatever the script.
TEST (State, TextTheXmlParserCannotTakeSafelyIsRefused)
{
    // crush80 moves crush from its default of 60 to 80, so a restored blob and a refused one read
    // differently.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VendrelState product=\"5\">";
    const std::string crush80 = "<PARAM id=\"crush\" value=\"80\"/>";
    const std::string tail = "</VendrelState>";

    // One flag covers both paths: a case that restores must also pass the preset check, and one
    // that is refused must fail both.
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        bool restores;
    };
    // Accepted: plain text, non-ASCII text, the five named entities plus decimal and hex
    // references, exponent numbers, an unknown parameter id, and nesting 16 deep counting the root
    // (15 elements inside it). Refused: everything else, including one parameter given twice even
    // with two valid values.
    const Case cases[] = {
        { "plain", rawBlob (head + crush80 + tail), true },
        { "non-ASCII text", rawBlob (head + crush80 + "<PARAM id=\"n\xc3\xa4me\" note=\"\xe2\x99\xaa\"/>" + tail), true },
        { "processing instruction inside", rawBlob (head + crush80 + "<?xml version=\"1.0\"?>x" + tail), false },
        { "processing instruction in a tag", rawBlob (head + "<PARAM id=\"crush\" va<?xml version=\"1.0\"?>1 value=\"80\"/>" + tail), false },
        { "overlong zero", rawBlob (head + "<PARAM id=\"crush\" value=\"80\xc0\x80\"/>" + tail), false },
        { "lone lead byte", rawBlob (head + crush80 + "<PARAM id=\"\xc3\" value=\"1\"/>" + tail), false },
        { "surrogate half", rawBlob (head + crush80 + "<PARAM id=\"\xed\xa0\x80\" value=\"1\"/>" + tail), false },
        { "lead byte last, no closing zero", rawBlob (head + crush80 + tail + "\xf0", false), false },
        { "references", rawBlob (head + crush80 + "<PARAM id=\"&amp;&lt;&gt;&quot;&apos;&#9;&#x1F3B8;\"/>" + tail), true },
        { "reference to character 0", rawBlob (head + crush80 + "x&#x0;" + tail), false },
        { "unknown entity", rawBlob (head + crush80 + "&/x;" + tail), false },
        { "reference without end", rawBlob (head + crush80 + "<PARAM id=\"&#x41\"/>" + tail), false },
        { "comment", rawBlob (head + crush80 + "<!-- note -->" + tail), false },
        { "control character", rawBlob (head + crush80 + "\x01" + tail), false },
        { "numbers as the writer makes them", rawBlob (head + "<PARAM id=\"crush\" value=\"8.0e+01\"/>" + tail), true },
        { "exponent of ten digits", rawBlob (head + crush80 + "<PARAM id=\"blend\" value=\"1e4574836480\"/>" + tail), false },
        { "value that is not a number", rawBlob (head + "<PARAM id=\"crush\" value=\"eighty\"/>" + tail), false },
        { "exponent of ten digits, other tag", rawBlob (head + crush80 + "<PARAMS id=\"blend\" value=\"5e4574836480\"/>" + tail), false },
        { "one parameter twice", rawBlob (head + crush80 + "<PARAM id=\"crush\" value=\"70\"/>" + tail), false },
        { "repeated attribute", rawBlob (head + "<PARAM id=\"crush\" id=\"crush\" value=\"80\"/>" + tail), false },
        { "nested 16 deep", rawBlob (head + crush80 + "<a><b><c><d><e><f><g><h><i><j><k><l><m><n><o/></n></m></l></k></j></i></h></g></f></e></d></c></b></a>" + tail), true },
        { "nested 17 deep", rawBlob (head + crush80 + "<a><b><c><d><e><f><g><h><i><j><k><l><m><n><o><p/></o></n></m></l></k></j></i></h></g></f></e></d></c></b></a>" + tail), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p (5);
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        // A refused blob changes nothing at all: crush stays 60 even when its valid element comes
        // before the bad part.
        EXPECT_NEAR (value (p, "crush"), c.restores ? 80.0f : 60.0f, 1e-3f);
        EXPECT_EQ (p.isPresetForThisProduct (c.blob.getData(), c.blob.getSize()), c.restores);
    }
}

// Whatever a file name holds, the writer's escapes pass the checks on the way back in.
TEST (State, CabinetNamesWithAnyCharactersComeBack)
{
    // The name mixes XML special characters, a tab, a newline, a control character and non-ASCII
    // text, which the writer has to escape.
    const juce::String name (juce::CharPointer_UTF8 ("a&b <c> \"d\" 'e'\t\n\x01 Kl\xc3\xa4nge.wav"));
    Processor source (53);
    source.installCabinet ({ 0.5f, -0.25f }, 44100.0, name);
    const auto blob = blobOf (source);

    Processor reopened (53);
    reopened.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (reopened.cabinetName, name);
    EXPECT_EQ (reopened.cabinetIR, source.cabinetIR);
    // The escaped name passes the same checks that decide whether a preset belongs to this
    // product.
    EXPECT_TRUE (reopened.isPresetForThisProduct (blob.getData(), blob.getSize()));
}

// With the product attribute removed, setStateInformation still restores crush to 80, but the blob
// is not accepted as a preset for this product.
TEST (State, BlobWithoutProductIsAcceptedByTheHostButNotAsAPreset)
{
    Processor source (5);
    setParameter (source, "crush", 80.0f);
    auto xml = xmlOf (blobOf (source));
    xml->removeAttribute ("product");
    const auto blob = wrap (*xml);

    Processor p (5);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_NEAR (value (p, "crush"), 80.0f, 1e-3f);
    EXPECT_FALSE (p.isPresetForThisProduct (blob.getData(), blob.getSize()));
}

TEST (Presets, SaveReplacesTheExtensionAndLoadChecksTheProduct)
{
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());

    Processor a (5);
    setParameter (a, "crush", 80.0f);
    ASSERT_TRUE (a.savePreset (folder.getChildFile ("mix.txt")));
    const auto saved = folder.getChildFile ("mix.vendrelpreset");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("mix.txt").exists());
    juce::MemoryBlock onDisk;
    saved.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, blobOf (a)) << "a preset holds exactly the state blob";

    ASSERT_TRUE (a.savePreset (folder.getChildFile ("plain")));
    EXPECT_TRUE (folder.getChildFile ("plain.vendrelpreset").existsAsFile());

    Processor b (5);
    EXPECT_EQ (b.loadPreset (saved), Processor::PresetLoadResult::loaded);
    EXPECT_NEAR (value (b, "crush"), 80.0f, 1e-3f);

    // A preset from product 5 loaded into product 6 reports wrongProduct.
    Processor other (6);
    EXPECT_EQ (other.loadPreset (saved), Processor::PresetLoadResult::wrongProduct);

    const auto notABlob = folder.getChildFile ("notes.vendrelpreset");
    notABlob.replaceWithText ("hello");
    // A readable file that is not a blob also counts as wrongProduct, while an empty file or a
    // missing one is unreadable; none of these failed loads changes crush.
    EXPECT_EQ (b.loadPreset (notABlob), Processor::PresetLoadResult::wrongProduct);
    const auto empty = folder.getChildFile ("empty.vendrelpreset");
    empty.create();
    EXPECT_EQ (b.loadPreset (empty), Processor::PresetLoadResult::unreadable);
    EXPECT_EQ (b.loadPreset (folder.getChildFile ("missing.vendrelpreset")), Processor::PresetLoadResult::unreadable);
    EXPECT_NEAR (value (b, "crush"), 80.0f, 1e-3f);
}

// A directory with the preset's target name makes the save return false, and the unrelated preset
// already in the folder keeps its contents.
TEST (Presets, FailedSaveLeavesTheOldFileIntact)
{
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("keep.vendrelpreset");
    target.replaceWithText ("old contents");

    // A directory in the way of the target cannot be written.
    Processor p (5);
    ASSERT_TRUE (folder.getChildFile ("blocked.vendrelpreset").createDirectory());
    EXPECT_FALSE (p.savePreset (folder.getChildFile ("blocked.txt")));
    EXPECT_EQ (target.loadFileAsString(), "old contents");
}

// 2048 samples, the most that is accepted, at 96 kHz into an instance prepared at 48 kHz: the
// response and rate are stored as given, not resampled, and written back with the same text.
TEST (Cabinet, AcceptedResponsesAreInstalledAndWrittenBack)
{
    std::vector<float> response (2048);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = std::sin ((float) i) * 0.5f;
    const auto blob = cabinetBlob (encodeFloats (response), 96000.0);

    Processor p (53);
    p.prepareToPlay (48000.0, 512);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.cabinetIR, response);
    EXPECT_EQ (p.cabinetRate, 96000.0);
    EXPECT_EQ (p.cabinetName, "room.wav");
    EXPECT_NEAR (value (p, "output"), -6.0f, 1e-3f);

    const auto xml = xmlOf (blobOf (p));
    EXPECT_EQ (xml->getStringAttribute ("cabinetIR"), encodeFloats (response));
    EXPECT_EQ (xml->getStringAttribute ("cabinetName"), "room.wav");
    EXPECT_EQ (xml->getDoubleAttribute ("cabinetRate"), 96000.0);
}

TEST (Cabinet, RefusedResponsesLeaveTheStoredOneButRestoreParameters)
{
    std::vector<float> tooLong (2049, 0.1f), withLoud (16, 0.1f), withNan (16, 0.1f);
    withLoud[3] = 4.5f;
    withNan[5] = std::nanf ("");
    juce::MemoryBlock sixBytes (6);
    sixBytes.fillWith (1);

    // Refused: 2049 samples, a sample of 4.5, a NaN, 6 bytes (not a whole number of floats), text
    // that is not base64, an empty string, and two strings whose byte-count prefixes are negative
    // or very large.
    for (const auto& encoded : { encodeFloats (tooLong), encodeFloats (withLoud), encodeFloats (withNan),
                                 sixBytes.toBase64Encoding(), juce::String ("not base64 at all"), juce::String(),
                                 // byte counts the decoder would have allocated before decoding
                                 juce::String ("-1.ABCD"), juce::String ("4000000000.ABCD") })
    {
        // Each case first installs a known two-sample response, so the check shows that a refused
        // one leaves it and its name in place while output still restores to -6.
        Processor p (53);
        p.installCabinet ({ 0.25f, 0.5f }, 44100.0, "kept.wav");
        const auto blob = cabinetBlob (encoded);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.cabinetIR, (std::vector<float> { 0.25f, 0.5f }));
        EXPECT_EQ (p.cabinetName, "kept.wav");
        EXPECT_NEAR (value (p, "output"), -6.0f, 1e-3f);
    }
}

TEST (Cabinet, RateIsLimitedAndDefaultsToTheCurrentRate)
{
    struct Case { juce::var rate; double stored; };
    // A stored rate is clamped to 8000 to 384000 Hz: 1000 becomes 8000 and 500000 becomes 384000.
    // A missing rate takes the prepared 44100, and 22050 is kept as it is.
    for (const auto& c : { Case { 1000.0, 8000.0 }, Case { 500000.0, 384000.0 }, Case { {}, 44100.0 },
                           Case { 22050.0, 22050.0 } })
    {
        Processor p (53);
        p.prepareToPlay (44100.0, 512);
        const auto blob = cabinetBlob (encodeFloats ({ 0.1f, 0.2f }), c.rate);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.cabinetRate, c.stored) << c.rate.toString();
    }
}

// Product 5 keeps no cabinet attribute in its state, even after installCabinet has been called.
TEST (Cabinet, OnlyProduct53StoresAResponse)
{
    Processor p (5);
    p.installCabinet ({ 0.1f }, 48000.0, "x.wav");
    EXPECT_FALSE (xmlOf (blobOf (p))->hasAttribute ("cabinetIR"));
}

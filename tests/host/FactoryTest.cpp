// The built module as a VST3 host first meets it: the library is opened, its entry point called
// and its factory asked for its classes, exactly as a host on this platform does it, with nothing
// of the framework's hosting code in between.

#include "HostSupport.h"
#include "ModuleBinary.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>
#include <public.sdk/source/common/memorystream.h>

#include <juce_core/juce_core.h>


#include <cstring>
#include <string>

using namespace Steinberg;

namespace Steinberg
{
// The optional interface behind the "Plugin Compatibility Class"; the SDK this framework ships
// predates it, so it is declared here as the later SDKs declare it (a host calls the module's
// object as this type). Not in the unnamed namespace: the compiler would see that nothing in
// this file implements it and turn every call into a pure virtual call.
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
};
} // namespace Steinberg

namespace
{
const TUID pluginCompatibilityIid = INLINE_UID (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

struct ExpectedClass
{
    const char* category;
    uint32 secondWord; // the first word is 0xABCDEF01, the last two the four-character codes
    bool hasSubCategories;
};

const ExpectedClass expectedClasses[] = {
    { "Audio Module Class", 0x9182FAEB, true },
    { "Component Controller Class", 0x1234ABCD, true },
    { "Plugin Compatibility Class", 0xC0DEF00D, false },
};

struct ClassWords
{
    uint32 words[4];
};

ClassWords expectedWords (const ExpectedClass& c)
{
    return { { 0xABCDEF01, c.secondWord, hosttest::manufacturerCode, hosttest::expectedBuild().pluginCode } };
}

std::u16string utf16 (const std::string& ascii)
{
    return std::u16string (ascii.begin(), ascii.end());
}

std::u16string utf16 (const char8* ascii)
{
    return utf16 (std::string (ascii));
}

std::u16string utf16 (const char16* text)
{
    return std::u16string (reinterpret_cast<const char16_t*> (text));
}

std::string hexOfWords (const ClassWords& w)
{
    char text[33] {};
    std::snprintf (text, sizeof (text), "%08X%08X%08X%08X", (unsigned) w.words[0], (unsigned) w.words[1],
                   (unsigned) w.words[2], (unsigned) w.words[3]);
    return text;
}

//==============================================================================
// The module opened the way this platform's hosts open it. It stays loaded for the whole suite.
struct LoadedModule
{
    LoadedModule() : library (hosttest::moduleBinaryPath())
    {
        entered = library.enter();
        getFactory = reinterpret_cast<GetFactoryProc> (library.symbol ("GetPluginFactory"));
    }

    hosttest::ModuleLibrary library;
    bool entered = false;
    GetFactoryProc getFactory = nullptr;
};

class ModuleFactory : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = new LoadedModule(); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE (module->library.isOpen()) << module->library.error;
        ASSERT_TRUE (module->entered) << "the module's entry function is missing or returned false";
        ASSERT_NE (module->getFactory, nullptr);
        factory = module->getFactory();
        ASSERT_NE (factory, nullptr);
        factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));
        factory->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&factory3));
        ASSERT_NE (factory2, nullptr);
        ASSERT_NE (factory3, nullptr);
    }

    void TearDown() override
    {
        if (factory3 != nullptr) factory3->release();
        if (factory2 != nullptr) factory2->release();
        if (factory != nullptr) factory->release();
    }

    static inline LoadedModule* module = nullptr;
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
};

TEST (ModuleExports, ExactlyThePlatformsThreeEntryPoints)
{
    EXPECT_EQ (hosttest::exportedSymbols (hosttest::moduleBinaryPath()), hosttest::platformEntryPoints());
}

TEST_F (ModuleFactory, FactoryInfo)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, hosttest::vendor);
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16); // PFactoryInfo::kUnicode and nothing else
}

TEST_F (ModuleFactory, ListsTheThreeClassesInOrderInAllThreeForms)
{
    const auto& build = hosttest::expectedBuild();
    ASSERT_EQ (factory->countClasses(), 3);

    for (int32 index = 0; index < 3; ++index)
    {
        SCOPED_TRACE ("class index " + std::to_string (index));
        const auto& expected = expectedClasses[index];
        const auto words = expectedWords (expected);
        const std::string subCategories = expected.hasSubCategories ? build.subCategories : "";
        const TUID cid = INLINE_UID (words.words[0], words.words[1], words.words[2], words.words[3]);

        // The fields the three forms share; the texts are compared as UTF-16 whatever their form.
        auto checkCommon = [&] (const auto& record)
        {
            EXPECT_EQ (std::memcmp (record.cid, cid, sizeof (TUID)), 0);
            EXPECT_EQ (record.cardinality, 0x7FFFFFFF);
            EXPECT_STREQ (record.category, expected.category);
            EXPECT_EQ (utf16 (record.name), utf16 (build.name));
        };
        auto checkExtended = [&] (const auto& record)
        {
            checkCommon (record);
            EXPECT_EQ (record.classFlags, index < 2 ? build.classFlags : 0u);
            EXPECT_EQ (std::string (record.subCategories), subCategories);
            EXPECT_EQ (utf16 (record.vendor), utf16 (hosttest::vendor));
            EXPECT_EQ (utf16 (record.version), utf16 (hosttest::version));
            // Whatever the SDK the module was built with calls itself, never a borrowed string.
            EXPECT_EQ (utf16 (record.sdkVersion), utf16 (kVstVersionString));
        };

        PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        checkCommon (info);
        uint32 w[4] {};
        FUID::fromTUID (info.cid).to4Int (w[0], w[1], w[2], w[3]);
        EXPECT_EQ (hexOfWords ({ { w[0], w[1], w[2], w[3] } }), hexOfWords (words));

        PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        checkExtended (info2);

        PClassInfoW infoW;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        checkExtended (infoW);
    }
}

TEST_F (ModuleFactory, ClassIdBytesOnThisPlatform)
{
    // Linux lays the four words out big-endian, one after the other. Windows uses the COM
    // layout: the first word little-endian, the second word's two 16-bit halves swapped and each
    // little-endian, the last two words big-endian. Either way "Vdrl" and the plug-in code
    // appear as plain characters in the last 8 bytes.
    const auto words = expectedWords (expectedClasses[0]);
    PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);
    unsigned char expected[16];
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            expected[w * 4 + b] = (unsigned char) (words.words[w] >> (24 - 8 * b));
#if COM_COMPATIBLE
    const unsigned char first[8] = { (unsigned char) words.words[0], (unsigned char) (words.words[0] >> 8),
                                     (unsigned char) (words.words[0] >> 16), (unsigned char) (words.words[0] >> 24),
                                     (unsigned char) (words.words[1] >> 16), (unsigned char) (words.words[1] >> 24),
                                     (unsigned char) words.words[1], (unsigned char) (words.words[1] >> 8) };
    std::memcpy (expected, first, sizeof (first));
#endif
    EXPECT_EQ (std::memcmp (info.cid, expected, 16), 0);
    EXPECT_EQ (std::memcmp (info.cid + 8, "Vdrl", 4), 0);
    FUID::String text {};
    FUID::fromTUID (info.cid).toString (text);
    EXPECT_EQ (std::string (text), hexOfWords (words));
}

TEST_F (ModuleFactory, IndicesOutsideTheListAreRefused)
{
    for (const int32 index : { -1, 3, 1000 })
    {
        SCOPED_TRACE ("index " + std::to_string (index));
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ (factory->getClassInfo (index, &info), kInvalidArgument);
        EXPECT_EQ (factory2->getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_EQ (factory3->getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
}

// The SDK's reader of the compatibility document: a list whose entries are objects with a "New"
// class ID text and an "Old" list of at least one class ID text. Anything else stops its
// module-info check ("Expect Old CID here" for an empty "Old").
namespace
{
bool followsTheSdkCompatibilityRules (const std::string& text)
{
    juce::var json;
    if (juce::JSON::parse (juce::String (text), json).failed() || ! json.isArray())
        return false;
    for (const auto& entry : *json.getArray())
    {
        const auto* object = entry.getDynamicObject();
        if (object == nullptr || ! object->getProperty ("New").isString())
            return false;
        const auto old = object->getProperty ("Old");
        if (! old.isArray() || old.size() == 0)
            return false;
        for (const auto& id : *old.getArray())
            if (! id.isString())
                return false;
    }
    return true;
}
} // namespace

TEST (CompatibilityRules, TheCheckerFollowsTheSdk)
{
    struct Case { const char* json; bool valid; };
    const Case cases[] = {
        { "[]", true },
        { R"([{"New": "ABCDEF019182FAEB5664726C56623035", "Old": ["00000000000000000000000000000001"]}])", true },
        { R"([{"New": "ABCDEF019182FAEB5664726C56623035", "Old": []}])", false },
        { R"([{"New": "ABCDEF019182FAEB5664726C56623035"}])", false },
        { R"([{"Old": ["00000000000000000000000000000001"]}])", false },
        { R"([{"New": "A", "Old": [1]}])", false },
        { R"({"New": "A", "Old": ["B"]})", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (followsTheSdkCompatibilityRules (c.json), c.valid) << c.json;
}

TEST_F (ModuleFactory, CompatibilityClassWritesItsJson)
{
    PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (2, &info), kResultOk);

    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (info.cid, pluginCompatibilityIid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    EXPECT_EQ (compatibility->getCompatibilityJSON (nullptr), kInvalidArgument);

    auto* stream = new MemoryStream();
    ASSERT_EQ (compatibility->getCompatibilityJSON (stream), kResultOk);
    const std::string text (stream->getData(), (size_t) stream->getSize());
    stream->release();

    // The module replaces no earlier class: the document is the empty list, which the SDK's
    // reader accepts.
    EXPECT_TRUE (followsTheSdkCompatibilityRules (text)) << text;
    EXPECT_EQ (juce::JSON::parse (juce::String (text)).size(), 0) << text;

    // It answers FUnknown as well, and nothing it does not implement.
    FUnknown* unknown = nullptr;
    EXPECT_EQ (compatibility->queryInterface (FUnknown::iid, reinterpret_cast<void**> (&unknown)), kResultOk);
    EXPECT_EQ (unknown, object);
    if (unknown != nullptr)
        unknown->release();
    compatibility->release();

    void* wrong = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory->createInstance (info.cid, Vst::IComponent::iid, &wrong), kNoInterface);
    EXPECT_EQ (wrong, nullptr);
}

TEST_F (ModuleFactory, AudioAndControllerClassesInstantiate)
{
    // The component and the controller come from the framework's part of the factory.
    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE ("class index " + std::to_string (index));
        PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        TUID iid;
        (index == 0 ? Vst::IComponent::iid : Vst::IEditController::iid).toTUID (iid);
        void* object = nullptr;
        ASSERT_EQ (factory->createInstance (info.cid, iid, &object), kResultOk);
        ASSERT_NE (object, nullptr);
        static_cast<FUnknown*> (object)->release();
    }
}

TEST_F (ModuleFactory, ReleasedFactoryCanBeObtainedAgain)
{
    // While a reference is held the module hands out the same factory; once every reference is
    // gone a new one is built, complete with all three classes.
    auto* second = module->getFactory();
    EXPECT_EQ (second, factory);
    second->release();

    factory3->release();
    factory2->release();
    factory->release();
    factory3 = nullptr;
    factory2 = nullptr;
    factory = nullptr;

    auto* again = module->getFactory();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->countClasses(), 3);
    PClassInfo info;
    ASSERT_EQ (again->getClassInfo (2, &info), kResultOk);
    EXPECT_STREQ (info.category, "Plugin Compatibility Class");
    again->release();
}

} // namespace

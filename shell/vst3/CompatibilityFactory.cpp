// The module's VST3 factory: the framework's factory (audio module and controller classes)
// followed by a "Plugin Compatibility Class", so a host that has no moduleinfo.json for this
// bundle can still ask which classes the module's classes replace.
//
// This file is compiled into the VST3 module only. The framework's own entry point is renamed
// for that target (see cmake/VendrelPlugin.cmake) and wrapped here; everything else, the
// instance creation above all, stays the framework's.

#undef GetPluginFactory

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>


#include <atomic>
#include <cstring>
#include <string>

extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

// Not part of the 3.7.2 interfaces this framework ships, so it is declared here as the later SDKs
// declare it: same name, same namespace, same IID. A host built with those SDKs calls it as this
// very type (the undefined-behaviour sanitizer checks calls through it by that name).
namespace Steinberg
{
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
    static const FUID iid;
};

DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID (IPluginCompatibility)
} // namespace Steinberg

namespace vendrelvst3
{
using namespace Steinberg;

constexpr const char* compatibilityCategory = "Plugin Compatibility Class";

// Class IDs follow the framework's rule: two fixed words, then the manufacturer and plug-in codes.
const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

class Compatibility final : public IPluginCompatibility
{
public:
    tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;

        // The SDK reads the document as a list of {"New": class ID, "Old": [class IDs]} entries
        // and requires at least one old ID in each; this module replaces no earlier classes, so
        // the list is empty.
        const std::string json = "[]";
        int32 written = 0;
        return stream->write (const_cast<char*> (json.data()), (int32) json.size(), &written) == kResultOk
                   && written == (int32) json.size() ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const TUID iidToQuery, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iidToQuery, IPluginCompatibility::iid)
            || FUnknownPrivate::iidEqual (iidToQuery, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPluginCompatibility*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;
        if (remaining == 0)
            delete this;
        return remaining;
    }

private:
    std::atomic<uint32> refCount { 1 };
};

class Factory final : public IPluginFactory3
{
public:
    explicit Factory (IPluginFactory* framework) : inner (framework)
    {
        inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
    }

    ~Factory()
    {
        if (inner3 != nullptr) inner3->release();
        if (inner2 != nullptr) inner2->release();
        inner->release();
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }

    int32 PLUGIN_API countClasses() override { return innerCount() + 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (isOutsideTheList (index))
            return kInvalidArgument;
        if (index != innerCount())
            return inner->getClassInfo (index, info);
        if (info == nullptr)
            return kInvalidArgument;
        *info = PClassInfo (compatibilityClassId, PClassInfo::kManyInstances, compatibilityCategory, JucePlugin_Name);
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (isOutsideTheList (index))
            return kInvalidArgument;
        if (index != innerCount())
            return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kInvalidArgument;
        if (info == nullptr)
            return kInvalidArgument;
        *info = classInfo2();
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        if (isOutsideTheList (index))
            return kInvalidArgument;
        if (index != innerCount())
            return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kInvalidArgument;
        if (info == nullptr)
            return kInvalidArgument;
        info->fromAscii (classInfo2());
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        if (cid != nullptr && std::memcmp (cid, compatibilityClassId, sizeof (TUID)) == 0)
        {
            *obj = nullptr;
            if (iid == nullptr)
                return kInvalidArgument;
            auto* instance = new Compatibility();
            TUID wanted;
            std::memcpy (wanted, iid, sizeof (TUID));
            const auto result = instance->queryInterface (wanted, obj);
            instance->release();
            return result;
        }
        return inner->createInstance (cid, iid, obj);
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API queryInterface (const TUID iidToQuery, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iidToQuery, IPluginFactory3::iid)
            || FUnknownPrivate::iidEqual (iidToQuery, IPluginFactory2::iid)
            || FUnknownPrivate::iidEqual (iidToQuery, IPluginFactory::iid)
            || FUnknownPrivate::iidEqual (iidToQuery, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override;

private:
    int32 innerCount() { return inner->countClasses(); }

    // The framework's factory indexes its class list without a range check, so an index outside
    // the list would read past its end; such an index is refused here, for all three forms.
    bool isOutsideTheList (int32 index) { return index < 0 || index > innerCount(); }

    static PClassInfo2 classInfo2()
    {
        return PClassInfo2 (compatibilityClassId, PClassInfo::kManyInstances, compatibilityCategory,
                            JucePlugin_Name, 0, "", JucePlugin_Manufacturer, JucePlugin_VersionString,
                            kVstVersionString);
    }

    std::atomic<uint32> refCount { 1 };
    IPluginFactory* inner = nullptr;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};

Factory* globalFactory = nullptr;

uint32 PLUGIN_API Factory::release()
{
    const auto remaining = --refCount;
    if (remaining == 0)
    {
        if (globalFactory == this)
            globalFactory = nullptr;
        delete this;
    }
    return remaining;
}

} // namespace vendrelvst3

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using namespace vendrelvst3;
    if (globalFactory == nullptr)
    {
        auto* framework = juceGetPluginFactory();
        if (framework == nullptr)
            return nullptr;
        globalFactory = new Factory (framework);
    }
    else
    {
        globalFactory->addRef();
    }
    return globalFactory;
}

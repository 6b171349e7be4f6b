// The built LV2 bundle loaded through lilv, as an LV2 host loads it: its class is the product's,
// it instantiates with the features a host offers, its output is the processor's own output bit
// for bit, and in its first block it tells the host the value of every parameter (a host's generic
// controls show nothing else until a value changes). Both ways of bypassing work: the host's
// patch:Set of "bypass" (what the editor's button also changes) and the "enabled" port.

#include "shell/Processor.h"
#include "catalog/Catalog.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct UridMap
{
    std::map<std::string, LV2_URID> ids;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        const auto it = ids.find (uri);
        return it != ids.end() ? it->second : ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }
};

// lilv's objects, released in reverse order.
struct Host
{
    Host()
    {
        world = lilv_world_new();
        // Only the LV2 core (which names the plug-in classes) and the bundle under test: a copy
        // installed in the user's LV2 folders must not stand in for it.
        auto* core = lilv_new_file_uri (world, nullptr, "/usr/lib/lv2/core.lv2/");
        lilv_world_load_bundle (world, core);
        lilv_node_free (core);
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);
        const auto bundlePath = juce::File (VENDREL_TEST_LV2_BUNDLE).getFullPathName() + "/";
        bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        uri = lilv_new_uri (world, VENDREL_TEST_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    }

    ~Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_node_free (uri);
        lilv_node_free (bundle);
        lilv_world_free (world);
    }

    bool isA (const LilvPort* port, const char* classUri) const
    {
        auto* node = lilv_new_uri (world, classUri);
        const bool result = lilv_port_is_a (plugin, port, node);
        lilv_node_free (node);
        return result;
    }

    LilvWorld* world = nullptr;
    LilvNode* bundle = nullptr;
    LilvNode* uri = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
};

constexpr int blockSize = 512;
constexpr double rate = 48000.0;

float programme (int i, int channel)
{
    const double t = i / rate;
    return (channel == 0 ? 0.7f : 0.5f) * (float) std::sin (6.283185307179586 * (channel == 0 ? 110.0 : 173.0) * t)
         * (float) (0.5 + 0.5 * std::sin (6.283185307179586 * 3.0 * t));
}

} // namespace

TEST (Lv2Host, LoadsAsTheProductsClassAndRunsLikeTheProcessor)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no plug-in " << VENDREL_TEST_LV2_URI << " in " << VENDREL_TEST_LV2_BUNDLE;

    const int catalogId = vendrel::buildCatalogId();
    const std::string expectedClass = std::string ("http://lv2plug.in/ns/lv2core#")
                                    + (vendrelsuite::traitsOf (catalogId).lv2Kind + 4);
    EXPECT_EQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (host.plugin))), expectedClass);

    // The features the framework's client requires: URID mapping, a bounded block length and
    // the maximum block length as an option.
    UridMap urids;
    LV2_URID_Map map { &urids, UridMap::map };
    const int32_t maxBlock = blockSize;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          UridMap::map (&urids, LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    host.instance = lilv_plugin_instantiate (host.plugin, rate, features);
    ASSERT_NE (host.instance, nullptr);

    // Ports: audio in and out, the event ports (an empty input sequence; the output gets room),
    // and the control ports at their defaults (enabled = 1, free-wheeling = 0, latency out).
    // (A channel's buffer keeps its address when the outer list grows: vectors move their storage.)
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls (lilv_plugin_get_num_ports (host.plugin), 0.0f);
    alignas (8) static std::uint8_t inEvents[4096], outEvents[65536];
    std::uint8_t* eventsOut = nullptr;
    int enabledPort = -1;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (host.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
        const bool input = host.isA (port, LV2_CORE__InputPort);
        if (host.isA (port, LV2_CORE__AudioPort))
        {
            auto& list = input ? audioIn : audioOut;
            list.emplace_back ((size_t) blockSize, 0.0f);
            lilv_instance_connect_port (host.instance, i, list.back().data());
        }
        else if (host.isA (port, LV2_ATOM__AtomPort))
        {
            lilv_instance_connect_port (host.instance, i, input ? inEvents : outEvents);
            if (! input)
                eventsOut = outEvents;
        }
        else
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (host.plugin, port, &defaultValue, nullptr, nullptr);
            controls[i] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (host.instance, i, &controls[i]);
            if (std::string (lilv_node_as_string (lilv_port_get_symbol (host.plugin, port))) == "enabled")
                enabledPort = (int) i;
        }
    }
    ASSERT_GE (enabledPort, 0);
    ASSERT_NE (eventsOut, nullptr);

    lilv_instance_activate (host.instance);

    // The processor itself, at the same rate and block size, with its default values.
    vendrel::Processor reference (catalogId);
    reference.prepareToPlay (rate, blockSize);

    const auto patchSet = UridMap::map (&urids, LV2_PATCH__Set);
    const auto patchProperty = UridMap::map (&urids, LV2_PATCH__property);
    const auto patchValue = UridMap::map (&urids, LV2_PATCH__value);
    std::map<std::string, float> announced;
    const auto bypassUrid = UridMap::map (&urids, (std::string (VENDREL_TEST_LV2_URI) + ":bypass").c_str());
    auto* referenceBypass = reference.getBypassParameter();
    ASSERT_NE (referenceBypass, nullptr);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &map);

    // The host sets "bypass" from block 12 to 23, then disables the plug-in through its "enabled"
    // port from 24 to 33 (the processor's own bypassed block), then enables it again.
    const auto hostBypass = [] (int block) { return block == 12 ? 1.0f : block == 24 ? 0.0f : -1.0f; };
    const auto hostEnabled = [] (int block) { return block < 24 || block >= 34; };

    for (int block = 0; block < 44; ++block)
    {
        lv2_atom_forge_set_buffer (&forge, inEvents, sizeof (inEvents));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (const float value = hostBypass (block); value >= 0.0f)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, bypassUrid);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
            referenceBypass->setValueNotifyingHost (value);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        controls[(size_t) enabledPort] = hostEnabled (block) ? 1.0f : 0.0f;
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outEvents);
        out->atom.type = 0;
        out->atom.size = sizeof (outEvents) - sizeof (LV2_Atom);

        juce::AudioBuffer<float> expected (std::max (1, (int) audioOut.size()), blockSize);
        expected.clear();
        for (size_t c = 0; c < audioIn.size(); ++c)
            for (int i = 0; i < blockSize; ++i)
                expected.setSample ((int) c, i, audioIn[c][(size_t) i] = programme (block * blockSize + i, (int) c));
        juce::MidiBuffer midi;
        if (hostEnabled (block))
            reference.processBlock (expected, midi);
        else
            reference.processBlockBypassed (expected, midi);

        lilv_instance_run (host.instance, blockSize);

        for (size_t c = 0; c < audioOut.size(); ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (audioOut[c][(size_t) i], expected.getSample ((int) c, i)) << "block " << block << " channel " << c << " sample " << i;

        if (block == 0)
        {
            LV2_ATOM_SEQUENCE_FOREACH (out, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (object->body.otype != patchSet)
                    continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
                if (property == nullptr || value == nullptr)
                    continue;
                const auto id = reinterpret_cast<const LV2_Atom_URID*> (property)->body;
                for (const auto& [name, urid] : urids.ids)
                    if (urid == id)
                        announced[name] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }
        }
    }

    // Every parameter's value was announced in the first block, as the processor holds it.
    for (auto* parameter : reference.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto name = std::string (VENDREL_TEST_LV2_URI) + ":" + ranged->getParameterID().toStdString();
        ASSERT_EQ (announced.count (name), 1u) << name << " was not announced";
        EXPECT_EQ (announced[name], ranged->convertFrom0to1 (ranged->getValue())) << name;
    }
}

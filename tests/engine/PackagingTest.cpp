// What packaging takes from the catalog: a file-safe name for every product (a bundle named after
// "Time / Space" would be split by the slash) and an LV2 class of the product's kind.

#include "catalog/Catalog.h"
#include "catalog/Packaging.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vendrelsuite;

TEST (Packaging, FileSafeNames)
{
    struct Case { const char* name; const char* safe; };
    const Case cases[] = {
        { "Brakka", "Brakka" },
        { "Time / Space", "Time - Space" },
        { "a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i" },
        { "tab\there", "tab-here" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileSafeName (c.name), c.safe) << c.name;
    EXPECT_EQ (fileSafeName (nullptr), "");
}

TEST (Packaging, EveryCatalogProductHasAFileNameAndAPluginClass)
{
    const std::set<std::string> lv2Classes {
        "lv2:CompressorPlugin", "lv2:DynamicsPlugin", "lv2:GatePlugin", "lv2:LimiterPlugin", "lv2:EQPlugin",
        "lv2:MultiEQPlugin", "lv2:ParaEQPlugin", "lv2:FilterPlugin", "lv2:SimulatorPlugin",
        "lv2:DistortionPlugin", "lv2:WaveshaperPlugin", "lv2:ReverbPlugin", "lv2:DelayPlugin",
        "lv2:ChorusPlugin", "lv2:FlangerPlugin", "lv2:PhaserPlugin", "lv2:ModulatorPlugin",
        "lv2:SpatialPlugin", "lv2:PitchPlugin", "lv2:InstrumentPlugin",
    };
    for (int id = firstCatalogId; id <= lastCatalogId; ++id)
    {
        const std::string file = "Vendrel " + fileSafeName (describe (id).name);
        EXPECT_EQ (file.find_first_of ("/\\:*?\"<>|"), std::string::npos) << id << ": " << file;
        EXPECT_NE (file.back(), ' ') << id;
        EXPECT_NE (file.back(), '.') << id;

        const std::string lv2 = lv2PluginClass (id);
        EXPECT_EQ (lv2Classes.count (lv2), 1u) << id << ": " << lv2;
        EXPECT_EQ (lv2 == "lv2:InstrumentPlugin", familyOf (id) == Family::instrument) << id;
    }
    EXPECT_STREQ (lv2PluginClass (5), "lv2:CompressorPlugin");
    EXPECT_STREQ (lv2PluginClass (7), "lv2:GatePlugin");
    EXPECT_STREQ (lv2PluginClass (9), "lv2:LimiterPlugin");
    EXPECT_STREQ (lv2PluginClass (19), "lv2:FilterPlugin");
    EXPECT_STREQ (lv2PluginClass (1), "lv2:Plugin");
    EXPECT_STREQ (lv2PluginClass (63), "lv2:Plugin");
}

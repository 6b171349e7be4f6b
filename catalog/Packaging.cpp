#include "Packaging.h"

#include "Catalog.h"

#include <cstring>
#include <iterator>

namespace vendrelsuite
{

std::string fileSafeName (const char* name)
{
    std::string safe (name != nullptr ? name : "");
    for (auto& c : safe)
        if (std::strchr ("/\\:*?\"<>|", c) != nullptr || (unsigned char) c < 0x20 || c == 0x7f)
            c = '-';
    return safe;
}

namespace
{
// One class per catalog ID from firstCatalogId on, by what the product is.
constexpr const char* lv2Classes[] = {
    // 2..10: compressors, transient shaper, gate, de-esser, limiter, three-band compressor
    "lv2:CompressorPlugin", "lv2:CompressorPlugin", "lv2:CompressorPlugin", "lv2:CompressorPlugin",
    "lv2:DynamicsPlugin", "lv2:GatePlugin", "lv2:DynamicsPlugin", "lv2:LimiterPlugin", "lv2:CompressorPlugin",
    // 11..18: equalisers (15 fixed bands, 16 parametric bands)
    "lv2:EQPlugin", "lv2:EQPlugin", "lv2:EQPlugin", "lv2:EQPlugin", "lv2:MultiEQPlugin", "lv2:ParaEQPlugin",
    "lv2:EQPlugin", "lv2:EQPlugin",
    // 19..20: ladder filter, vowel resonators
    "lv2:FilterPlugin", "lv2:FilterPlugin",
    // 21..30: three tapes, five saturators, a wavefolder, a bit crusher
    "lv2:SimulatorPlugin", "lv2:SimulatorPlugin", "lv2:SimulatorPlugin", "lv2:DistortionPlugin",
    "lv2:DistortionPlugin", "lv2:DistortionPlugin", "lv2:DistortionPlugin", "lv2:DistortionPlugin",
    "lv2:WaveshaperPlugin", "lv2:DistortionPlugin",
    // 31..35: reverbs; 36..39: echoes; 40: pitch-fed reverb
    "lv2:ReverbPlugin", "lv2:ReverbPlugin", "lv2:ReverbPlugin", "lv2:ReverbPlugin", "lv2:ReverbPlugin",
    "lv2:DelayPlugin", "lv2:DelayPlugin", "lv2:DelayPlugin", "lv2:DelayPlugin", "lv2:ReverbPlugin",
    // 41..48: ensemble, flanger, phaser, rotor, tremolo, width, doubler, sideband shifter
    "lv2:ChorusPlugin", "lv2:FlangerPlugin", "lv2:PhaserPlugin", "lv2:ModulatorPlugin", "lv2:ModulatorPlugin",
    "lv2:SpatialPlugin", "lv2:ChorusPlugin", "lv2:ModulatorPlugin",
    // 49..54: vocal tone, pitch correction, harmony, guitar preamp, cabinet, bass preamp
    "lv2:EQPlugin", "lv2:PitchPlugin", "lv2:PitchPlugin", "lv2:SimulatorPlugin", "lv2:SimulatorPlugin",
    "lv2:SimulatorPlugin",
    // 55..62: instruments
    "lv2:InstrumentPlugin", "lv2:InstrumentPlugin", "lv2:InstrumentPlugin", "lv2:InstrumentPlugin",
    "lv2:InstrumentPlugin", "lv2:InstrumentPlugin", "lv2:InstrumentPlugin", "lv2:InstrumentPlugin",
};
static_assert (std::size (lv2Classes) == lastCatalogId - firstCatalogId + 1);
} // namespace

const char* lv2PluginClass (int catalogId) noexcept
{
    if (catalogId < firstCatalogId || catalogId > lastCatalogId)
        return "lv2:Plugin";
    return lv2Classes[catalogId - firstCatalogId];
}

} // namespace vendrelsuite

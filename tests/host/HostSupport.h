#pragma once
// What the tests that load the built VST3 module need to know: where the module is and what
// this build must look like to a host. Everything is derived from the catalog ID the build was
// configured with, so the suite checks whichever product the tree builds (Brakka by default).

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest
{

struct ExpectedBuild
{
    int catalogId = 0;
    bool instrument = false;
    std::string name;          // "Vendrel " + the catalog name: "Vendrel Brakka"
    std::uint32_t pluginCode;  // "Vb" + the ID in two digits, first character most significant
    std::string subCategories; // "Fx" for effects, "Instrument|Synth" for instruments ("Instrument|Drum" for 61)
    std::vector<std::string> parameterIds;    // descriptor order, then "bypass"
    std::vector<std::string> parameterNames;  // the labels, then "Bypass"

    // Instruments: the framework marks their audio and controller classes "simple mode
    // supported" (class flag 2), and after the product's own parameters lists one parameter per
    // MIDI channel and controller number (16 x 130), because a VST3 host hands controllers such
    // as the sustain pedal, and pitch bend, to a plug-in only as parameter changes.
    std::uint32_t classFlags = 0;
    int midiControllerParameters = 0;
};

constexpr const char* vendor = "Vendrel Audio";
constexpr const char* version = "0.4.0";
constexpr std::uint32_t manufacturerCode = 0x5664726C; // 'Vdrl'

const ExpectedBuild& expectedBuild();

// The bundle "<name>.vst3" and the library inside it that a host loads: the shared object in
// Contents/x86_64-linux on Linux, the DLL in Contents/x86_64-win on Windows.
std::string bundlePath();
std::string moduleBinaryPath();

// What the framework's VST3 hosting is given to load: the bundle on Linux; on Windows the module
// file inside it, since this framework version's Windows hosting opens the path it is given as
// the library itself (hosts that know the bundle layout open that same file).
std::string hostedPluginPath();

// Runs the host's event loop for a while. A module tells the host about changes (its latency
// after prepareToPlay, say) with restartComponent, which the module's framework posts to its
// own message queue; a host sees them only once its event loop has run, as in a real DAW.
void runHostEventLoop (int milliseconds);

} // namespace hosttest

// Configure-time helper: prints, one per line, the name, family, MIDI input (0 or 1), LV2 build
// class, VST3 sub-categories (separated by '|'), file-safe name, LV2 class hosts list it under and
// description of the catalog ID given as the only argument.
#include "catalog/Catalog.h"
#include "catalog/Packaging.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const int id = std::atoi (argv[1]);
    const auto d = vendrelsuite::describe (id);
    std::printf ("%s\n%s\n%d\n%s\n%s\n%s\n%s\n%s\n", d.name, vendrelsuite::familyName (d.traits.family),
                 d.traits.midiInput ? 1 : 0, d.traits.isSynth() ? "InstrumentPlugin" : "Plugin", d.traits.vst3Category,
                 vendrelsuite::fileSafeName (d.name).c_str(), d.traits.lv2Kind, d.description);
    return 0;
}

// Configure-time helper: prints "name;family;midi;lv2 class;VST3 sub-categories" for the catalog
// ID given as the only argument (sub-categories separated by '|', MIDI input as 0 or 1).
#include "catalog/Catalog.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const int id = std::atoi (argv[1]);
    const auto d = vendrelsuite::describe (id);
    std::printf ("%s;%s;%d;%s;%s\n", d.name, vendrelsuite::familyName (d.traits.family), d.traits.midiInput ? 1 : 0,
                 d.traits.lv2Class, d.traits.vst3Category);
    return 0;
}

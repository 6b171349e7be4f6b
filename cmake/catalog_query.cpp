// Configure-time helper: prints, one per line, the name, family, file-safe name, description and
// LV2 class of the catalog ID given as the only argument.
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
    std::printf ("%s\n%s\n%s\n%s\n%s\n", d.name, vendrelsuite::familyName (vendrelsuite::familyOf (id)),
                 vendrelsuite::fileSafeName (d.name).c_str(), d.description, vendrelsuite::lv2PluginClass (id));
    return 0;
}

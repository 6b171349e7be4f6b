// Configure-time helper: prints "name;family" for the catalog ID given as the only argument.
#include "catalog/Catalog.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const int id = std::atoi (argv[1]);
    const auto d = vendrelsuite::describe (id);
    std::printf ("%s;%s\n", d.name, vendrelsuite::familyName (vendrelsuite::familyOf (id)));
    return 0;
}

// What packaging takes from the catalog: a file-safe name for every product (a bundle named after
// "Time / Space" would be split by the slash).

#include "catalog/Catalog.h"
#include "catalog/Packaging.h"

#include <gtest/gtest.h>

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

TEST (Packaging, EveryCatalogProductHasAFileName)
{
    for (int id = firstCatalogId; id <= lastCatalogId; ++id)
    {
        const std::string file = "Vendrel " + fileSafeName (describe (id).name);
        EXPECT_EQ (file.find_first_of ("/\\:*?\"<>|"), std::string::npos) << id << ": " << file;
        EXPECT_NE (file.back(), ' ') << id;
        EXPECT_NE (file.back(), '.') << id;
    }
}

// What the user documentation claims about the catalog stays true as families land: the README's
// "Products that work today" line and the products page name exactly the IDs with catalog rows,
// and the products page links only pictures that are in the repository.

#include "catalog/Catalog.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>

namespace
{

juce::File sourceFile (const char* path)
{
    return juce::File (VENDREL_TEST_SOURCE_DIR).getChildFile (path);
}

std::set<int> idsWithRows()
{
    std::set<int> ids;
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::hasCatalogRow (id))
            ids.insert (id);
    return ids;
}

// "2-20, 31-48" -> { 2, ..., 20, 31, ..., 48 }
std::set<int> parseRanges (const juce::String& text)
{
    std::set<int> ids;
    for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto range = part.trim();
        const int first = range.upToFirstOccurrenceOf ("-", false, false).getIntValue();
        const int last = range.contains ("-") ? range.fromFirstOccurrenceOf ("-", false, false).getIntValue() : first;
        for (int id = first; id <= last; ++id)
            ids.insert (id);
    }
    return ids;
}

} // namespace

TEST (Docs, ReadmeNamesTheProductsThatWorkToday)
{
    const auto readme = sourceFile ("README.md").loadFileAsString();
    const juce::String marker ("Products that work today: catalog IDs ");
    ASSERT_TRUE (readme.contains (marker));
    const auto ranges = readme.fromFirstOccurrenceOf (marker, false, false).upToFirstOccurrenceOf (" (", false, false);
    EXPECT_EQ (parseRanges (ranges), idsWithRows()) << "README.md says: " << ranges;
}

TEST (Docs, ProductsPageMarksWorkingProductsAndLinksOnlyPicturesThatExist)
{
    const auto page = sourceFile ("docs/products.md");
    const auto text = page.loadFileAsString();
    std::set<int> working;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith ("| ") && line.trimEnd().endsWith ("| works |"))
            working.insert (line.substring (2).getIntValue());
    EXPECT_EQ (working, idsWithRows());

    // Every ![...](target) and [...](target) that is not a web address names a file in the tree.
    for (auto rest = text; rest.contains ("](");)
    {
        rest = rest.fromFirstOccurrenceOf ("](", false, false);
        const auto target = rest.upToFirstOccurrenceOf (")", false, false);
        if (! target.startsWith ("http"))
            EXPECT_TRUE (page.getParentDirectory().getChildFile (target).exists()) << target;
    }
}

// Saved sessions keep loading: for every catalog ID with a row, tests/data/saved-states.txt holds
// a state blob written by an earlier build together with the parameter ids in position order and
// the values the blob carries. Each blob must restore every one of those values exactly into
// today's processor, and today's row must still list the same ids in the same order: renaming,
// reordering or dropping a parameter fails here before it loses a user's session.
//
// A new row has no blob yet and fails with a note. Run this suite once with
// VENDREL_BLESS_STATE=1 to append blobs for the IDs that lack one (existing lines are never
// rewritten), then commit the file. VENDREL_BLESS_STATE=print prints the missing lines instead.

#include "shell/Processor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using vendrel::Processor;

namespace
{

const std::string blobFile = std::string (VENDREL_TEST_SOURCE_DIR) + "/tests/data/saved-states.txt";

struct SavedState
{
    int id = 0;
    std::vector<std::pair<std::string, float>> values; // product parameters in position order
    float bypass = 0.0f;
    std::string blob;                                  // base64 of the state bytes
};

// One line: "<id> <param>=<value>... bypass=<0|1> blob=<base64>"; values written with nine
// significant digits, which give every float back exactly.
std::string format (const SavedState& s)
{
    std::ostringstream line;
    line << s.id;
    char number[32];
    for (const auto& [name, value] : s.values)
    {
        std::snprintf (number, sizeof (number), "%.9g", (double) value);
        line << ' ' << name << '=' << number;
    }
    line << " bypass=" << (s.bypass > 0.5f ? 1 : 0) << " blob=" << s.blob;
    return line.str();
}

std::map<int, SavedState> readSavedStates()
{
    std::map<int, SavedState> states;
    std::ifstream file (blobFile);
    std::string line;
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words (line);
        SavedState s;
        words >> s.id;
        std::string word;
        while (words >> word)
        {
            const auto eq = word.find ('=');
            const auto name = word.substr (0, eq), value = word.substr (eq + 1);
            if (name == "blob")
                s.blob = value;
            else if (name == "bypass")
                s.bypass = std::stof (value);
            else
                s.values.emplace_back (name, std::strtof (value.c_str(), nullptr));
        }
        states[s.id] = s;
    }
    return states;
}

// A state of today's build with every parameter away from its default (a different fraction of
// its range per position, so a swap of two positions cannot go unnoticed) and bypass on for
// odd IDs.
SavedState makeSavedState (int id)
{
    Processor p (id);
    SavedState s;
    s.id = id;
    const int count = p.descriptor.parameterCount;
    for (int j = 0; j < count; ++j)
    {
        const auto& spec = p.descriptor.parameters[j];
        auto* parameter = p.parameterState.getParameter (spec.id);
        parameter->setValueNotifyingHost (0.05f + 0.9f * ((float) j + 0.37f) / (float) count);
        s.values.emplace_back (spec.id, p.parameterState.getRawParameterValue (spec.id)->load());
    }
    s.bypass = id % 2 == 1 ? 1.0f : 0.0f;
    p.parameterState.getParameter ("bypass")->setValueNotifyingHost (s.bypass);

    juce::MemoryBlock bytes;
    p.getStateInformation (bytes);
    s.blob = bytes.toBase64Encoding().toStdString();
    return s;
}

std::vector<int> idsWithRows()
{
    std::vector<int> ids;
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
        if (vendrelsuite::hasCatalogRow (id))
            ids.push_back (id);
    return ids;
}

// Appends (or prints) lines for the IDs with a row and no saved state yet.
void blessMissing (const std::map<int, SavedState>& states, bool print)
{
    std::ofstream out;
    if (! print)
        out.open (blobFile, std::ios::app);
    for (int id : idsWithRows())
    {
        if (states.count (id) != 0)
            continue;
        const auto line = format (makeSavedState (id));
        if (print)
            std::printf ("%s\n", line.c_str());
        else
            out << line << '\n';
    }
}

} // namespace

TEST (SavedState, EveryProductsCommittedBlobRestoresEveryValue)
{
    auto states = readSavedStates();
    if (const char* bless = std::getenv ("VENDREL_BLESS_STATE"))
    {
        blessMissing (states, std::string (bless) == "print");
        states = readSavedStates();
    }

    for (int id : idsWithRows())
    {
        SCOPED_TRACE ("catalog ID " + std::to_string (id));
        const auto found = states.find (id);
        ASSERT_NE (found, states.end()) << "no saved state for this row in " << blobFile
                                        << ": run the shell suite once with VENDREL_BLESS_STATE=1 and commit the file";
        const auto& saved = found->second;

        Processor p (id);
        ASSERT_EQ (p.descriptor.parameterCount, (int) saved.values.size()) << "parameters added or removed";
        for (int j = 0; j < p.descriptor.parameterCount; ++j)
            EXPECT_EQ (std::string (p.descriptor.parameters[j].id), saved.values[(size_t) j].first)
                << "position " << j << " renamed or moved";

        juce::MemoryBlock bytes;
        ASSERT_TRUE (bytes.fromBase64Encoding (saved.blob));
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
        for (const auto& [name, value] : saved.values)
            EXPECT_EQ (p.parameterState.getRawParameterValue (name)->load(), value) << name;
        EXPECT_EQ (p.parameterState.getRawParameterValue ("bypass")->load(), saved.bypass);
    }
}

TEST (SavedState, AFreshStateDiffersFromDefaultsInEveryValue)
{
    // The generator's own check: each blessed value must be one the defaults would not restore,
    // or a lost parameter could still read back as "restored".
    for (int id : idsWithRows())
    {
        const auto s = makeSavedState (id);
        const auto d = vendrelsuite::describe (id);
        for (int j = 0; j < d.parameterCount; ++j)
            EXPECT_NE (s.values[(size_t) j].second, d.parameters[j].defaultValue) << id << " " << d.parameters[j].id;
    }
}

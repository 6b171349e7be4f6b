// vendrel-render's command line with whatever a user may type. Input: the arguments, separated
// by zero bytes, decoded from UTF-8 as the program decodes its own.
//
// Beyond not crashing: a command line that is accepted holds only checked values, and the
// listing, parameter table and usage it may ask for print without fault.

#include "FuzzSupport.h"

#include "CommandLine.h"

#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vendrelfuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return -1;

    // argv as the system hands it over: zero-terminated byte strings.
    std::vector<std::string> words (1, "vendrel-render");
    words.emplace_back();
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back().push_back ((char) data[i]);
    }
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back (w.c_str());

    namespace render = vendrel::render;
    render::Options options;
    const auto args = render::argumentsFrom ((int) argv.size(), argv.data());
    if (render::parseArguments (args, options).failed())
        return 0;

    FUZZ_CHECK (options.product >= vendrelsuite::firstCatalogId && options.product <= vendrelsuite::lastCatalogId);
    FUZZ_CHECK (options.blockSize >= 1 && options.blockSize <= render::largestBlock);
    FUZZ_CHECK (! options.rate || (*options.rate >= render::lowestRate && *options.rate <= render::highestRate));

    const auto descriptor = vendrelsuite::describe (options.product);
    for (const auto& [id, value] : options.settings)
    {
        FUZZ_CHECK (std::isfinite (value));
        if (id == "bypass")
        {
            FUZZ_CHECK (value == 0.0f || value == 1.0f);
            continue;
        }
        bool known = false;
        for (int j = 0; j < descriptor.parameterCount; ++j)
            if (id == descriptor.parameters[j].id)
            {
                known = true;
                FUZZ_CHECK (value >= descriptor.parameters[j].minimum && value <= descriptor.parameters[j].maximum);
            }
        FUZZ_CHECK (known);
    }

    if (options.help || options.list || options.params)
    {
        std::ostringstream out, err;
        render::Console console { out, err };
        FUZZ_CHECK (render::run (options, console) == 0);
        FUZZ_CHECK (! out.str().empty());
        return 0;
    }

    FUZZ_CHECK (options.output.endsWithIgnoreCase (".wav"));
    FUZZ_CHECK (! (options.input && ! vendrelsuite::traitsOf (options.product).audioInput));
    return 0;
}

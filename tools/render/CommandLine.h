#pragma once
// The vendrel-render command line: parsing and checking it, and running a render from it.

#include <juce_core/juce_core.h>

#include <atomic>
#include <iosfwd>
#include <optional>
#include <utility>
#include <vector>

namespace vendrel::render
{

// Rates the renderer accepts, for the demo and for input files alike.
constexpr int lowestRate = 8000;
constexpr int highestRate = 384000;
constexpr int defaultRate = 48000;
constexpr int largestBlock = 65536;

// Exit codes: 0 done, 1 a file could not be read or written, 2 a bad command line.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct Options
{
    int product = 0;                                              // --product, else the build's product
    std::vector<std::pair<juce::String, float>> settings;        // --set id=value, checked, in order
    std::optional<juce::String> preset;                          // --preset FILE
    std::optional<juce::String> midi;                            // --midi FILE.mid (instruments)
    std::optional<int> rate;                                     // --rate HZ
    int blockSize = 512;                                         // --block N
    bool floatOutput = false;                                    // --float
    bool list = false, params = false, help = false;             // print and exit
    std::optional<juce::String> input;                           // IN, as given
    juce::String output;                                         // OUT, as given
};

// Where a run reports: the summary on `out`; errors, warnings and the progress bar on `err`.
struct Console
{
    std::ostream& out;
    std::ostream& err;
    bool progressBar = false;                        // err is a terminal
    const std::atomic<bool>* interrupted = nullptr;  // set from a signal handler: stop cleanly
};

// The program's arguments (without the program name) as text: the system hands them over as
// UTF-8 bytes, so file names in any script reach the file system unchanged.
juce::StringArray argumentsFrom (int argc, const char* const* argv);

// Parses and checks the arguments (without the program name): options, product, parameter ids
// and values, the number of files. Fails with one line naming the problem and what is valid.
juce::Result parseArguments (const juce::StringArray& args, Options& options);

// Runs checked options: prints the list, the parameters or the usage, or renders. Returns the
// exit code; every failure prints one line on `err` and leaves no output file behind.
int run (const Options& options, Console& console);

// parseArguments, then run.
int runCommandLine (const juce::StringArray& args, Console& console);

juce::String usage();

} // namespace vendrel::render

// vendrel-render: renders audio through any catalog product in-process, the way a host would.
// Everything but the process plumbing lives in the vendrel_render_core library.

#include "CommandLine.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
std::atomic<bool> interrupted { false };

// Ctrl-C and termination stop the render at the next block, so the temporary file is removed.
extern "C" void requestStop (int) { interrupted.store (true); }
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    // The processor's parameter tree expects the framework's message manager to exist.
    const juce::ScopedJuceInitialiser_GUI juce;

    vendrel::render::Console console { std::cout, std::cerr, isatty (STDERR_FILENO) != 0, &interrupted };
    return vendrel::render::runCommandLine (vendrel::render::argumentsFrom (argc, argv), console);
}

/*
 * Works out, once per process, what the configured product must look like to a host, using only
 * its catalog ID and descriptor, and finds the built module inside its bundle for each platform.
 * expectedBuild caches its result in a function-local static, so every test reads the same object.
 * runHostEventLoop pumps the framework's platform queue until a deadline passes.
 */
#include "HostSupport.h"

#include "shell/Processor.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's message dispatch: one pass over the platform's event queue (the same call its
// own dispatch loop makes, which this build leaves out with modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace hosttest
{

const ExpectedBuild& expectedBuild()
{
    static const ExpectedBuild build = []
    {
        ExpectedBuild b;
        b.catalogId = vendrel::buildCatalogId();
        b.instrument = vendrelsuite::familyOf (b.catalogId) == vendrelsuite::Family::instrument;

        const auto descriptor = vendrelsuite::describe (b.catalogId);
        b.name = std::string ("Vendrel ") + descriptor.name;
        // Two decimal digits of the ID fill the low bytes: for ID 5, '0' + 0 and '0' + 5 give
        // "Vb05", that is 0x56623035.
        b.pluginCode = ((std::uint32_t) 'V' << 24) | ((std::uint32_t) 'b' << 16)
                     | ((std::uint32_t) ('0' + b.catalogId / 10) << 8) | (std::uint32_t) ('0' + b.catalogId % 10);
        b.subCategories = b.instrument ? (b.catalogId == 61 ? "Instrument|Drum" : "Instrument|Synth") : "Fx";
        b.classFlags = b.instrument ? 2u : 0u;
        // One per channel and controller number: 16 x 130 = 2080.
        b.midiControllerParameters = b.instrument ? 16 * 130 : 0;

        for (int j = 0; j < descriptor.parameterCount; ++j)
        {
            b.parameterIds.emplace_back (descriptor.parameters[j].id);
            b.parameterNames.emplace_back (descriptor.parameters[j].label);
        }
        // Bypass always comes last, after every descriptor parameter.
        b.parameterIds.emplace_back ("bypass");
        b.parameterNames.emplace_back ("Bypass");
        return b;
    }();
    return build;
}

std::string bundlePath()
{
    return VENDREL_TEST_VST3_BUNDLE;
}

std::string moduleBinaryPath()
{
    const juce::File bundle (bundlePath());
#if JUCE_WINDOWS
    // On Windows the library keeps the bundle's full file name; on Linux the extension is replaced
    // by ".so".
    return bundle.getChildFile ("Contents/x86_64-win")
        .getChildFile (bundle.getFileName())
#else
    return bundle.getChildFile ("Contents/x86_64-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so")
#endif
        .getFullPathName()
        .toStdString();
}

std::string hostedPluginPath()
{
#if JUCE_WINDOWS
    return moduleBinaryPath();
#else
    return bundlePath();
#endif
}

void runHostEventLoop (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

} // namespace hosttest

#pragma once

#include <juce_core/juce_core.h>

namespace vendrel::render
{

// Puts `source` in place of `target` in one step, replacing a file that is already there (a
// reader of `target` sees either the old file or the new one, never neither). Returns an empty
// string, or the system's reason.
juce::String replaceFile (const juce::File& source, const juce::File& target);

} // namespace vendrel::render

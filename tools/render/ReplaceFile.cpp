#include "ReplaceFile.h"

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <cstring>
#endif

namespace vendrel::render
{

juce::String replaceFile (const juce::File& source, const juce::File& target)
{
#if defined(_WIN32)
    // The C runtime's rename() refuses an existing target on Windows (and reads the names in the
    // ANSI code page); MoveFileExW replaces it in one step and takes the names as UTF-16.
    if (MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return "Windows error " + juce::String ((int) GetLastError());
#else
    // rename() replaces the target in one step (the framework's move deletes it first).
    if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return {};
    return juce::String (std::strerror (errno));
#endif
}

} // namespace vendrel::render

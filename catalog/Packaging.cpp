/*
 * Replaces each character some file system rejects with '-'; a null name gives an empty string.
 */
#include "Packaging.h"

#include <cstring>

namespace vendrelsuite
{

std::string fileSafeName (const char* name)
{
    std::string safe (name != nullptr ? name : "");
    for (auto& c : safe)
        if (std::strchr ("/\\:*?\"<>|", c) != nullptr || (unsigned char) c < 0x20 || c == 0x7f)
            c = '-';
    return safe;
}

} // namespace vendrelsuite

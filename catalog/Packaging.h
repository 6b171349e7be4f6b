#pragma once
// What the packaging of a product takes from its catalog row besides its traits: a name that can
// be a file name.

#include <string>

namespace vendrelsuite
{

// The text with every character that a file name cannot hold on some system (/ \ : * ? " < > |
// and control characters) replaced by '-': "Time / Space" becomes "Time - Space". Bundle and
// library names are the plug-in name passed through this.
std::string fileSafeName (const char* name);

} // namespace vendrelsuite

#pragma once
// What the packaging of a product takes from its catalog row: a name that can be a file name, and
// the plug-in class a host lists it under.

#include <string>

namespace vendrelsuite
{

// The text with every character that a file name cannot hold on some system (/ \ : * ? " < > |
// and control characters) replaced by '-': "Time / Space" becomes "Time - Space". Bundle and
// library names are the plug-in name passed through this.
std::string fileSafeName (const char* name);

// The LV2 plug-in class of the product's kind ("lv2:CompressorPlugin", "lv2:ReverbPlugin", ...);
// "lv2:Plugin" for an ID outside the catalog.
const char* lv2PluginClass (int catalogId) noexcept;

} // namespace vendrelsuite

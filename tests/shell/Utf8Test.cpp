// The strict UTF-8 check that guards the framework's string and XML code.

#include "shell/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8, WellFormedAndMalformedSequences)
{
    struct Case
    {
        std::string text;
        bool wellFormed;
    };
    const Case cases[] = {
        { "", true },
        { "plain ASCII", true },
        { "\xc3\xa4\xc3\x9f \xe2\x99\xaa \xf0\x9f\x8e\xb8", true }, // 2, 3 and 4 bytes
        { std::string ("zero\0inside", 11), true },
        { "\xf4\x8f\xbf\xbf", true },                                 // U+10FFFF, the last
        { "\x80", false },                                            // continuation without lead
        { "\xc3", false },                                            // lead at the end
        { "\xe2\x99", false },                                        // cut short
        { "\xc3\x28", false },                                        // lead, then no continuation
        { "\xc0\x80", false },                                        // overlong 0
        { "\xe0\x80\xaf", false },                                    // overlong '/'
        { "\xed\xa0\x80", false },                                    // surrogate half
        { "\xf4\x90\x80\x80", false },                                // above U+10FFFF
        { "\xf8\x88\x80\x80\x80", false },                            // five-byte form
        { "\xff", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vendrel::isWellFormedUtf8 (c.text.data(), c.text.size()), c.wellFormed) << testing::PrintToString (c.text);
}

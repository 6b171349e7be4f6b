#pragma once
// A strict UTF-8 check for text that comes from outside (state blobs, preset files, command
// lines) before the framework's string and XML code sees it. That code trusts its input to be
// well-formed: a lead byte without its continuation bytes, or an overlong form of 0 (C0 80),
// makes it count one length and copy another, reading or writing past the end of its buffer.

#include <cstddef>

namespace vendrel
{

// True when the `size` bytes are well-formed UTF-8: every sequence complete, in its shortest
// form, no UTF-16 surrogate halves, nothing above U+10FFFF. A zero byte is taken as a character.
constexpr bool isWellFormedUtf8 (const char* text, std::size_t size) noexcept
{
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = (unsigned char) text[i++];
        if (lead < 0x80)
            continue;

        int extra;
        unsigned int codePoint, smallest;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
        else                            return false; // a continuation byte or 0xf8..0xff in lead position

        if (size - i < (std::size_t) extra)
            return false;
        for (int k = 0; k < extra; ++k)
        {
            const auto next = (unsigned char) text[i++];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

} // namespace vendrel

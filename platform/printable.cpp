/*
 * Walks text one UTF-8 sequence at a time and copies it or writes its bytes as hex escapes. The
 * sequence check decides how far each step goes, so an escape never splits a valid character.
 */
#include "platform/printable.h"

// Reads *p at once, so p must be before end.
std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong forms,
    unsigned char high = 0xBF; // surrogates and code points beyond U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        n = 3;
        // E0 9F would begin an overlong form of U+07FF, and ED A0 the surrogate U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        n = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // The length is tested first, which keeps p[1] and the later bytes inside the text.
    if (static_cast<std::size_t>(end - p) < n || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

void AppendPrintable(std::string& line, std::string_view text)
{
    static const char HEX[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p != end)
    {
        std::size_t n = Utf8SequenceLength(p, end);
        const bool bBom = n == 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
        const bool bC1 = n == 2 && p[0] == 0xC2 && p[1] < 0xA0;
        if (n == 0 || bBom || bC1 || *p < 0x20 || *p == 0x7F)
        {
            // Only one byte is consumed, so decoding resumes at the next: E2 82 41 gives
            // \xE2\x82A.
            if (n == 0)
                n = 1;
            for (std::size_t i = 0; i < n; ++i)
            {
                line += "\\x";
                line += HEX[p[i] >> 4];
                line += HEX[p[i] & 0x0F];
            }
        }
        else
            line.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
}

std::string Printable(std::string_view text)
{
    std::string line;
    // Only a starting size: an escaped byte takes four characters. Backslashes in the text are not
    // escaped.
    line.reserve(text.size());
    AppendPrintable(line, text);
    return line;
}

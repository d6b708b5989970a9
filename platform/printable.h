// Text from outside the program (a path, an argument, a token of a file, a field's text) shown as
// data: one line that a terminal cannot take for commands and a toolkit that takes UTF-8 shows
// whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the bytes there are none:
// overlong forms, surrogates, code points beyond U+10FFFF and sequences cut off by 'end' are not.
std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end);

// Appends 'text' with every byte that is not printable shown as \xNN: control characters (C0,
// DEL and the C1 controls U+0080..U+009F, which some terminals obey as escapes), bytes that are
// not UTF-8 and the invisible byte-order mark. Printable text is appended as it stands.
void AppendPrintable(std::string& line, std::string_view text);
std::string Printable(std::string_view text);

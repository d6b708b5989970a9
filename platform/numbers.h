// Numbers as text in the C locale, whatever the user's locale: a German desktop still reads and
// writes "0.5".
#pragma once

#include <string>
#include <string_view>

// The shortest text that shows 'value' with at most nDigits significant digits ("%.*g").
std::string FormatNumber(double value, int nDigits);
// A whole field holding one finite number (leading and trailing blanks allowed); false otherwise.
bool ParseNumber(std::string_view text, double& value);
bool ParseNumber(std::string_view text, float& value);

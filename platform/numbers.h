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
// Why ParseNumber refuses 'text' for a value of the second argument's type, as words that follow a
// field's label: "please enter a number" for a blank field, else the text quoted (as data) and
// what is wrong with it: "'12,5' is not a number (write decimals with a point)".
std::string DescribeNotANumber(std::string_view text, double);
std::string DescribeNotANumber(std::string_view text, float);

/*
 * Converts floating-point values to and from text with to_chars and from_chars, which ignore the
 * locale. Parsing and error messages share ReadWhole, which sorts a text into one of four
 * outcomes. ParseNumber reduces that to true or false, and DescribeNotANumber reads the text again
 * to word the reason.
 */
#include "platform/numbers.h"

#include "platform/printable.h"

#include <charconv>
#include <cmath>

std::string FormatNumber(double value, int nDigits)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, nDigits);
    return std::string(buffer, result.ptr);
}

namespace
{
enum class NumberText
{
    Number,
    Blank,
    NotANumber,
    OutOfRange,
};

std::string_view Trimmed(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template <typename T> NumberText ReadWhole(std::string_view text, T& value)
{
    text = Trimmed(text);
    if (text.empty())
        return NumberText::Blank;
    // from_chars takes a minus sign but no plus, so the plus is removed here; the check below
    // keeps "+-5" from passing as -5.
    if (text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return NumberText::NotANumber;
    }
    if (text.empty())
        return NumberText::NotANumber;
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Tested before the range, so "1e999x" is not a number while "1e999" is out of range.
    if (result.ptr != text.data() + text.size())
        return NumberText::NotANumber;
    if (result.ec == std::errc::result_out_of_range)
        return NumberText::OutOfRange;
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return NumberText::NotANumber;
    // Reached only on success, so refused text leaves the caller's value unchanged.
    value = parsed;
    return NumberText::Number;
}

// Expects text that ParseNumber refused for the same T; a valid number would fall through to the
// last message.
template <typename T> std::string Describe(std::string_view text)
{
    T value{};
    const NumberText read = ReadWhole(text, value);
    if (read == NumberText::Blank)
        return "please enter a number";
    const std::string quoted = "'" + Printable(text) + "' ";
    if (read == NumberText::OutOfRange)
        return quoted + "is out of the range of numbers this field can hold";
    // A decimal comma, as many locales write it: the field is read in the C locale.
    std::string withPoint(text);
    for (char& c : withPoint)
        if (c == ',')
            c = '.';
    if (withPoint != text && ReadWhole(withPoint, value) == NumberText::Number)
        return quoted + "is not a number (write decimals with a point)";
    return quoted + "is not a number";
}
} // namespace

bool ParseNumber(std::string_view text, double& value)
{
    return ReadWhole(text, value) == NumberText::Number;
}
bool ParseNumber(std::string_view text, float& value)
{
    return ReadWhole(text, value) == NumberText::Number;
}

// The unnamed argument only selects the type, which matters for the range: "1e300" fits a double
// but not a float.
std::string DescribeNotANumber(std::string_view text, double) { return Describe<double>(text); }
std::string DescribeNotANumber(std::string_view text, float) { return Describe<float>(text); }

#include "platform/numbers.h"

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
template <typename T> bool ParseWhole(std::string_view text, T& value)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
} // namespace

bool ParseNumber(std::string_view text, double& value) { return ParseWhole(text, value); }
bool ParseNumber(std::string_view text, float& value) { return ParseWhole(text, value); }

#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

// Small allocation-free scanners for the line-and-column text files of /proc and /sys. They run
// over every process's stat line at each sample, so they stay plain loops over the bytes.
namespace platform::text {

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text up to the next newline; `rest` moves past it.
inline std::string_view nextLine(std::string_view& rest)
{
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

// The next run of non-space characters (empty at the end); `rest` moves past it.
inline std::string_view nextToken(std::string_view& rest)
{
    const char* p = rest.data();
    const char* const end = p + rest.size();
    while (p != end && isSpace(*p))
        ++p;
    const char* const start = p;
    while (p != end && !isSpace(*p))
        ++p;
    rest = std::string_view(p, std::size_t(end - p));
    return std::string_view(start, std::size_t(p - start));
}

inline std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// Spaces and tabs trimmed from both ends, and the carriage return a CRLF line end leaves: for
// the fields of control files, whose other white space belongs to the value.
inline std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole token as a number (`base` applies to integers), or nothing when any of it is not part of the number.
template <typename Number>
std::optional<Number> number(std::string_view token, int base = 10)
{
    Number value{};
    std::from_chars_result parsed;
    if constexpr (std::is_floating_point_v<Number>)
        parsed = std::from_chars(token.data(), token.data() + token.size(), value);
    else
        parsed = std::from_chars(token.data(), token.data() + token.size(), value, base);
    const auto [end, error] = parsed;
    if (token.empty() || error != std::errc{} || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

} // namespace platform::text

/*
 * Decides from a name alone whether its extension marks a package, by comparing the part after the
 * last dot with a fixed list.
 */
#include "platform/PackageExtensions.h"

#include <array>

namespace platform {

namespace {

using namespace std::string_view_literals;

constexpr std::array kExtensions{
    "app"sv,       "appex"sv,     "bundle"sv,    "component"sv, "docset"sv,
    "framework"sv, "kext"sv,      "mdimporter"sv, "photoslibrary"sv, "playground"sv,
    "plugin"sv,    "prefPane"sv,  "qlgenerator"sv, "rtfd"sv,     "saver"sv,
    "xcarchive"sv, "xcodeproj"sv, "xcworkspace"sv, "xpc"sv,
};

// Folds only A to Z, so the result does not depend on the locale and other bytes must match
// exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::span<const std::string_view> packageExtensions()
{
    // The array lasts as long as the program, so the span never dangles.
    return kExtensions;
}

bool hasPackageExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A leading dot makes a hidden name, not an extension (".app" is not a package).
    if (dot == std::string_view::npos || dot == 0)
        return false;
    // Only the last extension counts: "x.app.zip" is tested as "zip". A name ending in a dot gives
    // an empty extension, which matches nothing.
    const std::string_view extension = name.substr(dot + 1);
    for (std::string_view candidate : kExtensions)
        if (equalsIgnoringAsciiCase(extension, candidate))
            return true;
    return false;
}

} // namespace platform

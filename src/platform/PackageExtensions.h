#pragma once

#include <span>
#include <string_view>

// Which folders count as packages: folders shown to the user as one file, such as an
// application bundle. The rule is the folder's extension alone, so it can be decided from a
// name without touching the disk. One list for the whole engine.
namespace platform {

// The bundle extensions, without the dot.
std::span<const std::string_view> packageExtensions();

// True when `name` ends in "." followed by a bundle extension (compared without regard to
// ASCII case, as the desktop does) and has something before that dot. Says nothing about
// whether the item is a folder: a plain file named "x.app" is not a package.
bool hasPackageExtension(std::string_view name);

} // namespace platform

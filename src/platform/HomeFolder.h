#pragma once

#include <filesystem>

namespace platform {

// The current user's home folder: $HOME when it is set and absolute, else the password
// database's entry for the real user id. Used everywhere a home folder is needed.
std::filesystem::path homeDirectory();

// The same, standardized: lexically normal, no trailing separator.
std::filesystem::path standardizedHomeDirectory();

// Lexical standardization used for every path comparison: "." and ".." folded, no trailing
// separator (the root stays "/").
std::filesystem::path standardized(const std::filesystem::path& path);

} // namespace platform

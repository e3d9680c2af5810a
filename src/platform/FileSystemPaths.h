#pragma once

#include <filesystem>
#include <optional>

// Path comparisons for safety decisions. Paths are compared by whole components as raw bytes
// (case-sensitive, no Unicode folding), never by text prefixes: /a/bc is not inside /a/b.
// Callers standardize first (platform::standardized in HomeFolder.h); these functions take the
// components as they are.
namespace platform {

// True when `path` is absolute and holds no NUL byte: a path a system call reads as written.
bool isUsableAbsolutePath(const std::filesystem::path& path);

// The number of components, the root counting as one: "/" is 1, "/Users" is 2.
std::size_t componentCount(const std::filesystem::path& path);

// Exact equality of the two spellings.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

// `inner` has more components than `outer` and begins with all of `outer`'s.
bool liesInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// samePath or liesInside.
bool isSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// The path as the kernel reads it, every symbolic link resolved, then standardized: the longest
// leading part that exists is resolved by the kernel and the rest appended as written, so a
// path that does not exist yet resolves through its existing folders. A ".." is taken where it
// stands, after the link before it is followed (pass a standardized path to get the resolved
// form of its lexical reading). Nothing when resolution fails for a reason other than absence
// (a loop of links, no permission to look): callers treat that as unknown.
std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& path);

} // namespace platform

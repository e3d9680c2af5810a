#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Path comparisons for safety decisions. Paths are compared by whole components as raw bytes
// (case-sensitive, no Unicode folding), never by text prefixes: /a/bc is not inside /a/b.
// Callers standardize first (platform::standardized in HomeFolder.h); these functions take the
// components as they are.
namespace platform {

// True when `path` is absolute and holds no NUL byte: a path a system call reads as written.
bool isUsableAbsolutePath(const std::filesystem::path& path);

// True when standardized(path) would spell `path` exactly as it is: not empty, no doubled
// separator, no "." or ".." component, no trailing separator (unless it is "/"). Lets a batch
// skip the copy that standardizing makes of nearly every path.
bool isStandardized(const std::filesystem::path& path);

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

// resolvedPath's answer, and whether the kernel resolved the whole path (it exists) rather than
// only a leading part of it.
struct PathResolution {
    std::optional<std::filesystem::path> path;
    bool whole = false;
};
PathResolution resolvePath(const std::filesystem::path& path);

// The resolved form of `folder / name`, where `folder` resolved to `resolvedFolder` (one of
// resolvePath's answers) and `name` is one plain component: the same answer as
// resolvedPath(folder / name) with at most one lstat, unless `name` is itself a link. Lets a
// batch of paths resolve each folder once.
std::optional<std::filesystem::path> resolvedChild(const PathResolution& resolvedFolder, std::string_view name);

} // namespace platform

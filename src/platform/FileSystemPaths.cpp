#include "platform/FileSystemPaths.h"

#include "platform/HomeFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace platform {

namespace {

// Iterating a std::filesystem::path yields an empty last element for a trailing separator;
// standardized paths have none, but be exact for any input.
std::vector<std::string> components(const std::filesystem::path& path)
{
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : path)
        if (!part.native().empty())
            parts.push_back(part.native());
    return parts;
}

std::optional<std::string> realPathOf(const std::string& text, int& error)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(text.c_str(), nullptr), &std::free);
    if (!resolved) {
        error = errno;
        return std::nullopt;
    }
    return std::string(resolved.get());
}

} // namespace

bool isUsableAbsolutePath(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    return !text.empty() && text.front() == '/' && text.find('\0') == std::string::npos;
}

std::size_t componentCount(const std::filesystem::path& path)
{
    return components(path).size();
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a.native() == b.native();
}

bool liesInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    const std::vector<std::string> in = components(inner);
    const std::vector<std::string> out = components(outer);
    if (in.size() <= out.size())
        return false;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (in[i] != out[i])
            return false;
    return true;
}

bool isSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    return samePath(inner, outer) || liesInside(inner, outer);
}

PathResolution resolvePath(const std::filesystem::path& path)
{
    if (!isUsableAbsolutePath(path))
        return {};
    // ".." stays in place: after a link it climbs out of the link's target, as the kernel
    // reads it, which is what this function is for.
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : path)
        if (!part.native().empty() && part.native() != ".")
            parts.push_back(part.native());
    // Try the whole path, then ever shorter leading parts, until one exists.
    for (std::size_t keep = parts.size(); keep >= 1; --keep) {
        std::string prefix;
        for (std::size_t i = 0; i < keep; ++i) {
            if (i > 1)
                prefix.push_back('/');
            prefix += parts[i];
        }
        int error = 0;
        const std::optional<std::string> real = realPathOf(prefix, error);
        if (real) {
            std::filesystem::path result(*real);
            for (std::size_t i = keep; i < parts.size(); ++i)
                result /= parts[i];
            return {standardized(result), keep == parts.size()};
        }
        // Absent (or a file where a folder was expected): the rest is appended as written.
        if (error != ENOENT && error != ENOTDIR)
            return {};
    }
    return {};
}

std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& path)
{
    return resolvePath(path).path;
}

std::optional<std::filesystem::path> resolvedChild(const PathResolution& resolvedFolder, const std::string& name)
{
    // When the folder itself failed for a reason other than absence, so does anything in it.
    if (!resolvedFolder.path)
        return std::nullopt;
    const std::filesystem::path child = *resolvedFolder.path / name;
    // Part of the folder is missing: the kernel fails the child at the same place, so the
    // child is appended as written, as the folder's missing rest was.
    if (!resolvedFolder.whole)
        return child;
    struct stat info {};
    if (::lstat(child.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return child;
        return std::nullopt;
    }
    // A link is followed as the kernel follows it, from the folder it lies in.
    if (S_ISLNK(info.st_mode))
        return resolvedPath(child);
    return child;
}

} // namespace platform

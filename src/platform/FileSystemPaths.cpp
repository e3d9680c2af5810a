#include "platform/FileSystemPaths.h"

#include "platform/HomeFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace platform {

namespace {

// The components a std::filesystem::path yields when iterated ("/" first for an absolute path,
// then the names between separators), without the empty last element a trailing separator
// gives, read in place: the safety policy compares paths this way for every item of a batch,
// and copying each component out would cost an allocation apiece.
class Components {
public:
    explicit Components(std::string_view text) : m_rest(text) {}

    bool next(std::string_view& part)
    {
        if (m_first) {
            m_first = false;
            if (!m_rest.empty() && m_rest.front() == '/') {
                const std::size_t name = std::min(m_rest.find_first_not_of('/'), m_rest.size());
                // A path of separators alone is one element, spelled as it is.
                part = name == m_rest.size() ? m_rest : std::string_view("/");
                m_rest.remove_prefix(name);
                return true;
            }
        }
        m_rest.remove_prefix(std::min(m_rest.find_first_not_of('/'), m_rest.size()));
        if (m_rest.empty())
            return false;
        const std::size_t end = std::min(m_rest.find('/'), m_rest.size());
        part = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return true;
    }

private:
    std::string_view m_rest;
    bool m_first = true;
};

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
    Components parts(path.native());
    std::size_t count = 0;
    for (std::string_view part; parts.next(part);)
        ++count;
    return count;
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a.native() == b.native();
}

bool liesInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    Components in(inner.native());
    Components out(outer.native());
    std::string_view a;
    for (std::string_view b; out.next(b);)
        if (!in.next(a) || a != b)
            return false;
    return in.next(a);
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

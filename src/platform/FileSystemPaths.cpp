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

bool liesInsideByComponents(std::string_view inner, std::string_view outer)
{
    Components in(inner);
    Components out(outer);
    std::string_view a;
    for (std::string_view b; out.next(b);)
        if (!in.next(a) || a != b)
            return false;
    return in.next(a);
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

bool isStandardized(const std::filesystem::path& path)
{
    const std::string_view text = path.native();
    if (text.empty())
        return false;
    if (text.size() == 1)
        return text != ".";
    if (text.back() == '/')
        return false;
    for (std::size_t start = text.front() == '/' ? 1 : 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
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
    // Read byte by byte up to the first difference: while no separator is doubled, equal bytes
    // are equal components, and the first difference settles the answer. The odd spellings
    // (doubled separators, an empty outer path) are read component by component.
    const std::string_view in = inner.native();
    const std::string_view out = outer.native();
    if (out.empty())
        return liesInsideByComponents(in, out);
    const std::size_t common = std::min(in.size(), out.size());
    std::size_t k = 0;
    for (; k < common && in[k] == out[k]; ++k)
        if (in[k] == '/' && k > 0 && in[k - 1] == '/')
            return liesInsideByComponents(in, out);
    if (k == in.size())
        return false;  // a leading part of `outer` (or all of it) has no more components than it
    if (k < out.size()) {
        // Two different components, unless the difference is where one of them doubles a
        // separator.
        if (k > 0 && in[k - 1] == '/' && (in[k] == '/' || out[k] == '/'))
            return liesInsideByComponents(in, out);
        return false;
    }
    // `outer` is a leading part of `inner`.
    if (out.back() == '/') {
        // Its last component ended at its separator; `inner` goes on with a name, or doubles
        // the separator.
        return in[k] == '/' ? liesInsideByComponents(in, out) : true;
    }
    // Its last component must end here too, and `inner` hold a name after it.
    return in[k] == '/' && in.find_first_not_of('/', k) != std::string_view::npos;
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

std::optional<std::filesystem::path> resolvedChild(const PathResolution& resolvedFolder, std::string_view name)
{
    // When the folder itself failed for a reason other than absence, so does anything in it.
    if (!resolvedFolder.path)
        return std::nullopt;
    // folder / name, spelled directly rather than appended component by component.
    const std::string& folder = resolvedFolder.path->native();
    std::string child;
    child.reserve(folder.size() + 1 + name.size());
    child = folder;
    if (!child.empty() && child.back() != '/')
        child.push_back('/');
    child.append(name);
    // Part of the folder is missing: the kernel fails the child at the same place, so the
    // child is appended as written, as the folder's missing rest was.
    if (!resolvedFolder.whole)
        return std::filesystem::path(std::move(child));
    struct stat info {};
    if (::lstat(child.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::filesystem::path(std::move(child));
        return std::nullopt;
    }
    // A link is followed as the kernel follows it, from the folder it lies in.
    if (S_ISLNK(info.st_mode))
        return resolvedPath(child);
    return std::filesystem::path(std::move(child));
}

} // namespace platform

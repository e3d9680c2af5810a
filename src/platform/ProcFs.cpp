#include "platform/ProcFs.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool readAll(int fd, std::string& into)
{
    into.clear();
    constexpr size_t chunk = 4096;
    for (;;) {
        const size_t used = into.size();
        into.resize(used + chunk);
        const ssize_t n = ::read(fd, into.data() + used, chunk);
        if (n < 0 && errno == EINTR) {
            into.resize(used);
            continue;
        }
        if (n <= 0) {
            into.resize(used);
            return n == 0;
        }
        into.resize(used + size_t(n));
    }
}

} // namespace

ProcFs::ProcFs(const std::filesystem::path& root)
    : m_root(root)
{
    m_prefix = root.string();
    while (!m_prefix.empty() && m_prefix.back() == '/')
        m_prefix.pop_back();
}

std::string ProcFs::absolute(std::string_view relative) const
{
    std::string path = m_prefix;
    path += '/';
    path += relative;
    return path;
}

std::optional<std::string> ProcFs::read(std::string_view relative) const
{
    std::string content;
    if (!read(relative, content))
        return std::nullopt;
    return content;
}

bool ProcFs::read(std::string_view relative, std::string& into) const
{
    return readFileAt(AT_FDCWD, absolute(relative).c_str(), into);
}

int ProcFs::openFolder(std::string_view relative) const
{
    return ::open(absolute(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool readFileAt(int folder, const char* relative, std::string& into)
{
    const int fd = ::openat(folder, relative, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool ok = readAll(fd, into);
    ::close(fd);
    return ok;
}

} // namespace platform

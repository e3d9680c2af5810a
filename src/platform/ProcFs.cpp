#include "platform/ProcFs.h"

#include "platform/SmallFile.h"

#include <fcntl.h>

namespace platform {
namespace {

// The largest kernel file read whole: /proc/cpuinfo of a big machine or a long mount table is
// well below this.
constexpr std::size_t kMaxKernelFileBytes = 16 * 1024 * 1024;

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
    return !readSmallFileAt(folder, relative, kMaxKernelFileBytes, into);
}

} // namespace platform

/*
 * Gives a test its own folder on disk for the life of one object. The constructor makes it and
 * settles its path, the write and make calls build below that path and return where they wrote,
 * and the destructor opens up the tree and deletes it.
 */
#include "TempDir.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "fernsby-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // Resolved once, so a /tmp reached through a link does not confuse path comparisons.
    m_path = fs::canonical(pattern);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so the cleanup succeeds.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The walk enters a folder only on the next increment, so one left at mode 0 is opened up
        // in time. Links are passed over because chmod would follow them out of the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(m_path.c_str(), 0700);
    fs::remove_all(m_path, ec);
}

fs::path TempDir::writeFile(const fs::path& relative, std::size_t bytes) const
{
    return writeText(relative, std::string(bytes, 'x'));
}

fs::path TempDir::writeText(const fs::path& relative, std::string_view text) const
{
    // `relative` has to be a relative path: joining an absolute one would drop m_path.
    const fs::path target = m_path / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return target;
}

fs::path TempDir::makeDir(const fs::path& relative) const
{
    const fs::path target = m_path / relative;
    fs::create_directories(target);
    return target;
}

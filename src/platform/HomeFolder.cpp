/*
 * Finds the user's home folder and gives paths one lexical spelling. Standardizing never consults
 * the disk, so symbolic links stay unresolved.
 */
#include "platform/HomeFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::filesystem::path homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    // pw_dir points into this buffer, which must live until the returned path has copied it.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::filesystem::path standardizedHomeDirectory()
{
    return standardized(homeDirectory());
}

std::filesystem::path standardized(const std::filesystem::path& path)
{
    std::filesystem::path normal = path.lexically_normal();
    std::string text = normal.native();
    // lexically_normal keeps a trailing separator: "/a/b/../" becomes "/a/", then "/a" here.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? std::filesystem::path(".") : std::filesystem::path(text);
}

} // namespace platform

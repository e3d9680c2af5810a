#include "platform/TrashFolder.h"

#include "platform/HomeFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(TrashFolder, AnotherHomeKeepsItsTrashInsideItself)
{
    TempDir home;
    EXPECT_EQ(platform::trashFilesDirectory(home.path()), home / ".local/share/Trash/files");
    EXPECT_EQ(platform::trashInfoDirectory(home.path()), home / ".local/share/Trash/info");
    EXPECT_EQ(platform::trashInfoFile(home.path(), "report.pdf"), home / ".local/share/Trash/info/report.pdf.trashinfo");
    EXPECT_EQ(platform::trashFilesDirectory(fs::path(home.path().native() + "/")), home / ".local/share/Trash/files");
}

TEST(TrashFolder, TheUsersOwnHomeFollowsTheDataHomeVariable)
{
    TempDir tmp;
    const fs::path data = tmp / "share";
    const fs::path home = platform::homeDirectory();
    {
        ScopedEnv env("XDG_DATA_HOME", data.native());
        EXPECT_EQ(platform::trashFilesDirectory(home), data / "Trash/files");
        EXPECT_EQ(platform::trashInfoDirectory(home), data / "Trash/info");
    }
    {
        ScopedEnv env("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(platform::trashFilesDirectory(home), platform::standardized(home / ".local/share/Trash/files"));
    }
}

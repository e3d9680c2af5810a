#include "platform/TrashFolder.h"

#include "platform/HomeFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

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

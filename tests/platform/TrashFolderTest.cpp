#include "platform/TrashFolder.h"

#include "platform/HomeFolder.h"
#include "support/PrivateMounts.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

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

// What is already in a Trash: the home Trash by its written and its real path, and the Trash
// folders another file system's moves use at the top of its mount (the root folder is the top
// of one); a folder merely named like one, or named so below a mount's top, is not.
TEST(TrashFolder, TellsWhatIsAlreadyInATrash)
{
    TempDir tmp;
    fs::create_directories(tmp / "real-home/.local/share/Trash/files/t1");
    fs::create_symlink(tmp / "real-home", tmp / "home");
    const fs::path home = tmp / "home";
    const std::string uid = std::to_string(::getuid());
    const struct {
        fs::path path;
        bool inTrash;
    } cases[] = {
        {home / ".local/share/Trash/files/t1", true},
        {home / ".local/share/Trash/files/t1/inside.txt", true},
        {tmp / "real-home/.local/share/Trash/files/t1", true},
        {tmp / "real-home/.local/share/Trash/info/t1.trashinfo", true},
        {tmp / "real-home/.local/share/Trash", true},
        {"/.Trash-" + uid + "/files/t1", true},
        {"/.Trash/" + uid + "/files/t1", true},
        {tmp / "real-home/.local/share/Trashcan/t1", false},
        {tmp / "real-home/.cache/Trash/files/t1", false},
        {"/.Trash-" + uid, false},
        {"/.Trash/" + uid + "0/files/t1", false},
        {"/Trash-" + uid + "/files/t1", false},
        // A stick's Trash copied into the home folder, and the names one level below a mount.
        {tmp / ("real-home/Downloads/.Trash-" + uid + "/files/x"), false},
        {tmp / ("real-home/Downloads/.Trash/" + uid + "/files/x"), false},
        {"/mnt/disk/.Trash-" + uid + "/files/t1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::liesInTrash(c.path, home), c.inTrash) << c.path;
}

// The same names at the top of a mount other than the root's: a folder bound onto another is the
// top of a mount of its own.
TEST(TrashFolder, AMountsOwnTrashIsATrash)
{
    TempDir tmp;
    const std::string uid = std::to_string(::getuid());
    fs::create_directories(tmp / "home");
    fs::create_directories(tmp / ("stick/.Trash-" + uid + "/files/t1"));
    fs::create_directories(tmp / "mounted");
    runWithPrivateMounts([&] {
        bindMount(tmp / "stick", tmp / "mounted");
        EXPECT_TRUE(platform::liesInTrash(tmp / ("mounted/.Trash-" + uid + "/files/t1"), tmp / "home"));
        EXPECT_TRUE(platform::liesInTrash(tmp / ("mounted/.Trash/" + uid + "/files/t1"), tmp / "home"));
        // The stick's own folder, not the mount, is ordinary.
        EXPECT_FALSE(platform::liesInTrash(tmp / ("stick/.Trash-" + uid + "/files/t1"), tmp / "home"));
    });
}

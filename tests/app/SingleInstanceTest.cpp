#include "app/SingleInstance.h"

#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QLocalServer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace singleinstancetest {
namespace {

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString nameIn(const fs::path& folder) { return QString::fromStdString((folder / "fernsby.instance").string()); }

TEST(SingleInstanceFolder, IsAFolderOfTheUsersOwnThatNobodyElseMayEnter)
{
    TempDir dir;
    const uid_t me = ::geteuid();
    SingleInstance::Folders folders{std::nullopt, dir.makeDir("tmp") / "fernsby-1", dir / "cache/fernsby/instance"};

    EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.shared);   // made here, private
    EXPECT_EQ(modeOf(folders.shared), 0700u);

    // Left open by whoever made it first: the guard goes to the cache's private folder instead.
    for (const mode_t open : {0777, 0750, 0701, 01777}) {
        ASSERT_EQ(::chmod(folders.shared.c_str(), open), 0);
        EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.cache) << std::oct << open;
    }
    EXPECT_EQ(modeOf(folders.cache), 0700u);

    // A link to a private folder is not one.
    fs::remove(folders.shared);
    fs::create_directory_symlink(dir.makeDir("private"), folders.shared);
    ::chmod((dir / "private").c_str(), 0700);
    EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.cache);

    // The session's runtime folder comes first when it is private, and is never made.
    folders.runtime = dir / "runtime";
    EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.cache);
    EXPECT_FALSE(fs::exists(*folders.runtime));
    fs::create_directory(*folders.runtime);
    ::chmod(folders.runtime->c_str(), 0755);
    EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.cache);
    ::chmod(folders.runtime->c_str(), 0700);
    EXPECT_EQ(SingleInstance::privateFolder(folders, me), folders.runtime);

    // Nothing private anywhere: the program runs without the guard.
    ::chmod(folders.runtime->c_str(), 0711);
    ::chmod(folders.cache.c_str(), 0755);
    EXPECT_EQ(SingleInstance::privateFolder(folders, me), std::nullopt);
}

// The case of another user who made the shared folder first, open to all, to take the guard
// over: only the superuser can make a folder for another user.
TEST(SingleInstanceFolder, OneAnotherUserMadeFirstIsNeverTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to make a folder another user owns";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path shared = dir.makeDir("tmp") / "fernsby-nobody";
    ::chmod((dir / "tmp").c_str(), 01777);
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ::chmod(shared.c_str(), 0777);   // the superuser's here, as another user's would be
    const fs::path cache = dir.makeDir("cache");
    runUnprivileged({cache}, [&] {
        const SingleInstance::Folders folders{std::nullopt, shared, cache / "fernsby/instance"};
        EXPECT_EQ(SingleInstance::privateFolder(folders, ::geteuid()), folders.cache);
    });
}

TEST(SingleInstanceSocket, OnlyASocketOfTheUsersOwnIsUsed)
{
    TempDir dir;
    const QString name = nameIn(dir.path());
    // Not a socket: never connected to, and replaced when listening.
    dir.writeText("fernsby.instance", "not a socket");
    SingleInstance instance(name);
    EXPECT_FALSE(instance.activateRunningInstance(500));
    ASSERT_TRUE(instance.listen());
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "fernsby.instance").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    if (::geteuid() != 0)
        return;   // only the superuser can give a socket to another user
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t other = nobody ? nobody->pw_uid : 65534;
    const fs::path folder = dir.makeDir("other");
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(nameIn(folder)));
    ASSERT_EQ(::lchown((folder / "fernsby.instance").c_str(), other, other), 0);
    SingleInstance launch(nameIn(folder));
    EXPECT_FALSE(launch.activateRunningInstance(500));   // someone listens, but not the user
    EXPECT_FALSE(stranger.hasPendingConnections());
    EXPECT_TRUE(launch.listen());
    EXPECT_TRUE(launch.isListening());
}

} // namespace
} // namespace singleinstancetest

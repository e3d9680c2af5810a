#include "platform/ResourcesFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace resourcesfoldertest {
namespace {

TEST(ResourcesFolder, PrefersTheBuildTreeThenTheInstallTree)
{
    TempDir dir;
    const auto bin = dir.makeDir("prefix/bin");
    // Neither exists: the build-tree path, which simply reads as empty.
    EXPECT_EQ(platform::resourcesFolderFor(bin), bin / "resources");

    const auto installed = dir.makeDir("prefix/share/fernsby/resources");
    EXPECT_EQ(platform::resourcesFolderFor(bin), installed);

    dir.makeDir("prefix/bin/resources");
    EXPECT_EQ(platform::resourcesFolderFor(bin), bin / "resources");
}

TEST(ResourcesFolder, OverrideWinsUntilCleared)
{
    TempDir dir;
    const std::filesystem::path normal = platform::resourcesFolder();
    EXPECT_EQ(normal, platform::executableFolder() / "resources");   // the build copies it there

    platform::setResourcesFolderOverride(dir.path());
    EXPECT_EQ(platform::resourcesFolder(), dir.path());
    platform::setResourcesFolderOverride(std::nullopt);
    EXPECT_EQ(platform::resourcesFolder(), normal);
}

} // namespace
} // namespace resourcesfoldertest

#include "platform/CurrentExecutable.h"

#include <gtest/gtest.h>

TEST(CurrentExecutable, TheNearestApplicationBundleElseTheExecutablesFolder)
{
    struct Case {
        const char* executable;
        const char* location;
    };
    for (const Case& c : {Case{"/opt/Fernsby.app/Contents/bin/fernsby", "/opt/Fernsby.app"},
                          Case{"/a/Outer.app/Contents/Helpers/Inner.app/Contents/bin/x", "/a/Outer.app/Contents/Helpers/Inner.app"},
                          Case{"/usr/local/bin/fernsby", "/usr/local/bin"},
                          Case{"/home/u/tools.apps/fernsby", "/home/u/tools.apps"},
                          Case{"/home/u/build/./bin/../bin/fernsby", "/home/u/build/bin"}})
        EXPECT_EQ(platform::applicationLocationFor(c.executable), std::filesystem::path(c.location)) << c.executable;
}

TEST(CurrentExecutable, FindsTheRunningTestProgram)
{
    const auto exe = platform::currentExecutablePath();
    ASSERT_TRUE(exe.has_value());
    EXPECT_EQ(exe->filename().native().rfind("test_", 0), 0u) << *exe;
    EXPECT_EQ(platform::currentApplicationLocation(), exe->parent_path());
}

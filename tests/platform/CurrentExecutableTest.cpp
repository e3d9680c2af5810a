/*
 * Tests how the program finds where it is installed. applicationLocationFor takes the executable
 * path, the two AppImage variables and the application folders as arguments, so the table can try
 * layouts that do not exist on the machine. The last test asks the running process instead.
 */
#include "platform/CurrentExecutable.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace currentexecutabletest {

// One layout: what the process would see, and the path that should count as the application.
struct LocationCase {
    const char* name;
    const char* executable;
    const char* appImage;   // $APPIMAGE, nullptr when unset
    const char* appDir;     // $APPDIR
    const char* location;
};

class ApplicationLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ApplicationLocation, IsTheProgramItselfNeverAFolderAboveIt)
{
    const LocationCase& c = GetParam();
    // Turns nullptr into an empty optional, so an unset variable stays different from one set to a
    // path.
    const auto variable = [](const char* value) { return value ? std::optional<fs::path>(value) : std::nullopt; };
    EXPECT_EQ(platform::applicationLocationFor(c.executable, variable(c.appImage), variable(c.appDir),
                                               {"/home/u/Applications", "/var/home/u/Applications"}),
              fs::path(c.location));
}

// The variables count only when the executable lies under $APPDIR: the last row inherits those of
// another AppImage, and /usr/bin stays the answer. Inside an application folder the answer is the
// entry directly below it, so .../bin/ is cut off there but kept under /opt. The path is also
// normalized, which turns build/./bin/../bin into build/bin.
INSTANTIATE_TEST_SUITE_P(CurrentExecutable, ApplicationLocation, ::testing::Values(
    LocationCase{"InstalledProgram", "/usr/bin/fernsby", nullptr, nullptr, "/usr/bin/fernsby"},
    LocationCase{"CopyInTheHome", "/home/u/fernsby", nullptr, nullptr, "/home/u/fernsby"},
    LocationCase{"BuildInTheCache", "/home/u/.cache/build/./bin/../bin/fernsby", nullptr, nullptr,
                 "/home/u/.cache/build/bin/fernsby"},
    LocationCase{"BundleNamedFolderIsNotAnApplication", "/opt/Fernsby.app/Contents/bin/fernsby", nullptr, nullptr,
                 "/opt/Fernsby.app/Contents/bin/fernsby"},
    LocationCase{"ApplicationFolder", "/home/u/Applications/Fernsby/bin/fernsby", nullptr, nullptr,
                 "/home/u/Applications/Fernsby"},
    LocationCase{"ApplicationFolderThroughItsOtherSpelling", "/var/home/u/Applications/Fernsby/fernsby", nullptr, nullptr,
                 "/var/home/u/Applications/Fernsby"},
    LocationCase{"AppImageAnywhere", "/tmp/.mount_FernsbA1/usr/bin/fernsby", "/home/u/Downloads/Fernsby.AppImage",
                 "/tmp/.mount_FernsbA1", "/home/u/Downloads/Fernsby.AppImage"},
    LocationCase{"AppImageInApplications", "/tmp/.mount_FernsbA1/usr/bin/fernsby", "/home/u/Applications/Fernsby.AppImage",
                 "/tmp/.mount_FernsbA1", "/home/u/Applications/Fernsby.AppImage"},
    LocationCase{"AnotherAppImagesVariables", "/usr/bin/fernsby", "/home/u/Applications/Terminal.AppImage",
                 "/tmp/.mount_TermiB2", "/usr/bin/fernsby"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentExecutable, FindsTheRunningTestProgram)
{
    const auto exe = platform::currentExecutablePath();
    ASSERT_TRUE(exe.has_value());
    // rfind with position 0 can match only at the start, so this tests for the prefix "test_". A
    // test binary built under another name fails here.
    EXPECT_EQ(exe->filename().native().rfind("test_", 0), 0u) << *exe;
    // Holds because the test binary runs on its own, neither from an AppImage nor from an
    // application folder, so location and executable are the same.
    EXPECT_EQ(platform::currentApplicationLocation(), exe);
}

} // namespace currentexecutabletest

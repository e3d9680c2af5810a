// The user's processes read from a fixture proc folder: program files, Flatpak sandboxes named
// by .flatpak-info or by the desktop's cgroup, and what is not a process.
#include "platform/UserProcesses.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace userprocessestest {
namespace {

struct CgroupCase {
    const char* name;
    const char* cgroup;
    std::optional<const char*> id;
};

class FlatpakCgroup : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(FlatpakCgroup, NamesTheAppOfItsScope)
{
    const CgroupCase& c = GetParam();
    const std::optional<QString> id = platform::flatpakIdFromCgroup(c.cgroup);
    EXPECT_EQ(id, c.id ? std::optional<QString>(QString::fromUtf8(*c.id)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Processes, FlatpakCgroup,
    ::testing::Values(
        CgroupCase{"UnifiedHierarchy",
                   "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.gnome.Maps-4021.scope\n",
                   "org.gnome.Maps"},
        CgroupCase{"IdWithDashes", "0::/app.slice/app-flatpak-com.example.my-app-77.scope", "com.example.my-app"},
        CgroupCase{"OrdinaryApp", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-gedit-12.scope",
                   std::nullopt},
        CgroupCase{"NoInstanceNumber", "0::/app.slice/app-flatpak-org.gnome.Maps.scope", std::nullopt},
        CgroupCase{"UnsafeCharacters", "0::/app.slice/app-flatpak-../../x-1.scope", std::nullopt},
        CgroupCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlatpakInfo, ReadsTheNameOfTheApplicationGroupOnly)
{
    EXPECT_EQ(platform::flatpakIdFromInfo("[Application]\nname=org.gnome.Maps\nruntime=x\n"),
              QStringLiteral("org.gnome.Maps"));
    EXPECT_EQ(platform::flatpakIdFromInfo("[Runtime]\nname=org.gnome.Platform\n[Application]\n  name = org.x.Y \n"),
              QStringLiteral("org.x.Y"));
    EXPECT_EQ(platform::flatpakIdFromInfo("[Instance]\nname=org.gnome.Maps\n"), std::nullopt);
    EXPECT_EQ(platform::flatpakIdFromInfo("[Application]\nname=../etc\n"), std::nullopt);
}

TEST(ProcUserProcesses, ReadsProgramsAndSandboxesOfTheFixture)
{
    TempDir proc;
    // 100: a plain program; 200: a Flatpak known by its .flatpak-info; 300: by its cgroup;
    // 400: a kernel thread without a program; "self": not a process folder.
    fs::create_directories(proc / "100");
    fs::create_symlink("/usr/bin/gimp", proc / "100/exe");
    fs::create_directories(proc / "200/root");
    fs::create_symlink("/app/bin/maps (deleted)", proc / "200/exe");
    proc.writeText("200/root/.flatpak-info", "[Application]\nname=org.gnome.Maps\n");
    fs::create_directories(proc / "300");
    fs::create_symlink("/app/bin/chat", proc / "300/exe");
    proc.writeText("300/cgroup", "0::/app.slice/app-flatpak-org.example.Chat-9.scope\n");
    fs::create_directories(proc / "400");
    fs::create_directories(proc / "self");
    fs::create_symlink("/usr/bin/bash", proc / "self/exe");

    std::vector<platform::UserProcess> read = platform::ProcUserProcesses(proc.path()).snapshot();
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(read, (std::vector<platform::UserProcess>{
                        {100, "/usr/bin/gimp", std::nullopt},
                        {200, "/app/bin/maps", QStringLiteral("org.gnome.Maps")},
                        {300, "/app/bin/chat", QStringLiteral("org.example.Chat")}}));
    EXPECT_TRUE(platform::ProcUserProcesses(proc / "missing").snapshot().empty());
}

} // namespace
} // namespace userprocessestest

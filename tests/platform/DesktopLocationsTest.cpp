/*
 * Checks which folders a DesktopLocations table answers for given environment variables, a
 * user-dirs.dirs file and a home folder. The table-driven part turns a LocationCase into real
 * input: placeholders become paths in a temporary folder, the user-dirs text is written to the
 * config home, and the answers are compared with the defaults overlaid by what the case expects.
 * Variables come from a lookup function passed to the constructor, so these cases do not depend on
 * the session running the tests. Separate tests cover a table made for another home and the
 * colon-separated lists of system folders.
 */
#include "platform/DesktopLocations.h"

#include "platform/FileSystemPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fs = std::filesystem;
using platform::DesktopLocations;
using platform::UserFolder;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace desktoplocationstest {
namespace {

// In the table below "~" stands for the fixture home (<tmp>/home) and "@" for a folder beside
// it (<tmp>/mnt), standing in for another disk.
struct LocationCase {
    const char* name;
    // A variable missing here is unset for the table, while one mapped to "" is set but empty; the
    // cases use both.
    std::map<std::string, std::string> environment;
    const char* userDirs;  // nullptr: no user-dirs.dirs
    // Just the differences from kDefaults; keys left out are still checked against their default.
    std::map<std::string, std::string> expected;  // "cache", "config", "data", "state" or a user-folder key
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const LocationCase& c, std::ostream* os)
{
    *os << c.name;
}

class DesktopLocationsTable : public ::testing::TestWithParam<LocationCase> {
protected:
    void SetUp() override
    {
        // Has to exist before the link inside it can be made.
        m_tmp.makeDir("home");
        m_tmp.makeDir("mnt");
        // Links that look harmless but lead to the home folder and to a system folder.
        fs::create_directory_symlink(home(), m_tmp / "mnt/home-again");
        fs::create_directory_symlink("/etc", home() / "etc-link");
    }

    fs::path home() const { return m_tmp / "home"; }

    // Replaces only a leading placeholder: "~/conf/" becomes "<tmp>/home/conf/", while
    // "/etc/state", "cache" and "" come back unchanged. Dots and trailing slashes are kept, so the
    // table under test has to deal with them.
    std::string expand(const std::string& text) const
    {
        if (text.starts_with('~'))
            return home().native() + text.substr(1);
        if (text.starts_with('@'))
            return (m_tmp / "mnt").native() + text.substr(1);
        return text;
    }

    TempDir m_tmp;
};

// Starting point of every case's expectations: ten keys, all compared each time, so a line that
// wrongly moves an unrelated folder is noticed as well.
const std::map<std::string, std::string> kDefaults{
    {"cache", "~/.cache"},           {"config", "~/.config"},     {"data", "~/.local/share"},
    {"state", "~/.local/state"},     {"DOWNLOAD", "~/Downloads"}, {"DESKTOP", "~/Desktop"},
    {"DOCUMENTS", "~/Documents"},    {"VIDEOS", "~/Videos"},      {"MUSIC", "~/Music"},
    {"PICTURES", "~/Pictures"},
};

// Maps a key of the expectations to the matching getter. The four base folders are spelled out;
// other keys are searched among the names userFolderKey gives.
fs::path actual(const DesktopLocations& table, const std::string& key)
{
    if (key == "cache")
        return table.cacheHome();
    if (key == "config")
        return table.configHome();
    if (key == "data")
        return table.dataHome();
    if (key == "state")
        return table.stateHome();
    for (UserFolder folder : platform::allUserFolders())
        if (key == platform::userFolderKey(folder))
            return table.userFolder(folder);
    // ADD_FAILURE does not end the test, so a mistyped key is named here and the empty path then
    // fails the caller's comparison too.
    ADD_FAILURE() << "unknown key " << key;
    return {};
}

} // namespace

TEST_P(DesktopLocationsTable, AnswersEachFolderFromTheEnvironmentAndUserDirs)
{
    const LocationCase& c = GetParam();
    std::map<std::string, std::string> variables;
    for (const auto& [name, value] : c.environment)
        variables[name] = expand(value);
    // Holds variables by reference, so the map must outlive both tables built with this function.
    const DesktopLocations::Environment environment = [&](const char* name) -> std::optional<std::string> {
        if (const auto it = variables.find(name); it != variables.end())
            return it->second;
        return std::nullopt;
    };
    // This first table serves only to learn the config home and is then dropped. The file must be
    // in place before the table under test is built below.
    if (c.userDirs) {
        // Written where the table will look for it: the config home it settles on.
        const fs::path config = DesktopLocations(home(), environment).configHome();
        fs::create_directories(config);
        std::string text = c.userDirs;
        // Unlike expand, this replaces "@/" anywhere in the text, since it stands inside quoted
        // values. "$HOME" stays as it is, because expanding it is part of what is tested.
        for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at + 1))
            text.replace(at, 1, (m_tmp / "mnt").native());
        // writeText is given a path relative to the temporary folder, for example
        // "home/.config/user-dirs.dirs" when no variable moves the config home.
        m_tmp.writeText(config.lexically_relative(m_tmp.path()) / "user-dirs.dirs", text);
    }
    const DesktopLocations table(home(), environment);

    std::map<std::string, std::string> expected = kDefaults;
    for (const auto& [key, value] : c.expected)
        expected[key] = value;
    // Path comparison is by element, so "conf/" and "conf" differ: "~/conf/" has to lose its slash
    // and "~/data/./x/.." has to become "~/data" to match.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(actual(table, key), fs::path(expand(value))) << key;
    EXPECT_EQ(table.trashFiles(), table.dataHome() / "Trash/files");
}

// In UserDirsLines the later of two lines wins (Films over Clips), a commented line leaves Music
// at its default, and the last line counts without a newline. The "\x63" in the French name is a
// plain "c": written as a letter it would be read as another digit of the hex escape before it.
// Case names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Locations, DesktopLocationsTable,
    ::testing::Values(
        LocationCase{"NothingSet", {}, nullptr, {}},
        LocationCase{"AbsoluteVariablesWin",
                     {{"XDG_CACHE_HOME", "@/cache"}, {"XDG_CONFIG_HOME", "~/conf/"}, {"XDG_DATA_HOME", "~/data/./x/.."},
                      {"XDG_STATE_HOME", "@/state"}},
                     nullptr,
                     {{"cache", "@/cache"}, {"config", "~/conf"}, {"data", "~/data"}, {"state", "@/state"}}},
        LocationCase{"RelativeAndEmptyVariablesAreIgnored",
                     {{"XDG_CACHE_HOME", "cache"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "./share"}},
                     nullptr,
                     {}},
        LocationCase{"VariablesNamingTheSystemOrTheHomeAreIgnored",
                     {{"XDG_CACHE_HOME", "/"}, {"XDG_CONFIG_HOME", "~"}, {"XDG_DATA_HOME", "~/.."},
                      {"XDG_STATE_HOME", "/etc/state"}},
                     nullptr,
                     {}},
        LocationCase{"VariablesReachingTheHomeOrTheSystemThroughALinkAreIgnored",
                     {{"XDG_CACHE_HOME", "@/home-again"}, {"XDG_DATA_HOME", "~/etc-link/share"},
                      {"XDG_STATE_HOME", "/tmp"}, {"XDG_CONFIG_HOME", "~/../../.."}},
                     nullptr,
                     {}},
        LocationCase{"UserDirsLines",
                     {},
                     "# written by the desktop's first-run tool\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                     "  XDG_DOWNLOAD_DIR = \"@/Downloads\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\"\"\n"
                     "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
                     "#XDG_MUSIC_DIR=\"$HOME/Commented\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Clips\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Films\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/Photos\"",
                     {{"DESKTOP", "~/Schreibtisch"},
                      {"DOWNLOAD", "@/Downloads"},
                      {"DOCUMENTS", "~/My \"Papers\""},
                      {"VIDEOS", "~/Films"},
                      {"PICTURES", "~/Photos"}}},
        LocationCase{"FrenchDesktop",
                     {},
                     "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                     "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\x63hargements\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                     "XDG_MUSIC_DIR=\"$HOME/Musique\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/Images\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Vid\xC3\xA9os\"\n",
                     {{"DESKTOP", "~/Bureau"},
                      {"DOWNLOAD", "~/T\xC3\xA9l\xC3\xA9\x63hargements"},
                      {"MUSIC", "~/Musique"},
                      {"PICTURES", "~/Images"},
                      {"VIDEOS", "~/Vid\xC3\xA9os"}}},
        LocationCase{"NonUtf8NamesSurviveAsBytes",
                     {},
                     "XDG_MUSIC_DIR=\"$HOME/M\xFCsik\"\n",
                     {{"MUSIC", "~/M\xFCsik"}}},
        LocationCase{"BadLinesFallBackOneByOne",
                     {},
                     "XDG_DESKTOP_DIR=\"$HOME\"\n"
                     "XDG_DOWNLOAD_DIR=\"/etc\"\n"
                     "XDG_DOCUMENTS_DIR=\"Documents-relative\"\n"
                     "XDG_MUSIC_DIR=\"$HOME/unterminated\n"
                     "XDG_PICTURES_DIR=\"$HOME/..\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/etc-link/x\"\n"
                     "XDG_DOWNLOAD_DIR=$HOME/unquoted\n"
                     "XDG_DESKTOP_DIR=\"$HOMEWORK/x\"\n"
                     "\xFF\xFE garbage\n",
                     {}},
        LocationCase{"UserDirsFollowTheConfigHome",
                     {{"XDG_CONFIG_HOME", "@/config"}},
                     "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n",
                     {{"config", "@/config"}, {"DOWNLOAD", "~/Incoming"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// No lookup function is passed here, so the defaults below the given folder must come back even
// where the session running the tests sets its own XDG variables.
TEST(DesktopLocations, ATableForAnotherHomeIgnoresTheSessionVariables)
{
    TempDir other;
    const DesktopLocations table = DesktopLocations::forHome(other.path());
    EXPECT_EQ(table.cacheHome(), other / ".cache");
    EXPECT_EQ(table.dataHome(), other / ".local/share");
}

TEST(DesktopLocations, DesktopEntriesComeFromTheUserThenTheSystemDataFoldersThenTheSandboxExports)
{
    TempDir home;
    const auto withDataDirs = [&](std::optional<std::string> dirs) {
        // Captures dirs by value, so the function stays usable after withDataDirs has returned.
        // The name is wrapped in a string_view because comparing two char pointers would compare
        // addresses.
        return DesktopLocations(home.path(), [dirs](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "XDG_DATA_DIRS" ? dirs : std::nullopt;
        });
    };
    EXPECT_EQ(withDataDirs(std::nullopt).systemDataFolders(), (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
    // One relative and one empty element leave nothing usable, which has to count the same as an
    // unset variable.
    EXPECT_EQ(withDataDirs("relative:").systemDataFolders(), (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));

    // Six elements give three folders: "share" is relative, the empty one is dropped, and
    // "/usr/share/" equals the first once its slash is gone. The first occurrence keeps its place.
    const DesktopLocations table = withDataDirs("/usr/share:share:/var/lib/flatpak/exports/share:/usr/share/::/opt/x/");
    EXPECT_EQ(table.systemDataFolders(),
              (std::vector<fs::path>{"/usr/share", "/var/lib/flatpak/exports/share", "/opt/x"}));
    // The system-wide flatpak folder was already named by the variable, so it stays in that
    // position and is not added again with the exports at the end.
    EXPECT_EQ(table.desktopEntryFolders(),
              (std::vector<fs::path>{home / ".local/share/applications", "/usr/share/applications",
                                     "/var/lib/flatpak/exports/share/applications", "/opt/x/applications",
                                     home / ".local/share/flatpak/exports/share/applications",
                                     "/var/lib/snapd/desktop/applications"}));
}

TEST(DesktopLocations, SystemConfigurationFoldersComeFromTheirVariableElseEtcXdg)
{
    TempDir home;
    const auto withConfigDirs = [&](std::optional<std::string> dirs) {
        return DesktopLocations(home.path(), [dirs](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "XDG_CONFIG_DIRS" ? dirs : std::nullopt;
        });
    };
    EXPECT_EQ(withConfigDirs(std::nullopt).systemConfigFolders(), (std::vector<fs::path>{"/etc/xdg"}));
    EXPECT_EQ(withConfigDirs("xdg:").systemConfigFolders(), (std::vector<fs::path>{"/etc/xdg"}));
    // The trailing slash is removed before duplicates are looked for, so the last element repeats
    // the first. Order is kept: the session folder stays ahead of "/etc/xdg".
    EXPECT_EQ(withConfigDirs("/etc/xdg/session/:etc:/etc/xdg:/etc/xdg/session").systemConfigFolders(),
              (std::vector<fs::path>{"/etc/xdg/session", "/etc/xdg"}));
}
} // namespace desktoplocationstest

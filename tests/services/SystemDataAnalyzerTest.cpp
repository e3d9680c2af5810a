/*
 * Tests the analysis that splits a home's application data into rows, on small homes built in a
 * temporary folder. Each analysis starts from a guard made for the home and gives a report whose
 * rows carry a size, a partial flag and, where a cleaning category applies, the items offered. The
 * tests check that rows do not overlap, that links and unreadable folders make a row partial
 * instead of wrong, and that offered items match the cleaning scan. The last ones cover progress,
 * cancellation at any point, the worker thread and its priority.
 */
#include "services/SystemDataAnalyzer.h"

#include "ScanServiceTestSupport.h"

#include "models/CleanCategory.h"
#include "services/CategoryListing.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/HomeFolder.h"
#include "platform/ThreadPriority.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace systemdataanalyzertest {
namespace {

// Row ids in report order, which is itself part of the check; the titles in the progress test
// follow the same order.
const std::vector<std::string> kRows{"caches", "logs",       "gradle", "support", "supportData",
                                     "state",  "containers", "snap",   "hidden"};

class SystemDataTest : public ::testing::Test {
protected:
    // Uses the literal name because a virtual call in this constructor would reach this class's
    // home(), not the override of a derived fixture.
    SystemDataTest() { m_dir.makeDir("home"); }

    // Virtual so that a derived fixture can move the home; write() and analyze() both go through
    // it.
    virtual fs::path home() const { return m_dir.path() / "home"; }
    fs::path write(const fs::path& relative, std::size_t bytes) const
    {
        // Turns the absolute home into a path below the temporary folder, which is what writeFile
        // takes.
        return m_dir.writeFile(home().lexically_relative(m_dir.path()) / relative, bytes);
    }

    // Builds a new analyzer per call but reports into the fixture's one recorder, so a test that
    // checks the exact reports should run it once.
    std::optional<SystemDataReport> analyze(const CancellationToken& cancel = CancellationToken::never())
    {
        return SystemDataAnalyzer(guardFor(home())).analyzeLocations(cancel, progress.callback());
    }

    TempDir m_dir;
    ProgressRecorder progress;
};

// Throws on an unknown id, so a missing row fails the test by name instead of dereferencing end().
// The reference points into the report, which must outlive it.
const SystemDataGroup& group(const SystemDataReport& report, const std::string& id)
{
    const auto it = std::find_if(report.groups.begin(), report.groups.end(),
                                 [&](const SystemDataGroup& g) { return g.id.toStdString() == id; });
    if (it == report.groups.end())
        throw std::runtime_error("no group " + id);
    return *it;
}

// Keeps the items' order, so comparing the names also checks the sorting by size.
std::vector<std::string> itemNames(const SystemDataGroup& g)
{
    std::vector<std::string> out;
    for (const CleanableItem& item : g.items)
        out.push_back(item.displayName.toStdString());
    return out;
}

// Locations with no counterpart here are absent, not empty; the rest are empty and complete.
TEST_F(SystemDataTest, AnEmptyHomeGivesTheLinuxRowsInOrderEmptyAndComplete)
{
    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);
    std::vector<std::string> ids;
    for (const SystemDataGroup& g : report->groups) {
        ids.push_back(g.id.toStdString());
        EXPECT_EQ(g.sizeBytes, 0) << g.id.toStdString();
        EXPECT_FALSE(g.isPartial) << g.id.toStdString();
        EXPECT_TRUE(g.items.empty()) << g.id.toStdString();
    }
    EXPECT_EQ(ids, kRows);
    // The hidden row has no folder of its own: its children lie directly in the home.
    EXPECT_EQ(group(*report, "hidden").root, home());

    // A category marks a row whose items can be cleaned; rows without one are measured and offer
    // nothing.
    struct Expected { const char* id; const char* root; std::optional<CleanCategoryID> category; };
    for (const Expected& e : {Expected{"caches", ".cache", CleanCategoryID::userCache},
                              Expected{"logs", ".local/share/xorg", CleanCategoryID::userLogs},
                              Expected{"gradle", ".gradle/caches", CleanCategoryID::gradleCache},
                              Expected{"support", ".config", std::nullopt},
                              Expected{"supportData", ".local/share", std::nullopt},
                              Expected{"state", ".local/state", std::nullopt},
                              Expected{"containers", ".var/app", std::nullopt},
                              Expected{"snap", "snap", std::nullopt}}) {
        const SystemDataGroup& g = group(*report, e.id);
        EXPECT_EQ(g.root, home() / e.root) << e.id;
        EXPECT_EQ(g.categoryID, e.category) << e.id;
    }
}

// Variables can make locations meet; no folder may then be counted under two rows.
TEST_F(SystemDataTest, LocationsThatMeetThroughTheVariablesAreMeasuredOnce)
{
    const fs::path shared = home() / "xdg/shared";
    // Puts the cache and config homes on the same folder and the data home inside it. Other
    // variables read as unset, so the remaining locations keep their defaults below the home.
    const auto environment = [&](const char* name) -> std::optional<std::string> {
        const std::string_view variable(name);
        if (variable == "XDG_CACHE_HOME" || variable == "XDG_CONFIG_HOME")
            return shared.native();
        if (variable == "XDG_DATA_HOME")
            return (shared / "data").native();
        return std::nullopt;
    };
    // The last argument builds the locations from the fake variables. It captures environment by
    // reference, so that lambda must live as long as the guard may call it.
    const SafetyGuard guard(home(), [] { return std::optional<fs::path>(); },
                            [&](const fs::path& h) { return platform::DesktopLocations(h, environment); });
    const fs::path cached = write("xdg/shared/app/file", 3000);
    const fs::path data = write("xdg/shared/data/app/file", 5000);
    write("xdg/shared/data/xorg/Xorg.0.log", 7000);
    write("xdg/shared/data/Trash/files/old", 9000);

    const std::optional<SystemDataReport> report = SystemDataAnalyzer(guard).analyzeLocations(CancellationToken::never());
    ASSERT_TRUE(report);
    std::vector<std::string> ids;
    for (const SystemDataGroup& g : report->groups)
        ids.push_back(g.id.toStdString());
    // The support row is missing because its folder is the very one the caches row, earlier in the
    // list, already measures.
    EXPECT_EQ(ids, (std::vector<std::string>{"caches", "logs", "gradle", "supportData", "state", "containers", "snap",
                                             "hidden"}));
    // The caches row holds just the 3000-byte file, although the data home with 5000, 7000 and
    // 9000 bytes lies inside its folder. The data row in turn leaves the log to the logs row and
    // the trashed file out, which leaves the 5000-byte file.
    EXPECT_EQ(group(*report, "caches").sizeBytes, allocated(cached));
    EXPECT_EQ(group(*report, "supportData").sizeBytes, allocated(data));
    EXPECT_EQ(group(*report, "logs").sizeBytes, allocated(shared / "data/xorg/Xorg.0.log"));
}

TEST_F(SystemDataTest, CleanableRowsOfferMeasuredChildrenLargestFirstAndMeasuredOnlyRowsNothing)
{
    const fs::path small = write(".cache/small.bin", 4096);
    const fs::path app1 = write(".cache/app1/a", 20000);
    const fs::path app2 = write(".cache/app1/deep/b", 30000);
    m_dir.makeDir("home/.cache/empty");
    // What takes up no space is not offered: neither the empty folder above nor this file appears
    // among the items below.
    write(".cache/zero.bin", 0);
    // A browser's cache is for the browser-data screen: counted here, never offered.
    const fs::path browser = write(".cache/google-chrome/Default/Cache/data", 16000);
    const fs::path log = write(".local/share/xorg/Xorg.0.log", 8000);
    const fs::path gradle = write(".gradle/caches/modules-2/x.jar", 12000);
    const fs::path config = write(".config/someapp/settings.ini", 9000);
    const fs::path data = write(".local/share/someapp/db", 7000);
    const fs::path trashed = write(".local/share/Trash/files/old.bin", 50000);
    const fs::path flatpak = write(".var/app/org.example.App/data/x", 6000);
    // An item carries its entry's dates, as the category's own scan lists them.
    const struct timespec times[2] = {{1'600'000'000, 0}, {1'500'000'000, 0}};
    // The first entry is the access time, the second the modification time, so 1'500'000'000 is
    // the date expected below. This has to follow the writes, because creating an entry in app1
    // would reset the folder's modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, (home() / ".cache/app1").c_str(), times, 0), 0);

    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);

    const SystemDataGroup& caches = group(*report, "caches");
    EXPECT_EQ(caches.sizeBytes, allocated(small) + allocated(app1) + allocated(app2) + allocated(browser));
    EXPECT_FALSE(caches.isPartial);
    EXPECT_EQ(itemNames(caches), (std::vector<std::string>{"app1", "small.bin"}));
    // A child folder is offered as one item with everything below it: app1 holds 20000 and 30000
    // bytes at different depths and so comes before the 4096 bytes of small.bin.
    EXPECT_EQ(caches.items[0].sizeBytes, allocated(app1) + allocated(app2));
    EXPECT_EQ(caches.items[0].url, home() / ".cache/app1");
    EXPECT_TRUE(caches.items[0].isDirectory);
    EXPECT_FALSE(caches.items[1].isDirectory);
    EXPECT_NE(caches.items[0].id, caches.items[1].id);
    ASSERT_TRUE(caches.items[0].modifiedDate);
    EXPECT_EQ(caches.items[0].modifiedDate->toSecsSinceEpoch(), 1'500'000'000);

    EXPECT_EQ(itemNames(group(*report, "logs")), std::vector<std::string>{"Xorg.0.log"});
    EXPECT_EQ(itemNames(group(*report, "gradle")), std::vector<std::string>{"modules-2"});
    for (const char* id : {"caches", "logs", "gradle"}) {
        const SystemDataGroup& g = group(*report, id);
        for (const CleanableItem& item : g.items) {
            // Offering an item does not choose it: items arrive unselected, whatever the default
            // safety of their category.
            EXPECT_FALSE(item.isSelected) << id;
            EXPECT_EQ(item.categoryID, *g.categoryID) << id;
            EXPECT_EQ(item.safety, CleanCategory::lookup(*g.categoryID).defaultSafety) << id;
            EXPECT_FALSE(item.detail) << id;
            EXPECT_TRUE(item.modifiedDate) << id;
        }
    }

    EXPECT_EQ(group(*report, "support").sizeBytes, allocated(config));
    // The data home's own row leaves out what the logs row and the Trash measure.
    EXPECT_EQ(group(*report, "supportData").sizeBytes, allocated(data));
    EXPECT_EQ(group(*report, "containers").sizeBytes, allocated(flatpak));
    for (const char* id : {"support", "supportData", "containers"})
        EXPECT_TRUE(group(*report, id).items.empty()) << id;
    // Adds up what is offered, not what is measured: the browser's 16000 bytes count in the caches
    // row but not here, and neither do the rows without a category.
    EXPECT_EQ(report->totalItemBytes(), allocated(small) + allocated(app1) + allocated(app2) + allocated(log)
                                            + allocated(gradle));
}

// The logs row holds what the user logs' clean lists: the X server's logs and the session's
// error logs in the home folder, whether or not the X server's folder exists. A log that is a
// link (to /dev/null, as some desktops make it) is in neither, and marks nothing partial.
TEST_F(SystemDataTest, TheLogsRowHoldsTheSessionsErrorLogsAsTheUserLogsCleanDoes)
{
    struct Case {
        const char* name;
        bool xorgFolder;
        bool linkedOld;
        std::vector<std::string> offered;   // largest first
    };
    // The written sizes 20000, 12000 and 4000 fix the expected order. Without the X server's
    // folder the middle one goes; with the old log linked away the last one goes.
    for (const Case& c : {Case{"WithTheXServersFolder", true, false, {".xsession-errors", "Xorg.0.log", ".xsession-errors.old"}},
                          Case{"WithoutIt", false, false, {".xsession-errors", ".xsession-errors.old"}},
                          Case{"AnOldLogLinkedAway", true, true, {".xsession-errors", "Xorg.0.log"}}}) {
        SCOPED_TRACE(c.name);
        // The cases share one temporary folder, so each starts from an emptied home; otherwise the
        // log folder of the first case would still be there in the second.
        fs::remove_all(home());
        m_dir.makeDir("home");
        if (c.xorgFolder)
            write(".local/share/xorg/Xorg.0.log", 12000);
        write(".xsession-errors", 20000);
        if (c.linkedOld)
            fs::create_symlink("/dev/null", home() / ".xsession-errors.old");
        else
            write(".xsession-errors.old", 4000);
        // A hidden file that is no session log: it must turn up neither among the logs nor in the
        // hidden row.
        write(".bash_history", 9000);

        const std::optional<SystemDataReport> report = analyze();
        ASSERT_TRUE(report);
        const SystemDataGroup& logs = group(*report, "logs");
        EXPECT_EQ(itemNames(logs), c.offered);
        EXPECT_FALSE(logs.isPartial);
        for (const CleanableItem& item : logs.items)
            EXPECT_FALSE(item.isSelected) << item.displayName.toStdString();

        // Lists the same category through the cleaning code, with a guard for the same home, as
        // the reference for paths and bytes.
        const std::vector<CleanableItem> listed = listCategoryItems(
            guardFor(home()), CleanCategory::lookup(CleanCategoryID::userLogs), 0, CancellationToken::never());
        qint64 listedBytes = 0;
        std::vector<fs::path> listedUrls, offeredUrls;
        for (const CleanableItem& item : listed) {
            listedBytes += item.sizeBytes;
            listedUrls.push_back(item.url);
        }
        for (const CleanableItem& item : logs.items)
            offeredUrls.push_back(item.url);
        // The comparison is about which files are listed, not their order, so both lists are
        // sorted by path first.
        std::sort(listedUrls.begin(), listedUrls.end());
        std::sort(offeredUrls.begin(), offeredUrls.end());
        EXPECT_EQ(offeredUrls, listedUrls);
        EXPECT_EQ(logs.sizeBytes, listedBytes);
        // Files of the home folder are no hidden folders.
        EXPECT_EQ(group(*report, "hidden").sizeBytes, 0);
    }
}

// On Linux most of an account's application data sits in the home folder's hidden folders, in
// ~/.local/state and in ~/snap: measured, never offered, each hidden folder a child of its row.
// What another row measures is never counted twice.
TEST_F(SystemDataTest, HiddenAppFoldersStateAndSnapAreMeasuredOnlyEachFolderAChild)
{
    // The five hidden folders get clearly different sizes, from 90000 down to 5000 bytes, so the
    // order of the children expected below is the order by size.
    const fs::path mozilla = write(".mozilla/firefox/x.default/places.sqlite", 90000);
    const fs::path cargo = write(".cargo/registry/cache/x.crate", 50000);
    const fs::path npm = write(".npm/_cacache/index", 30000);
    // Of .local just this part belongs to the hidden row; its share and state folders have rows of
    // their own. The child is therefore listed with these 16000 bytes alone.
    const fs::path pip = write(".local/lib/python3.11/site-packages/x.py", 16000);
    // The folder .gradle is split in the same way: the wrapper counts as hidden, the caches go to
    // the gradle row.
    const fs::path wrapper = write(".gradle/wrapper/dists/gradle.zip", 5000);
    const fs::path state = write(".local/state/wireplumber/restore", 3000);
    const fs::path snap = write("snap/chromium/common/chromium/Default/History", 6000);
    write(".cache/app/file", 4000);
    write(".config/app/file", 4000);
    write(".local/share/app/file", 4000);
    write(".gradle/caches/jar", 4000);
    write(".var/app/org.example.App/x", 4000);
    // Neither a hidden file nor a visible folder belongs in the hidden row; at 50000 bytes each, a
    // mistake would show in the sum.
    write(".bash_history", 50000);
    write("Documents/visible/file", 50000);
    m_dir.makeDir("home/.empty");
    // A hidden link to a folder is no hidden folder. It is not listed as a child, and the row must
    // still come out complete.
    fs::create_directory_symlink(home() / "Documents", home() / ".linked");

    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);
    const SystemDataGroup& hidden = group(*report, "hidden");
    EXPECT_FALSE(hidden.isPartial);
    EXPECT_FALSE(hidden.categoryID);
    EXPECT_TRUE(hidden.items.empty());
    EXPECT_EQ(hidden.sizeBytes, allocated(mozilla) + allocated(cargo) + allocated(npm) + allocated(pip) + allocated(wrapper));
    std::vector<std::pair<fs::path, qint64>> children;
    for (const SystemDataChild& child : hidden.children)
        children.emplace_back(child.url, child.sizeBytes);
    EXPECT_EQ(children, (std::vector<std::pair<fs::path, qint64>>{{home() / ".mozilla", allocated(mozilla)},
                                                                  {home() / ".cargo", allocated(cargo)},
                                                                  {home() / ".npm", allocated(npm)},
                                                                  {home() / ".local", allocated(pip)},
                                                                  {home() / ".gradle", allocated(wrapper)}}));

    EXPECT_EQ(group(*report, "state").sizeBytes, allocated(state));
    EXPECT_EQ(group(*report, "snap").sizeBytes, allocated(snap));
    // The snap row lists its direct subfolder as the child, however deep the measured file lies.
    ASSERT_EQ(group(*report, "snap").children.size(), 1u);
    EXPECT_EQ(group(*report, "snap").children[0].url, home() / "snap/chromium");
    for (const char* id : {"state", "snap", "hidden"})
        EXPECT_TRUE(group(*report, id).items.empty()) << id;
}

// A link is never followed: the child that holds one is counted without it, marks its row
// partial and is not offered; its siblings still are.
TEST_F(SystemDataTest, AChildHoldingALinkIsCountedWithoutItAndNotOffered)
{
    // Lies inside the home but outside the caches, so its 90000 bytes would enter the row just by
    // following a link.
    const fs::path target = write("outside/big.bin", 90000);
    const fs::path inside = write(".cache/linked/own.bin", 5000);
    fs::create_symlink(target, home() / ".cache/linked/to-big");
    // A link directly in the location is neither measured nor offered.
    fs::create_symlink(target, home() / ".cache/top-link");
    write(".cache/plain/file", 3000);

    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);
    const SystemDataGroup& caches = group(*report, "caches");
    EXPECT_TRUE(caches.isPartial);
    // The linked folder still adds its own 5000-byte file to the 3000 bytes of the plain one. It
    // is withheld from the items because its size is not the whole story.
    EXPECT_EQ(caches.sizeBytes, allocated(inside) + allocated(home() / ".cache/plain/file"));
    EXPECT_EQ(itemNames(caches), std::vector<std::string>{"plain"});
}

// One link in place of a location or of a folder above it, with the rows that this must empty.
// Rows not named have to stay complete.
struct LinkCase {
    const char* name;
    const char* link;     // made relative to the home folder
    const char* target;   // relative to the temporary folder
    std::vector<std::string> emptied;   // rows measured as 0 bytes and partial
};

class SystemDataLinks : public SystemDataTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SystemDataLinks, ALocationBehindALinkBelowTheHomeIsEmptyAndPartial)
{
    const LinkCase& c = GetParam();
    // Enough inside the target for whichever row would measure through the link.
    for (const char* file : {"xorg/Xorg.0.log", "app/file", "share/xorg/Xorg.0.log", "share/app/file"})
        m_dir.writeFile(fs::path(c.target) / file, 4000);
    // For .local/share this makes .local, without which the link could not be created; for .cache
    // the parent is the home, which exists already.
    fs::create_directories((home() / c.link).parent_path());
    fs::create_symlink(m_dir.path() / c.target, home() / c.link);
    write(".gradle/caches/jar", 4000);

    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);
    for (const SystemDataGroup& g : report->groups) {
        // The match has to hold both ways, so a row missing from the list fails if it turns
        // partial. With .local linked, the state location lies behind the link too, but the target
        // has no state folder and that row is expected to stay complete.
        const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), g.id.toStdString()) != c.emptied.end();
        EXPECT_EQ(g.isPartial, emptied) << g.id.toStdString();
        if (emptied) {
            EXPECT_EQ(g.sizeBytes, 0) << g.id.toStdString();
            EXPECT_TRUE(g.items.empty()) << g.id.toStdString();
        }
    }
    // A location beside the link is still measured, so the analysis did not give up as a whole.
    EXPECT_GT(group(*report, "gradle").sizeBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SystemDataLinks,
    ::testing::Values(LinkCase{"TheLocationItself", ".cache", "elsewhere", {"caches"}},
                      LinkCase{"AFolderAboveItBelowTheHome", ".local", "elsewhere", {"logs", "supportData"}},
                      LinkCase{"AnOuterLocation", ".local/share", "elsewhere", {"logs", "supportData"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the link lies at or above the home, not below it. The home is given by the path that passes
// through the link, as relative as the other two.
struct LinkedHomeCase {
    const char* name;
    const char* link;     // relative to the temporary folder
    const char* target;
    const char* home;     // the home as the system reports it
};

// Links on the way to the home folder move every location alike: the report is whole.
class SystemDataLinkedHome : public SystemDataTest, public ::testing::WithParamInterface<LinkedHomeCase> {
protected:
    // Moves the files written and the guard's home together; the plain home folder made by the
    // base fixture stays unused.
    fs::path home() const override { return m_dir.path() / GetParam().home; }
};

TEST_P(SystemDataLinkedHome, AHomeReachedThroughALinkIsMeasuredInFull)
{
    const LinkedHomeCase& c = GetParam();
    // The order matters: the target must exist before the link, and the link before the home. With
    // users linked to var/users, creating users/user then makes the folder var/users/user through
    // the link; where the home is itself the link, its folder is already there.
    fs::create_directories(m_dir.path() / c.target);
    fs::create_directories((m_dir.path() / c.link).parent_path());
    fs::create_symlink(m_dir.path() / c.target, m_dir.path() / c.link);
    fs::create_directories(home());
    write(".cache/app/file", 6000);
    write(".local/share/someapp/file", 6000);

    const std::optional<SystemDataReport> report = analyze();
    ASSERT_TRUE(report);
    for (const SystemDataGroup& g : report->groups)
        EXPECT_FALSE(g.isPartial) << g.id.toStdString();
    const SystemDataGroup& caches = group(*report, "caches");
    // Roots and item paths keep the home as it was given instead of the resolved target.
    EXPECT_EQ(caches.root, home() / ".cache");
    ASSERT_EQ(itemNames(caches), std::vector<std::string>{"app"});
    EXPECT_EQ(caches.items[0].url, home() / ".cache/app");
    EXPECT_GT(group(*report, "supportData").sizeBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, SystemDataLinkedHome,
    ::testing::Values(LinkedHomeCase{"ThroughItsParent", "users", "var/users", "users/user"},
                      LinkedHomeCase{"ItselfALink", "user", "data/user", "user"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemDataTest, UnreadableChildrenAndLocationsArePartialAndOfferNothingUnread)
{
    write(".cache/locked/secret", 40000);
    const fs::path open = write(".cache/open/file", 5000);
    write(".config/app/settings", 5000);
    // Permission bits do not stop root from reading, so the modes are set and the analysis runs
    // without privileges. The files are written before that, while their folders are still open.
    runUnprivileged({m_dir.path()}, [&] {
        ::chmod((home() / ".cache/locked").c_str(), 0);
        ::chmod((home() / ".config").c_str(), 0);
        const std::optional<SystemDataReport> report = analyze();
        ASSERT_TRUE(report);
        const SystemDataGroup& caches = group(*report, "caches");
        EXPECT_TRUE(caches.isPartial);
        // The locked child's 40000 bytes cannot be read, so the sum leaves them out and the
        // partial flag tells so.
        EXPECT_EQ(caches.sizeBytes, allocated(open));
        EXPECT_EQ(itemNames(caches), std::vector<std::string>{"open"});
        const SystemDataGroup& support = group(*report, "support");
        EXPECT_TRUE(support.isPartial);
        // A location that exists but cannot be opened has size 0 and is partial, unlike the
        // missing containers location below, which is empty and complete.
        EXPECT_EQ(support.sizeBytes, 0);
        EXPECT_FALSE(group(*report, "containers").isPartial);
    });
}

TEST_F(SystemDataTest, ProgressNamesEachRowThenDone)
{
    write(".cache/app/file", 1000);
    ASSERT_TRUE(analyze());
    const std::vector<ScanProgress> reports = progress.reports();
    const std::vector<const char*> titles{"User caches", "User logs",        "Gradle caches", "App settings",       "App data",
                                          "App state",   "Flatpak app data", "Snap app data", "Hidden app folders"};
    const std::vector<const char*> roots{".cache",       ".local/share/xorg", ".gradle/caches", ".config", ".local/share",
                                         ".local/state", ".var/app",          "snap",           "."};
    // One report per row and a closing one.
    ASSERT_EQ(reports.size(), titles.size() + 1);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The fraction is the number of rows before this one over all nine: the first reports 0,
        // the fifth 4/9, and 1 is left for the closing report.
        EXPECT_DOUBLE_EQ(reports[i].fractionCompleted, static_cast<double>(i) / static_cast<double>(titles.size()));
        EXPECT_EQ(reports[i].phase, QString::fromUtf8(titles[i]));
        // The hidden row's root is written as a dot, so the joined path must be standardized
        // before it can equal the home's own path.
        EXPECT_EQ(reports[i].currentPath, QString::fromStdString(platform::standardized(home() / roots[i]).native()));
    }
    EXPECT_EQ(reports.back(), (ScanProgress{1.0, QStringLiteral("Done"), std::nullopt}));
}

// Wherever cancellation is noticed (before a row, a child or a walked entry, or after the
// last row) the analysis gives no report and never says it is done.
TEST_F(SystemDataTest, CancellingAtAnyCheckGivesNoReport)
{
    write(".cache/app/a", 1000);
    write(".cache/app/sub/b", 1000);
    write(".cache/file", 1000);
    write(".local/share/xorg/log", 1000);
    write(".var/app/org.example/x", 1000);

    // This limit is too high to be reached; the run just counts how often the token is checked in
    // a complete analysis.
    CancellationToken counter;
    counter.cancelAfterChecks(1'000'000);
    ASSERT_TRUE(analyze(counter));
    const std::int64_t checks = counter.checkCount();
    // Guards the loop below against passing with hardly a check to try.
    ASSERT_GT(checks, 10);

    // Tries each check of the counted run in turn, from the first, before anything is measured, to
    // the last, when the rows are done but the report must still be withheld.
    for (std::int64_t k = 1; k <= checks; ++k) {
        // A recorder of its own for each round, so that a fraction of 1.0 can be traced to its k.
        ProgressRecorder recorder;
        CancellationToken cancel;
        cancel.cancelAfterChecks(k);
        EXPECT_FALSE(SystemDataAnalyzer(guardFor(home())).analyzeLocations(cancel, recorder.callback())) << k;
        for (const ScanProgress& report : recorder.reports())
            EXPECT_LT(report.fractionCompleted, 1.0) << k;
    }
}

TEST_F(SystemDataTest, TheReportArrivesFromTheWorkerPoolWithProgressOffTheCallersThread)
{
    write(".cache/app/file", 1000);
    SystemDataAnalyzer analyzer(guardFor(home()));
    // The token is shared because the work goes on in another thread after analyze() has returned.
    const Delivered<std::optional<SystemDataReport>> delivered =
        receive(analyzer.analyze(std::make_shared<CancellationToken>(), progress.callback()));
    ASSERT_TRUE(delivered.value);
    EXPECT_EQ(itemNames(group(*delivered.value, "caches")), std::vector<std::string>{"app"});
    EXPECT_TRUE(progress.allOffThread(QThread::currentThread()));

    // Cancelled before the start, the call still delivers a result, but one without a report.
    auto cancelled = std::make_shared<CancellationToken>();
    cancelled->cancel();
    EXPECT_FALSE(receive(analyzer.analyze(cancelled)).value);
}

// The analysis is background work: it measures from a thread at the lowered priority, and a
// lowered thread walks alone, so it never leaves a walk helper born lowered for later scans.
TEST_F(SystemDataTest, TheAnalysisRunsAtBackgroundPriority)
{
    write(".cache/app/file", 1000);
    // The callback runs off this thread, so the list it fills is locked.
    std::mutex mutex;
    std::vector<std::pair<int, int>> seen;   // niceness and walk threads, per progress report
    // Read before the analysis, so the last check can show that lowering the worker did not touch
    // this thread.
    const int callerNiceness = platform::currentThreadNiceness();
    SystemDataAnalyzer analyzer(guardFor(home()));
    const Delivered<std::optional<SystemDataReport>> delivered =
        receive(analyzer.analyze(std::make_shared<CancellationToken>(), [&](const ScanProgress&) {
            // Both values are those of the calling thread, so they have to be read inside the
            // callback. The captured locals stay valid because receive() returns with the finished
            // result.
            std::lock_guard lock(mutex);
            seen.emplace_back(platform::currentThreadNiceness(), platform::walkThreads());
        }));
    ASSERT_TRUE(delivered.value);
    ASSERT_FALSE(seen.empty());
    for (const auto& [niceness, threads] : seen) {
        // A higher niceness means a lower priority, so the background value is the least that is
        // accepted.
        EXPECT_GE(niceness, platform::kBackgroundNiceness);
        EXPECT_EQ(threads, 1);
    }
    EXPECT_EQ(platform::currentThreadNiceness(), callerNiceness) << "the caller keeps its priority";
}

} // namespace
} // namespace systemdataanalyzertest

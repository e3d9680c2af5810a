/*
 * Points a reader of running applications at fake proc folders and checks which bundle identifiers
 * it reports. ProcFixture lays out the pid folders with their exe links, writeInfoPlist gives some
 * link targets a bundle description, and read() runs the reader over the result. An identifier in
 * a description names the application; where the description has none, the executable's path and
 * name decide. The later tests cover descriptions that must be passed over, processes of other
 * users and the name table on its own. The last test reads the real machine, so it asserts only
 * what holds on any of them.
 */
#include "platform/RunningApplications.h"

#include "support/BinaryPlistFixture.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace runningapplicationstest {
namespace {

// A null identifier leaves the key out, which gives a valid description that names no application.
// The root dictionary owns the items set into it, so plist_free releases them with it, while the
// serialized text is a separate buffer with its own free.
void writeInfoPlist(const fs::path& bundle, const char* identifier, bool binary)
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleName", plist_new_string("Example"));
    if (identifier)
        plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(identifier));
    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &data, &length);
    else
        plist_to_xml(root, &data, &length);
    // The stream below creates no folders and would fail silently without this one.
    fs::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents/Info.plist", std::ios::binary).write(data, length);
    std::free(data);
    plist_free(root);
}

// A proc folder of the current user's processes: <pid>/exe links to the executables. The
// executables need not exist; only the bundles' descriptions are read.
class ProcFixture : public ::testing::Test {
protected:
    // The link's target is plain text to the file system, so it may name nothing. A pid can be
    // used once per test, because create_symlink throws if the link is already there.
    void process(const std::string& pid, const fs::path& executable)
    {
        fs::create_directories(dir / "proc" / pid);
        fs::create_symlink(executable, dir / "proc" / pid / "exe");
    }

    // The fake folders belong to whoever runs the test, so the default user matches all of them;
    // another uid makes them foreign without touching the files.
    QSet<QString> read(uid_t user = ::getuid()) const
    {
        return platform::ProcRunningApplications(dir / "proc", user).bundleIdentifiers();
    }

    TempDir dir;
};

TEST_F(ProcFixture, NamesBundledApplicationsAndBrowsersByIdentifier)
{
    // One description is XML and the next binary, the second in a folder ending in .APP, so both
    // formats and either case of the suffix have to be accepted.
    writeInfoPlist(dir / "Apps/Editor.app", "com.example.editor", false);
    writeInfoPlist(dir / "Apps/Player.APP", "com.example.player", true);
    // Outer.app gets no description of its own. The identifier has to come from Inner.app, the
    // bundle nearest to the executable.
    writeInfoPlist(dir / "Apps/Outer.app/Contents/Helpers/Inner.app", "com.example.inner", false);
    writeInfoPlist(dir / "Apps/Nameless.app", nullptr, false);
    process("100", dir / "Apps/Editor.app/Contents/bin/editor");
    process("101", dir / "Apps/Player.APP/Contents/bin/player");
    process("102", dir / "Apps/Outer.app/Contents/Helpers/Inner.app/Contents/bin/inner");
    process("103", dir / "Apps/Nameless.app/Contents/bin/firefox");  // no identifier: the table
    process("200", "/opt/google/chrome/chrome");
    process("201", "/opt/google/chrome/chrome");
    // Linux adds " (deleted)" to the exe link once the running file has been unlinked, so the
    // suffix must come off before the name can match firefox-esr.
    process("202", "/usr/lib/firefox-esr/firefox-esr (deleted)");  // updated while running
    process("203", "/opt/microsoft/msedge/msedge");
    process("300", "/usr/bin/bash");
    // The folder lacks the .app suffix and the name editor belongs to no browser, so nothing is
    // expected from this process.
    process("301", dir / "Apps/NotABundle/editor");
    fs::create_directories(dir / "proc/self");
    fs::create_symlink("/opt/google/chrome/chrome", dir / "proc/self/exe");  // not a process folder
    fs::create_directories(dir / "proc/400");                                 // no readable executable

    // Processes 103 and 202 both give Firefox, and 200 and 201 both give Chrome; the set keeps one
    // of each. The entries 300, 301, self and 400 add nothing.
    EXPECT_EQ(read(), (QSet<QString>{"com.example.editor", "com.example.player", "com.example.inner",
                                     "org.mozilla.firefox", "com.google.Chrome", "com.microsoft.edgemac"}));
}

// A sandboxed browser's executable is named as its sandbox sees it; the name is what counts.
TEST_F(ProcFixture, NamesFlatpakAndSnapBrowsers)
{
    process("500", "/app/extra/chrome");                           // Flatpak Chrome
    process("501", "/snap/firefox/4173/usr/lib/firefox/firefox");  // Snap Firefox
    process("502", "/app/extra/msedge");                           // Flatpak Edge
    EXPECT_EQ(read(), (QSet<QString>{"com.google.Chrome", "org.mozilla.firefox", "com.microsoft.edgemac"}));
}

// Chromium is told from Chrome even where its executable is called "chrome" too; Chrome's and
// Edge's other channels count as their browser.
TEST_F(ProcFixture, TellsChromiumFromChromeAndCountsEveryChannel)
{
    // A null identifier stands for an empty result.
    struct Case {
        const char* executable;
        const char* identifier;
    };
    // The folders matter here as well as the name: the Snap path and the chrome-beta path both end
    // in "chrome", and only what comes before tells them apart. A mere beginning is not enough
    // either, as chromium-tools and chrome-sandbox together give nothing.
    for (const Case& c : {Case{"/usr/lib/chromium/chromium", "org.chromium.Chromium"},                      // Debian
                          Case{"/snap/chromium/2890/usr/lib/chromium-browser/chrome", "org.chromium.Chromium"}, // Snap
                          Case{"/app/chromium/chrome", "org.chromium.Chromium"},                            // Flatpak
                          Case{"/usr/lib64/chromium-browser/chromium-browser", "org.chromium.Chromium"},    // Fedora
                          Case{"/opt/google/chrome-beta/chrome", "com.google.Chrome"},
                          Case{"/opt/google/chrome-unstable/chrome", "com.google.Chrome"},
                          Case{"/opt/microsoft/msedge-dev/msedge", "com.microsoft.edgemac"},
                          Case{"/opt/chromium-tools/bin/chrome-sandbox", nullptr}}) {
        // A new proc folder for each case keeps the browsers of earlier cases out of the set, so
        // each path is judged alone.
        TempDir proc;
        fs::create_directories(proc / "1");
        fs::create_symlink(c.executable, proc / "1/exe");
        const QSet<QString> found = platform::ProcRunningApplications(proc.path(), ::getuid()).bundleIdentifiers();
        EXPECT_EQ(found, c.identifier ? QSet<QString>{QString::fromLatin1(c.identifier)} : QSet<QString>{}) << c.executable;
    }
}

TEST_F(ProcFixture, ABundleDescriptionThatIsAFifoIsPassedOverWithoutWaiting)
{
    // Opening a FIFO for reading normally blocks until a writer appears. The text would name
    // com.example.stuck if it were used, so a reader that took it would show up in the result.
    const FifoInPlaceOfFile fifo(dir / "Apps/Stuck.app/Contents/Info.plist",
                                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                                 "<string>com.example.stuck</string></dict></plist>");
    process("100", dir / "Apps/Stuck.app/Contents/bin/stuck");
    process("200", "/opt/google/chrome/chrome");
    // Chrome must still be found, since one unusable description may not end the scan of the other
    // processes.
    EXPECT_EQ(read(), QSet<QString>{"com.google.Chrome"});
    EXPECT_FALSE(fifo.releasedAWaitingReader());
}

TEST_F(ProcFixture, AHostilelyNestedBundleDescriptionIsPassedOver)
{
    // Recursing through a very deeply nested plist can use up the stack and end the whole process,
    // so such a description has to be given up before that, with the scan going on to Chrome.
    const std::string nested = binaryPlistChain(150000);
    fs::create_directories(dir / "Apps/Deep.app/Contents");
    std::ofstream(dir / "Apps/Deep.app/Contents/Info.plist", std::ios::binary).write(nested.data(), std::streamsize(nested.size()));
    process("100", dir / "Apps/Deep.app/Contents/bin/deep");
    process("200", "/opt/google/chrome/chrome");
    EXPECT_EQ(read(), QSet<QString>{"com.google.Chrome"});
}

TEST_F(ProcFixture, LeavesOutOtherUsersProcesses)
{
    process("200", "/opt/google/chrome/chrome");
    // The same folder is read for two users. The second read shows that the empty first result
    // comes from the owner check and not from a folder the reader could not use.
    EXPECT_EQ(read(::getuid() + 1), QSet<QString>{});
    EXPECT_EQ(read(), QSet<QString>{"com.google.Chrome"});
}

TEST_F(ProcFixture, AnUnreadableProcFolderGivesNothing)
{
    // This folder is not created. The reader has to answer with an empty set and must not throw.
    EXPECT_TRUE(platform::ProcRunningApplications(dir / "no-proc").bundleIdentifiers().isEmpty());
}

TEST(RunningApplications, KnowsOnlyTheBrowsersExecutables)
{
    // Names match in full and by case: "firefox" is known and "Firefox" is not. No folders are
    // given here, so a bare "chrome" counts as Chrome.
    const struct {
        const char* name;
        const char* identifier;  // nullptr: not a browser
    } cases[] = {
        {"firefox", "org.mozilla.firefox"},   {"firefox-esr", "org.mozilla.firefox"},
        {"firefox-bin", "org.mozilla.firefox"}, {"chrome", "com.google.Chrome"},
        {"google-chrome-stable", "com.google.Chrome"}, {"msedge", "com.microsoft.edgemac"},
        {"microsoft-edge", "com.microsoft.edgemac"}, {"Firefox", nullptr},
        {"chromium", "org.chromium.Chromium"}, {"google-chrome-beta", "com.google.Chrome"},
        {"microsoft-edge-dev", "com.microsoft.edgemac"}, {"Chromium", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> found = platform::browserIdentifierForExecutable(c.name);
        // No browser means no value at all, which is different from an optional holding an empty
        // string.
        if (c.identifier)
            EXPECT_EQ(found, QString::fromLatin1(c.identifier)) << c.name;
        else
            EXPECT_EQ(found, std::nullopt) << c.name;
    }
}

TEST(RunningApplications, TheMachinesListCanBeRead)
{
    // Nothing about which programs run here can be assumed; the read must simply work.
    const QSet<QString> identifiers = platform::systemRunningApplications()->bundleIdentifiers();
    // An empty set passes too, because the loop then has nothing to check.
    for (const QString& identifier : identifiers)
        EXPECT_FALSE(identifier.isEmpty());
}

} // namespace
} // namespace runningapplicationstest

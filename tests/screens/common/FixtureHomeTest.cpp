// The fixture home and the tree snapshot that the screens' end-to-end tests stand on: the
// engine must read the fixture as a Linux desktop's home, and the snapshot must see a change.
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"

#include "common/BrowserDataCatalog.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Checks the fixture against the code that will read it: each path the fixture creates must be one
// the engine's own lookups return, or the end-to-end tests would pass over an empty home.
TEST(FixtureHome, TheEngineReadsItAsADesktopHome)
{
    FixtureHome fixture;
    // Only the download folder is renamed. The desktop folder, left unset, must fall back to its
    // default name.
    fixture.setUserFolders({{platform::UserFolder::download, "Téléchargements"}});
    EXPECT_EQ(fixture.downloads(), fixture.home() / "Téléchargements");
    EXPECT_EQ(fixture.desktop(), fixture.home() / "Desktop");
    EXPECT_TRUE(fs::is_directory(fixture.downloads()));
    EXPECT_EQ(fixture.locations().trashFiles(), fixture.trashFiles());

    const fs::path trashed = fixture.trashed("old.txt", 10);
    // A trashed file on a Linux desktop has a companion record named after it, so old.txt needs
    // old.txt.trashinfo.
    EXPECT_TRUE(fs::exists(fixture.trashInfo() / "old.txt.trashinfo"));
    EXPECT_EQ(trashed.parent_path(), fixture.trashFiles());

    const FixtureHome::BrowserProfile chrome = fixture.chromeProfile();
    const auto cookies = BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cookies, fixture.locations());
    EXPECT_NE(std::find(cookies.begin(), cookies.end(), chrome.cookies.front()), cookies.end());
    const auto caches = BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cache, fixture.locations());
    // The catalog lists the folder above the profile's cache, while cookies are listed by their
    // own path.
    EXPECT_NE(std::find(caches.begin(), caches.end(), chrome.cache.parent_path()), caches.end());
    const FixtureHome::BrowserProfile firefox = fixture.firefoxProfile();
    const auto sessions = BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::session, fixture.locations());
    EXPECT_NE(std::find(sessions.begin(), sessions.end(), firefox.session.front()), sessions.end());
}

TEST(TreeSnapshot, SeesEveryChangeAndForgetsWhatItIsTold)
{
    FixtureHome fixture;
    const fs::path app = fixture.cacheEntry("app", 100);
    const fs::path keep = fixture.file("Documents/keep.txt", 5);
    fixture.symlink("Documents/link", "keep.txt");
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());
    EXPECT_TRUE(before.contains(app / "blob"));
    EXPECT_EQ(TreeSnapshot::of(fixture.home()), before);

    fs::remove_all(app);
    // Rewrites the file with 6 bytes in place of 5, which the difference shows as "~".
    fixture.file(keep, 6);
    fixture.file("Documents/new.txt", 1);
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    EXPECT_EQ(TreeSnapshot::difference(before, after),
              "- .cache/app\n- .cache/app/blob\n~ Documents/keep.txt\n+ Documents/new.txt\n");
    // Leaving out a folder also leaves out its contents, so .cache/app/blob needs no mention.
    // Paths may be absolute or relative to the home.
    EXPECT_EQ(after.without({keep, "Documents/new.txt"}), before.without({app, keep}));
    // The new file is not excluded here, so the two sides must differ; this guards against
    // without() forgetting too much.
    EXPECT_NE(after.without({keep}), before.without({app, keep}));
}

#include "platform/FileSystemPaths.h"

#include "platform/HomeFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(PathComponents, ComparesWholeComponentsNeverTextPrefixes)
{
    struct Case {
        const char* inner;
        const char* outer;
        bool inside;
    };
    for (const Case& c : {Case{"/a/b/c", "/a/b", true}, Case{"/a/b", "/a/b", false}, Case{"/a/bc", "/a/b", false},
                          Case{"/a/b", "/a/b/c", false}, Case{"/a/B/c", "/a/b", false}, Case{"/x", "/", true},
                          Case{"/Library/Application Support/com.apple.foo", "/Library/Application Support/com.apple", false},
                          Case{"/Library/Application Support/com.apple/x", "/Library/Application Support/com.apple", true}})
        EXPECT_EQ(platform::liesInside(c.inner, c.outer), c.inside) << c.inner << " in " << c.outer;

    EXPECT_EQ(platform::componentCount("/"), 1u);
    EXPECT_EQ(platform::componentCount("/Users"), 2u);
    EXPECT_EQ(platform::componentCount("/Users/someone/x"), 4u);
    EXPECT_TRUE(platform::isSameOrInside("/a/b", "/a/b"));
    EXPECT_FALSE(platform::isUsableAbsolutePath("relative/path"));
    EXPECT_FALSE(platform::isUsableAbsolutePath(""));
    EXPECT_FALSE(platform::isUsableAbsolutePath(fs::path(std::string("/a\0b", 4))));
    EXPECT_TRUE(platform::isUsableAbsolutePath("/a/b"));
}

// Components are read in place; they must be the ones iterating the path gives (without the
// empty element of a trailing separator), whatever the spelling.
TEST(PathComponents, CountAndContainmentFollowThePathsOwnComponents)
{
    // Byte-for-byte comparison settles most pairs; among these, names that are a leading part of
    // another name and separators doubled at the point where two spellings part.
    const std::vector<std::string> spellings{"", "/", "//", "///", "///a", "//a", "/a", "a", "a/", "/a//b/", "/a/./b", "/a/../b",
                                             "//a//b//", "/a/b c/d", "./a", "/.hidden/x", "a/b/c/", "/ab", "/a/", "/a/b",
                                             "/a/b/c", "/a//b/c", "/a/bc", "/a/b//", "//a/b", "a//b", "/a/b/c/", "/a///"};
    const auto reference = [](const fs::path& path) {
        std::vector<std::string> parts;
        for (const fs::path& part : path)
            if (!part.native().empty())
                parts.push_back(part.native());
        return parts;
    };
    for (const std::string& inner : spellings) {
        const std::vector<std::string> in = reference(inner);
        EXPECT_EQ(platform::componentCount(inner), in.size()) << inner;
        for (const std::string& outer : spellings) {
            const std::vector<std::string> out = reference(outer);
            const bool inside = in.size() > out.size() && std::equal(out.begin(), out.end(), in.begin());
            EXPECT_EQ(platform::liesInside(inner, outer), inside) << inner << " in " << outer;
        }
    }
}

// A spelling reported as standard is exactly what standardizing makes of it, and every other
// absolute spelling is changed by standardizing (a relative "." or ".." may be left alone).
TEST(PathComponents, StandardSpellingsAreThoseStandardizingLeavesAlone)
{
    for (const char* spelling : {"/", "/a", "/a/b c/d", "a", "a/b", "/.hidden/x", "/a/..b/c.", "/a/...", "", ".", "..", "//",
                                 "/a/", "/a//b", "//a", "/a/./b", "/a/b/.", "/a/../b", "/a/b/..", "./a", "a/", "/.."}) {
        const fs::path path(spelling);
        const bool unchanged = platform::standardized(path).native() == path.native();
        if (platform::isStandardized(path)) {
            EXPECT_TRUE(unchanged) << spelling;
        } else if (path.is_absolute()) {
            EXPECT_FALSE(unchanged) << spelling;
        }
    }
}

TEST(PathResolution, ResolvesLinksThroughTheExistingPartAndKeepsTheRest)
{
    TempDir dir;
    dir.makeDir("real/sub");
    fs::create_directory_symlink(dir / "real", dir / "link");
    fs::create_directory_symlink(dir / "real/sub", dir / "deep-link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_symlink(dir / "loop", dir / "loop");
    dir.writeText("file", "f");

    struct Case {
        fs::path input;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases{
        {dir / "link/sub", dir / "real/sub"},
        {dir / "link/sub/not-yet/deeper", dir / "real/sub/not-yet/deeper"},
        {dir / "link/../real/./sub", dir / "real/sub"},
        {dir / "deep-link/../x", dir / "real/x"},  // ".." climbs out of the link's target
        {platform::standardized(dir / "deep-link/../x"), dir / "x"},
        {dir / "dangling", dir / "dangling"},          // the link itself: its target is missing
        {dir / "file/below", dir / "file/below"},
        {dir / "loop/x", std::nullopt},
        {"relative", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolvedPath(c.input), c.expected) << c.input;
}

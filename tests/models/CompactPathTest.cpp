#include "models/CompactPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// The bytes come back exactly, whatever they are; against a std::filesystem::path the
// comparison is that of paths (component by component), between compact paths that of bytes.
TEST(CompactPath, KeepsTheBytesAndComparesWithPathsAsPathsDo)
{
    struct Case {
        std::string spelling;
        fs::path other;
        bool equalAsPaths;
    };
    const Case cases[] = {
        {"/home/u/Pictures/copy \xff\xfe.jpg", fs::path("/home/u/Pictures") / "copy \xff\xfe.jpg", true},
        {"/home/u/caf\xe9/\n tab\t.bin", fs::path("/home/u/caf\xe9") / "\n tab\t.bin", true},
        {"/a//b", "/a/b", true},
        {"/a/b", "/a/bc", false},
        {"/a/b/", "/a/b", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const CompactPath compact(fs::path{c.spelling});
        EXPECT_EQ(compact.native(), c.spelling);
        EXPECT_EQ(fs::path(compact).native(), c.spelling);
        EXPECT_EQ(compact == c.other, c.equalAsPaths) << c.spelling;
        EXPECT_EQ(c.other == compact, c.equalAsPaths) << c.spelling;
        EXPECT_EQ(compact == CompactPath(c.other), compact.native() == c.other.native()) << c.spelling;
    }
}

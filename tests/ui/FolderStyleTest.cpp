/*
 * Checks which symbol and gradient a file or folder is given from its path and a directory flag. A
 * table of paths runs through one parameterised test, which compares both halves of the style with
 * the expected pair. Two further tests cover folders whose names differ from the built-in English
 * ones: one hands in its own list of names, the other builds that list from a home's locations.
 */
#include "platform/DesktopLocations.h"
#include "ui/FolderStyle.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace folderstyletest {
namespace {

struct StyleCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    const char* path;
    // Handed to the lookup along with the path, so no row needs its file or folder to be created
    // on disk.
    bool isDirectory;
    const char16_t* symbol;
    GradientPair colors;
};

class FolderStyleTable : public ::testing::TestWithParam<StyleCase> {};

TEST_P(FolderStyleTable, PicksByNameThenExtension)
{
    const StyleCase& c = GetParam();
    const FolderStyle style = folderStyle(std::filesystem::path(c.path), c.isDirectory);
    EXPECT_EQ(style.symbol, QString::fromUtf16(c.symbol));
    EXPECT_EQ(style.colors, c.colors);
}

const GradientPair kFolder = Theme::gradientColors(u"7B6CF6", u"A06BF0");
const GradientPair kDocument = Theme::gradientColors(u"9A97AE", u"66637A");
const GradientPair kMusic = Theme::gradientColors(u"E26BB4", u"A23D7C");

// Folder names match by exact case, so "downloads" falls back to the plain folder, while the
// extension in "Holiday.JPG" matches despite its capitals. Only the last extension counts:
// "backup.tar.gz" is looked up as gz. A leading dot starts no extension, so ".zip" is a plain
// document, yet a directory called "old.zip" still gets the archive style.
INSTANTIATE_TEST_SUITE_P(Theme, FolderStyleTable, ::testing::Values(
    StyleCase{"Downloads",          "/home/u/Downloads",           true,  u"arrow.down.circle.fill", Theme::gradientBlue()},
    StyleCase{"LowerCaseNoMatch",   "/home/u/downloads",           true,  u"folder.fill", kFolder},
    StyleCase{"MusicAnywhere",      "/mnt/disk/old/Music",         true,  u"music.note", kMusic},
    StyleCase{"LinuxVideos",        "/home/u/Videos",              true,  u"film.fill", Theme::gradientRed()},
    StyleCase{"LinuxTrash",         "/home/u/.local/share/Trash",  true,  u"trash.fill", Theme::gradientRed()},
    StyleCase{"LinuxCache",         "/home/u/.cache",              true,  u"archivebox.fill", Theme::gradientOrange()},
    StyleCase{"PhotosLibraryName",  "/x/Photos Library.photoslibrary", false, u"photo.on.rectangle.angled", Theme::gradientGreen()},
    StyleCase{"UpperCaseExtension", "/x/Holiday.JPG",              false, u"photo.fill", Theme::gradientGreen()},
    StyleCase{"FolderNamedZip",     "/x/old.zip",                  true,  u"archivebox.fill", Theme::gradientOrange()},
    StyleCase{"LastDotOnly",        "/x/backup.tar.gz",            false, u"archivebox.fill", Theme::gradientOrange()},
    StyleCase{"Bundle",             "/x/Tool.app",                 true,  u"app.fill", Theme::gradientBlue()},
    StyleCase{"Pdf",                "/x/paper.pdf",                false, u"doc.richtext.fill", Theme::gradientRed()},
    StyleCase{"UnknownExtension",   "/x/notes.txt",                false, u"doc.fill", kDocument},
    StyleCase{"DotFileNoExtension", "/x/.zip",                     false, u"doc.fill", kDocument},
    StyleCase{"PlainFolder",        "/x/projects",                 true,  u"folder.fill", kFolder}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderStyle, UserFoldersMatchUnderTheirRealNames)
{
    const UserFolderNames names = {{"Téléchargements", platform::UserFolder::download},
                                   {"Vidéos", platform::UserFolder::videos}};
    EXPECT_EQ(folderStyle(std::filesystem::path("/home/u/Téléchargements"), true, names).symbol,
              QStringLiteral("arrow.down.circle.fill"));
    EXPECT_EQ(folderStyle(std::filesystem::path("/home/u/Vidéos"), true, names).colors, Theme::gradientRed());
    // Without the list the same path is an ordinary folder, which shows that the match above came
    // from the names passed in.
    EXPECT_EQ(folderStyle(std::filesystem::path("/home/u/Téléchargements"), true).symbol, QStringLiteral("folder.fill"));
}

TEST(FolderStyle, NamesComeFromTheLocationsTable)
{
    // No user-dirs.dirs in this fixture home: the defaults.
    const platform::DesktopLocations locations("/nonexistent-home", platform::DesktopLocations::emptyEnvironment());
    const UserFolderNames names = userFolderNames(locations);
    // Stops the test on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front().first, "Downloads");
    EXPECT_EQ(names.front().second, platform::UserFolder::download);
}

} // namespace
} // namespace folderstyletest

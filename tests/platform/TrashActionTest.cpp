/*
 * Moves real files in temporary folders to a Trash and checks how the records beside them are
 * written, read and dropped. A Trash holds two folders, files with the items and info with a
 * .trashinfo description under the same name, so most tests look at both after moveToTrash. An
 * empty optional means success, and a RemovalError carries an errno value. The later tests go the
 * other way: TrashEntryForgetter drops the description and cached size of an entry that was taken
 * out, parseTrashInfo and readTrashInfo recover its origin, and forgetOrphanTrashInfos clears
 * descriptions left without an entry.
 */
#include "platform/TrashAction.h"

#include "platform/HomeFolder.h"
#include "platform/TrashFolder.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace trashactiontest {
namespace {

// lstat looks at the link itself, so a dangling link counts as present where a check that follows
// links would say no.
bool present(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty string, so a match with non-empty text also proves
// that the file is there.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A home Trash inside the test's own folder, not yet created.
class TrashMove : public ::testing::Test {
protected:
    fs::path trash() const { return dir / "data/Trash"; }
    fs::path files() const { return trash() / "files"; }
    fs::path info(const std::string& name) const { return trash() / "info" / (name + ".trashinfo"); }
    // Returns the first Path= value as written, still percent-encoded; substr(5) skips the five
    // characters of the key. A missing description or a missing line gives an empty string.
    std::string pathLine(const std::string& name) const
    {
        std::istringstream lines(contents(info(name)));
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("Path=", 0) == 0)
                return line.substr(5);
        return {};
    }

    TempDir dir;
};

TEST_F(TrashMove, MovesTheItemAndRecordsWhereItCameFrom)
{
    const fs::path item = dir.writeText("docs/report.pdf", "contents");

    ASSERT_EQ(platform::moveToTrash(item, trash()), std::nullopt);

    EXPECT_FALSE(present(item));
    EXPECT_EQ(contents(files() / "report.pdf"), "contents");
    const std::string description = contents(info("report.pdf"));
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // group header to open the text.
    EXPECT_EQ(description.rfind("[Trash Info]\n", 0), 0u) << description;
    EXPECT_EQ(pathLine("report.pdf"), item.native());
    EXPECT_NE(description.find("\nDeletionDate="), std::string::npos);
    // The Trash is private to its user.
    struct stat st;
    ASSERT_EQ(::stat(trash().c_str(), &st), 0);
    // The mask leaves the permission bits, since st_mode holds the file type as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TrashMove, GivesASecondItemOfTheSameNameAFreeName)
{
    dir.writeText("a/report.pdf", "first");
    dir.writeText("b/report.pdf", "second");
    dir.writeText("c/report.pdf", "third");

    ASSERT_EQ(platform::moveToTrash(dir / "a/report.pdf", trash()), std::nullopt);
    ASSERT_EQ(platform::moveToTrash(dir / "b/report.pdf", trash()), std::nullopt);
    ASSERT_EQ(platform::moveToTrash(dir / "c/report.pdf", trash()), std::nullopt);

    // The number goes before the extension and starts at 2, so the three items become report.pdf,
    // report.2.pdf and report.3.pdf.
    EXPECT_EQ(contents(files() / "report.pdf"), "first");
    EXPECT_EQ(contents(files() / "report.2.pdf"), "second");
    EXPECT_EQ(contents(files() / "report.3.pdf"), "third");
    // The description takes the new name but records the old path, the one place where the
    // original name survives.
    EXPECT_EQ(pathLine("report.2.pdf"), (dir / "b/report.pdf").native());
}

TEST_F(TrashMove, NeverTakesTheNameOfAnUndescribedEntry)
{
    // An entry without a description still occupies its name. Choosing a name by looking at info
    // alone would find notes.txt free and put the new item over the old one.
    dir.writeText("data/Trash/files/notes.txt", "already there, no description");
    dir.makeDir("data/Trash/info");
    dir.writeText("docs/notes.txt", "new");

    ASSERT_EQ(platform::moveToTrash(dir / "docs/notes.txt", trash()), std::nullopt);

    EXPECT_EQ(contents(files() / "notes.txt"), "already there, no description");
    EXPECT_EQ(contents(files() / "notes.2.txt"), "new");
    // Trying the name notes.txt first must leave no description behind, as it would give the old
    // entry the origin of the new item.
    EXPECT_FALSE(present(info("notes.txt")));
}

TEST_F(TrashMove, MovesLinksAsLinks)
{
    dir.writeText("outside/target.txt", "target");
    fs::create_symlink(dir / "outside/target.txt", dir / "docs-link");
    // This link has no target, so code that follows links would report it missing; following the
    // other one would move the file outside instead of the link.
    fs::create_symlink(dir / "gone/long/ago", dir / "dangling");

    ASSERT_EQ(platform::moveToTrash(dir / "docs-link", trash()), std::nullopt);
    ASSERT_EQ(platform::moveToTrash(dir / "dangling", trash()), std::nullopt);

    EXPECT_TRUE(fs::is_symlink(files() / "docs-link"));
    EXPECT_EQ(fs::read_symlink(files() / "dangling"), dir / "gone/long/ago");
    EXPECT_EQ(contents(dir / "outside/target.txt"), "target");
}

TEST_F(TrashMove, KeepsNamesAsBytes)
{
    // These bytes are not valid UTF-8, and a detour through a Unicode string could change them.
    // The file name keeps them raw, while the description escapes them one by one: \xe9 becomes
    // %E9, the space %20 and \xff %FF.
    const fs::path item = dir.writeText("docs/caf\xe9 \xff.txt", "latin-1 name");

    ASSERT_EQ(platform::moveToTrash(item, trash()), std::nullopt);

    EXPECT_EQ(contents(files() / "caf\xe9 \xff.txt"), "latin-1 name");
    EXPECT_EQ(pathLine("caf\xe9 \xff.txt"), platform::percentEncodedPath(item.native()));
    EXPECT_NE(pathLine("caf\xe9 \xff.txt").find("caf%E9%20%FF.txt"), std::string::npos);
}

TEST_F(TrashMove, ShortensANameTooLongForItsDescription)
{
    // The name itself fits the usual limit of 255 bytes, but the description adds the ten bytes of
    // .trashinfo: 250 + 10 = 260. At most 245 bytes can stay.
    std::string name(240, 'x');
    name.append("\xc3\xa9\xc3\xa9\xc3\xa9.txt");  // 250 bytes, a two-byte letter across the cut
    ASSERT_EQ(name.size(), 250u);
    const fs::path item = dir.writeText(fs::path("docs") / name, "long");

    ASSERT_EQ(platform::moveToTrash(item, trash()), std::nullopt);

    EXPECT_FALSE(present(item));
    int moved = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(files())) {
        const std::string trashed = entry.path().filename().native();
        EXPECT_LE(trashed.size() + 10, 255u);
        EXPECT_EQ(contents(entry.path()), "long");
        // Only the name in the Trash is shortened; the description still gives the full original
        // path.
        EXPECT_EQ(pathLine(trashed), platform::percentEncodedPath(item.native()));
        ++moved;
    }
    // Without the count, an empty folder would pass the loop with nothing checked.
    EXPECT_EQ(moved, 1);
}

TEST_F(TrashMove, MakesAMissingDataFolderInsteadOfFallingBackElsewhere)
{
    const fs::path item = dir.writeText("docs/a.txt", "a");
    // Nothing below the temporary folder exists on this path, so the whole chain of folders has to
    // be made.
    const fs::path deepTrash = dir / "no/such/data/home/Trash";

    ASSERT_EQ(platform::moveToTrash(item, deepTrash), std::nullopt);

    EXPECT_EQ(contents(deepTrash / "files/a.txt"), "a");
    EXPECT_TRUE(present(deepTrash / "info/a.txt.trashinfo"));
    // If the Trash path were lost, "files/a.txt" would be resolved against the working directory,
    // and the item would end up here.
    EXPECT_FALSE(present(fs::current_path() / "files/a.txt"));
}

TEST_F(TrashMove, FailsWithoutMovingWhenTheDescriptionCannotBeWritten)
{
    const fs::path item = dir.writeText("docs/a.txt", "a");
    dir.makeDir("data/Trash/files");
    // With a plain file named info, creating anything beneath it gives ENOTDIR. The files folder
    // is usable, so the item could be moved by itself; it has to stay in place because it would
    // lie in the Trash with no record of its origin.
    dir.writeText("data/Trash/info", "a file where the folder belongs");

    const std::optional<platform::RemovalError> error = platform::moveToTrash(item, trash());

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOTDIR);
    EXPECT_EQ(contents(item), "a");
    EXPECT_FALSE(present(files() / "a.txt"));
}

TEST_F(TrashMove, ReportsAMissingItem)
{
    const std::optional<platform::RemovalError> error = platform::moveToTrash(dir / "docs/none.txt", trash());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOENT);
    // A relative path and the root folder are refused as arguments with EINVAL, while a
    // well-formed path to nothing gives ENOENT.
    EXPECT_EQ(platform::moveToTrash("relative.txt", trash())->code, EINVAL);
    EXPECT_EQ(platform::moveToTrash("/", trash())->code, EINVAL);
}

// A bind mount keeps the device number, yet nothing can be renamed across it: an item on one goes
// to that mount's own Trash, and a mount point itself stays where it is.
TEST_F(TrashMove, BindMountsAreToldApartFromTheHomeTrashsMount)
{
    dir.writeText("documents/letter.txt", "keep me");
    dir.writeText("documents/old.txt", "old");
    dir.makeDir("mounted");
    dir.makeDir("data");
    runWithPrivateMounts([&] {
        bindMount(dir / "documents", dir / "mounted");

        const std::optional<platform::RemovalError> itself = platform::moveToTrash(dir / "mounted", trash());
        ASSERT_TRUE(itself);
        EXPECT_EQ(itself->code, EBUSY);
        EXPECT_TRUE(present(dir / "mounted/letter.txt"));

        ASSERT_EQ(platform::moveToTrash(dir / "mounted/old.txt", trash()), std::nullopt);
        // The folder at the top of the mount carries the numeric user id, for example .Trash-1000
        // for user 1000.
        const fs::path ownTrash = dir / "mounted" / (".Trash-" + std::to_string(::getuid()));
        EXPECT_EQ(contents(ownTrash / "files/old.txt"), "old");
        EXPECT_TRUE(present(ownTrash / "info/old.txt.trashinfo"));
        EXPECT_FALSE(present(files() / "old.txt"));
    });
}

// The test executable's home is a temporary folder; the one-argument form uses its Trash.
TEST(TrashAction, UsesTheCurrentUsersHomeTrash)
{
    EXPECT_EQ(platform::homeTrashDirectory(), platform::trashFilesDirectory(platform::homeDirectory()).parent_path());
    TempDir dir;
    // This Trash is not the test's own folder. A name already taken there would send the item to a
    // numbered name, and the checks below would look at the wrong file.
    const fs::path item = dir.writeText("unique-name-for-home-trash.txt", "h");

    ASSERT_EQ(platform::moveToTrash(item), std::nullopt);

    const fs::path trashed = platform::homeTrashDirectory() / "files" / item.filename();
    EXPECT_EQ(contents(trashed), "h");
    // Both halves are removed by hand, since the TempDir does not cover them and a leftover would
    // take the name from a later run in the same home.
    fs::remove(trashed);
    fs::remove(platform::trashInfoFile(platform::homeDirectory(), item.filename()));
}

TEST(TrashAction, ForgetsTheDescriptionOfAnEntryTakenOutOfTheTrash)
{
    TempDir home;
    const fs::path files = platform::trashFilesDirectory(home.path());
    fs::create_directories(files);
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    std::ofstream(platform::trashInfoFile(home.path(), "old.txt")) << "[Trash Info]\n";
    std::ofstream(platform::trashInfoFile(home.path(), "other.txt")) << "[Trash Info]\n";

    // Both refused paths end in other.txt, for which a description exists. Matching by file name
    // alone would delete the record of a different item.
    platform::TrashEntryForgetter forgetter(home.path());
    EXPECT_EQ(forgetter.forget(home / "Downloads/other.txt"), 0);   // not a Trash entry
    EXPECT_EQ(forgetter.forget(files / "sub/other.txt"), 0);        // not a direct entry
    EXPECT_FALSE(forgetter.tookFromTrash());
    EXPECT_TRUE(present(platform::trashInfoFile(home.path(), "other.txt")));

    // No file old.txt was ever created in files, so forgetting goes by the path and also works
    // once the item is gone.
    EXPECT_GT(forgetter.forget(files / "old.txt"), 0);
    EXPECT_TRUE(forgetter.tookFromTrash());
    EXPECT_FALSE(present(platform::trashInfoFile(home.path(), "old.txt")));
}

// The size cache names folders percent-encoded, each encoder in its own way, and a line may end
// in CR LF or blanks; the removed folders' lines go however they were written, once the batch
// ends, and every other line stays as it was.
TEST(TrashAction, ForgetsTheCachedSizeOfAFolderTakenOutOfTheTrash)
{
    TempDir home;
    const fs::path files = platform::trashFilesDirectory(home.path());
    fs::create_directories(files);
    const fs::path cache = files.parent_path() / "directorysizes";
    // Opens the file anew on each call and reads it raw, so that blanks, CR and a missing last
    // newline are all compared.
    const auto cached = [&] {
        std::ifstream in(cache);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The first two lines name the same folder, once with lower-case escapes and a bare space,
    // once with upper-case escapes, %20 and CR LF. The name "caf" is only the beginning of that
    // one and must stay, as must the line that does not parse.
    const std::string written = "100 1 caf%c3%a9 photos\n200 2 caf%C3%A9%20photos\r\nnot a line\n300 3 caf\n"
                                "500 5 scans \t\n400 4 other";
    std::ofstream(cache) << written;
    ::chmod(cache.c_str(), 0640);

    {
        // The block sets the end of the batch: the forgetter's destructor rewrites the cache, so
        // the check inside still sees the old text and the one after it the new.
        platform::TrashEntryForgetter forgetter(home.path());
        forgetter.forget(files / "caf\xc3\xa9 photos");
        forgetter.forget(files / "scans");
        EXPECT_EQ(cached(), written) << "rewritten once, when the batch ends";
    }
    // The line for "other" had no newline at the end of the file and gains one in the rewrite.
    EXPECT_EQ(cached(), "not a line\n300 3 caf\n400 4 other\n");
    struct stat st;
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Nothing to drop: the cache is left alone.
    const auto before = fs::last_write_time(cache);
    platform::TrashEntryForgetter forgetter(home.path());
    forgetter.forget(files / "unlisted");
    // finish() ends the batch at a chosen moment, before the destructor. The equal modification
    // time shows that the file was not even rewritten with the same text.
    forgetter.finish();
    EXPECT_EQ(cached(), "not a line\n300 3 caf\n400 4 other\n");
    EXPECT_EQ(fs::last_write_time(cache), before);
}

TEST(TrashAction, PercentEncodesEverythingButPlainPathCharacters)
{
    // The first case lists characters that pass unchanged. The others are escaped byte by byte, so
    // a two-byte letter gives two escapes, %C3%A9. The percent sign itself becomes %25, or "c%d"
    // could be taken for the start of an escape when read back.
    const struct {
        std::string raw;
        std::string encoded;
    } cases[] = {
        {"/home/a/file-name_1.2~", "/home/a/file-name_1.2~"},
        {"/a b/c%d", "/a%20b/c%25d"},
        {"/caf\xc3\xa9", "/caf%C3%A9"},
        {"/\xff\n#?", "/%FF%0A%23%3F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::percentEncodedPath(c.raw), c.encoded) << c.raw;
}

// An empty path or date means that the description yields none. The name also becomes the test's
// name, so it must be unique and made of letters, digits or underscores.
struct TrashInfoCase {
    const char* name;
    const char* text;
    std::optional<std::string> path;
    std::optional<QDateTime> date;
};

class TrashInfoParsing : public ::testing::TestWithParam<TrashInfoCase> {};

TEST_P(TrashInfoParsing, ReadsWhereAndWhenAsTheDescriptionSaysThem)
{
    const TrashInfoCase& c = GetParam();
    // The second argument is the top directory that a relative Path= starts from; an absolute one
    // ignores it.
    const platform::TrashInfo info = platform::parseTrashInfo(c.text, "/media/usb");
    EXPECT_EQ(info.originalPath, c.path ? std::optional<fs::path>(*c.path) : std::nullopt);
    EXPECT_EQ(info.deletionDate, c.date);
}

// Built without a time zone and so in local time, like the DeletionDate text, which names no zone
// either.
const QDateTime kMay6 = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));

// Path and date are read independently, so a bad date leaves the path usable and a missing path
// leaves the date. Blanks and CR at the end of a line are dropped, "/a  \r" giving "/a", but a
// newline written as %0A belongs to the name and is kept.
INSTANTIATE_TEST_SUITE_P(
    TrashAction, TrashInfoParsing,
    ::testing::Values(
        TrashInfoCase{"AbsoluteEscaped", "[Trash Info]\nPath=/home/ann/My%20Files/caf%C3%A9\nDeletionDate=2024-05-06T07:08:09\n",
                      "/home/ann/My Files/caf\xc3\xa9", kMay6},
        TrashInfoCase{"RelativeToTheTopDirectory", "[Trash Info]\nPath=photos/a%2Bb.jpg\nDeletionDate=2024-05-06T07:08:09\n",
                      "/media/usb/photos/a+b.jpg", kMay6},
        TrashInfoCase{"RawBytesKept", "[Trash Info]\nPath=/x/%FF%0A\n", std::string("/x/\xff\n"), std::nullopt},
        TrashInfoCase{"BadDateAndTrailingSpaces", "[Trash Info]\r\nPath=/a  \r\nDeletionDate=yesterday\r\n", "/a",
                      std::nullopt},
        TrashInfoCase{"KeysOfAnotherGroupIgnored", "[Other]\nPath=/wrong\n[Trash Info]\nDeletionDate=2024-05-06T07:08:09\n",
                      std::nullopt, kMay6},
        TrashInfoCase{"NotADescription", "garbage\n", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrashAction, ForgetsOnlyStaleDescriptionsWithoutAnEntry)
{
    TempDir home;
    const fs::path files = platform::trashFilesDirectory(home.path());
    fs::create_directories(files);
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    std::ofstream(files / "kept.txt") << "x";
    // A stale description is dated one hour back, well before the limit of 60 seconds ago used
    // below; a fresh one keeps the current time.
    const auto describe = [&](const char* name, bool stale) {
        const fs::path info = platform::trashInfoFile(home.path(), name);
        std::ofstream(info) << "[Trash Info]\nPath=/a\n";
        if (stale)
            fs::last_write_time(info, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return info;
    };
    const fs::path described = describe("kept.txt", true);
    const fs::path orphan = describe("gone.txt", true);
    // A recent description without an entry may belong to a move still under way, so its age has
    // to protect it.
    const fs::path fresh = describe("moving.txt", false);
    std::ofstream(platform::trashInfoDirectory(home.path()) / "notes.txt") << "not a description";
    // Dated back like the orphan, so it can survive only because its name lacks the .trashinfo
    // ending.
    fs::last_write_time(platform::trashInfoDirectory(home.path()) / "notes.txt",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));

    EXPECT_GT(platform::forgetOrphanTrashInfos(home.path(), QDateTime::currentDateTime().addSecs(-60)), 0);
    EXPECT_TRUE(present(described));
    EXPECT_FALSE(present(orphan));
    EXPECT_TRUE(present(fresh));
    EXPECT_TRUE(present(platform::trashInfoDirectory(home.path()) / "notes.txt"));
    EXPECT_TRUE(present(files / "kept.txt"));
}

TEST(TrashAction, ReadsTheDescriptionOfAHomeTrashEntryOnly)
{
    TempDir home;
    const fs::path files = platform::trashFilesDirectory(home.path());
    fs::create_directories(files);
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    // Only the description is written. No entry named pip exists in files, so reading must go by
    // the entry's path.
    std::ofstream(platform::trashInfoFile(home.path(), "pip")) << "[Trash Info]\nPath=cache/pip\n";
    const std::optional<platform::TrashInfo> info = platform::readTrashInfo(files / "pip", home.path());
    ASSERT_TRUE(info);
    // A relative path starts where the home Trash lies: the data home.
    EXPECT_EQ(info->originalPath, files.parent_path().parent_path() / "cache/pip");
    // The name is the same but the folder is not the Trash, so looking up by file name alone would
    // return a stranger's origin.
    EXPECT_FALSE(platform::readTrashInfo(home / "Downloads/pip", home.path()));
    EXPECT_FALSE(platform::readTrashInfo(files / "pip.2", home.path()));
}

} // namespace
} // namespace trashactiontest

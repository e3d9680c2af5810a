/*
 * Checks a settings store kept as a property list, mostly by writing through one PlistUserDefaults
 * and reading through another on the same path, so that an expected value has to come from the
 * disk and not from the writer's memory. The other cases put something unusable where the file
 * belongs: broken or deeply nested contents, a FIFO, a folder. There the store must load as empty,
 * leave what it found alone until a write succeeds, and report a failed write through
 * lastWriteError(). The last test covers how the standard location follows the environment, which
 * it changes and puts back.
 */
#include "platform/HomeFolder.h"
#include "platform/PlistUserDefaults.h"

#include "support/BinaryPlistFixture.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <cstdlib>
#include <optional>

using platform::PlistUserDefaults;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace plistuserdefaultstest {
namespace {

// A file that can't be opened gives an empty array, the same as an empty file. A check that some
// text is absent therefore also passes when the file is missing, and needs a second check that
// something was written.
QByteArray contentsOf(const std::filesystem::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Directory order is unspecified, so the names are sorted before they are compared. Hidden entries
// are listed too, which is how a leftover temporary file would show. A folder that doesn't exist
// makes the iterator throw.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PlistUserDefaultsTest : public ::testing::Test {
protected:
    // Nothing in the fixture creates config/fernsby, so the first write to this path has to make
    // the folders as well.
    std::filesystem::path file() const { return m_dir / "config/fernsby/settings.plist"; }
    TempDir m_dir;
};

} // namespace

TEST_F(PlistUserDefaultsTest, ValuesKeepTheirTypeThroughTheFile)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    const QVariantMap nested{{QStringLiteral("inner"), 3}, {QStringLiteral("flag"), false}};
    struct Entry {
        const char* key;
        QVariant written;
        // Checked apart from the value because QVariant compares numbers across types: a 12.0 read
        // back as the integer 12 would still compare equal. Integers of either width come back as
        // LongLong.
        QMetaType::Type readType;
        QVariant expected;
    };
    const Entry entries[] = {
        {"boolTrue", true, QMetaType::Bool, true},
        {"boolFalse", false, QMetaType::Bool, false},
        {"int", 100, QMetaType::LongLong, qint64(100)},
        {"negative", qint64(-42), QMetaType::LongLong, qint64(-42)},
        {"large", qint64(1) << 62, QMetaType::LongLong, qint64(1) << 62},
        {"wholeDouble", 12.0, QMetaType::Double, 12.0},   // not turned into an integer
        {"fraction", 0.1, QMetaType::Double, 0.1},
        {"third", 1.0 / 3, QMetaType::Double, 1.0 / 3},
        {"text", QStringLiteral("a<b> & \"c\" — é 日本"), QMetaType::QString, QStringLiteral("a<b> & \"c\" — é 日本")},
        {"emptyText", QString(), QMetaType::QString, QString()},
        {"boolText", QStringLiteral("true"), QMetaType::QString, QStringLiteral("true")},
        {"strings", QStringList{QStringLiteral("cpu"), QStringLiteral("memory")}, QMetaType::QStringList,
         QStringList{QStringLiteral("cpu"), QStringLiteral("memory")}},
        {"mixed", QVariantList{QStringLiteral("a"), 1, true}, QMetaType::QVariantList,
         QVariantList{QStringLiteral("a"), qint64(1), true}},
        {"dict", nested, QMetaType::QVariantMap,
         QVariantMap{{QStringLiteral("inner"), qint64(3)}, {QStringLiteral("flag"), false}}},
        {"data", QByteArray("\x00\x01\xff", 3), QMetaType::QByteArray, QByteArray("\x00\x01\xff", 3)},
        {"date", when, QMetaType::QDateTime, when},
    };
    {
        // The writer is gone before the reader below opens the file, so the two share nothing but
        // the disk.
        PlistUserDefaults writer(file());
        for (const Entry& e : entries)
            writer.setValue(QString::fromLatin1(e.key), e.written);
        EXPECT_EQ(writer.lastWriteError(), 0);
    }
    const PlistUserDefaults reader(file());
    for (const Entry& e : entries) {
        const QVariant read = reader.value(QString::fromLatin1(e.key));
        EXPECT_EQ(read.typeId(), e.readType) << e.key;
        EXPECT_EQ(read, e.expected) << e.key;
    }
    EXPECT_TRUE(contentsOf(file()).startsWith("<?xml"));
}

TEST_F(PlistUserDefaultsTest, RegisteredDefaultsNeverReachTheFile)
{
    {
        PlistUserDefaults defaults(file());
        defaults.registerDefaults({{QStringLiteral("registered"), 7}});
        defaults.setValue(QStringLiteral("stored"), 1);
        // A registered default answers value() but not hasStoredValue(), which is how a caller
        // tells a fallback from a saved setting.
        EXPECT_EQ(defaults.value(QStringLiteral("registered")), 7);
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("registered")));
    }
    EXPECT_FALSE(contentsOf(file()).contains("registered"));
    const PlistUserDefaults reread(file());
    EXPECT_FALSE(reread.value(QStringLiteral("registered")).isValid());
    // Also proves that the file was written at all, without which the search for "registered"
    // above would find nothing for the wrong reason.
    EXPECT_EQ(reread.value(QStringLiteral("stored")), qint64(1));
}

TEST_F(PlistUserDefaultsTest, RemovalIsWrittenThrough)
{
    {
        PlistUserDefaults defaults(file());
        defaults.setValue(QStringLiteral("a"), 1);
        defaults.setValue(QStringLiteral("b"), 2);
        defaults.removeValue(QStringLiteral("a"));
    }
    const PlistUserDefaults reread(file());
    EXPECT_FALSE(reread.hasStoredValue(QStringLiteral("a")));
    // The neighbouring key has to survive, so a removal that emptied the whole file would fail
    // here.
    EXPECT_TRUE(reread.hasStoredValue(QStringLiteral("b")));
}

TEST_F(PlistUserDefaultsTest, UnreadableFilesLoadEmptyAndStayUntilTheNextWrite)
{
    // The truncated case breaks off after key "a" and the start of its number, so a parser that
    // kept what it had read so far would be caught by the check for "a".
    const struct {
        const char* name;
        const char* contents;
    } cases[] = {
        {"garbage", "this is not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1"},
        {"notADictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = m_dir.writeText(std::string(c.name) + "/settings.plist", c.contents);
        {
            const PlistUserDefaults defaults(path);
            EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("a"))) << c.name;
        }
        // Loading alone must not rewrite the file: a user can still rescue broken contents up to
        // the next write.
        EXPECT_EQ(contentsOf(path), QByteArray(c.contents)) << c.name;

        PlistUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("a"), true);
        // A third instance reads the file while the second is still alive, so setValue() has to
        // have reached the disk by the time it returns, not at destruction.
        EXPECT_EQ(PlistUserDefaults(path).value(QStringLiteral("a")), true) << c.name;
    }
}

TEST_F(PlistUserDefaultsTest, HostileNestingLoadsEmptyAndTheFileIsKept)
{
    // About a megabyte of nested arrays under a key, in either format, and a binary cycle.
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"
                            + xmlPlistChain(150000).substr(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">").size())
                            + "</dict></plist>";
    const struct {
        const char* name;
        // A std::string and not a char pointer, because binary property lists contain zero bytes
        // that would end a C string early.
        std::string contents;
    } cases[] = {
        {"xml", xml},
        {"binary", binaryPlistChain(150000)},
        {"binaryCycle", binaryPlist({{1}, {0}})},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = m_dir.writeText(std::string(c.name) + "/settings.plist", c.contents);
        const PlistUserDefaults defaults(path);
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("a"))) << c.name;
        EXPECT_EQ(contentsOf(path), QByteArray::fromStdString(c.contents)) << c.name;
    }
}

TEST_F(PlistUserDefaultsTest, AFifoInPlaceOfTheFileLoadsEmptyWithoutWaiting)
{
    // Opening a FIFO for reading normally blocks until a writer comes. The fixture offers a valid
    // list with "a" set, so a loader that waited and read it would fail the first check below, and
    // one that merely waited the second.
    const FifoInPlaceOfFile fifo(file(), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                         "<key>a</key><true/></dict></plist>");
    const PlistUserDefaults defaults(file());
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("a")));
    EXPECT_FALSE(fifo.releasedAWaitingReader());
}

TEST_F(PlistUserDefaultsTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryBehind)
{
    {
        PlistUserDefaults defaults(file());
        defaults.setValue(QStringLiteral("kept"), QStringLiteral("old"));
    }
    const QByteArray before = contentsOf(file());
    // A folder in the way of the rename: the new contents cannot replace it.
    const std::filesystem::path blocked = m_dir.makeDir("blocked/settings.plist");
    // The entry inside keeps the folder from being removed as an empty one to make room for the
    // file.
    m_dir.writeText("blocked/settings.plist/inside", "x");
    PlistUserDefaults defaults(blocked);
    defaults.setValue(QStringLiteral("k"), 1);
    EXPECT_NE(defaults.lastWriteError(), 0);
    EXPECT_EQ(defaults.value(QStringLiteral("k")), 1);   // still held in memory
    // Only the blocked target may remain in the parent folder; a temporary left after the failed
    // rename would be a second name.
    EXPECT_EQ(namesIn(m_dir / "blocked"), std::vector<std::string>{"settings.plist"});
    EXPECT_EQ(namesIn(blocked), std::vector<std::string>{"inside"});

    // A file where the folder should be.
    m_dir.writeText("notAFolder", "x");
    PlistUserDefaults nowhere(m_dir / "notAFolder/settings.plist");
    nowhere.setValue(QStringLiteral("k"), 1);
    EXPECT_NE(nowhere.lastWriteError(), 0);

    // The working file was never touched by the failures, and after writes only it remains.
    EXPECT_EQ(contentsOf(file()), before);
    PlistUserDefaults again(file());
    again.setValue(QStringLiteral("kept"), QStringLiteral("new"));
    EXPECT_EQ(again.lastWriteError(), 0);
    EXPECT_EQ(namesIn(file().parent_path()), std::vector<std::string>{"settings.plist"});
}

TEST(PlistUserDefaultsLocation, FollowsTheConfigFolder)
{
    // Copied into a string because setenv may invalidate the pointer getenv returned. Unset is
    // kept apart from empty, so the end of the test can restore either.
    const std::optional<std::string> saved = [] () -> std::optional<std::string> {
        const char* value = std::getenv("XDG_CONFIG_HOME");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }();
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(PlistUserDefaults::standardFile(), std::filesystem::path("/somewhere/config/fernsby/settings.plist"));
    setenv("XDG_CONFIG_HOME", "relative", 1);   // not absolute: ignored, as for unset
    EXPECT_EQ(PlistUserDefaults::standardFile(), platform::homeDirectory() / ".config/fernsby/settings.plist");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PlistUserDefaults::standardFile(), platform::homeDirectory() / ".config/fernsby/settings.plist");
    // The environment belongs to the whole process, so later tests would see the change. If the
    // variable was unset at the start, the unsetenv above has already restored that.
    if (saved)
        setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
}
} // namespace plistuserdefaultstest

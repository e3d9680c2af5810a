// Names and paths on one line keep their beginning and their end and lose their middle, in every
// row that shows a long one: the space map's entries, the startup items, the large files and the
// duplicate copies. Checked on what the rows draw, at a width too narrow for the whole text.
#include "screens/Deferred.h"
#include "screens/duplicates/DeferredFinder.h"
#include "screens/duplicates/DuplicateFileRow.h"
#include "screens/duplicates/DuplicateGroupCard.h"
#include "screens/duplicates/DuplicatesViewModel.h"
#include "screens/largefiles/LargeFileRow.h"
#include "screens/spacemap/SpaceListRow.h"
#include "screens/startup/SpeedView.h"
#include "support/DeferredServices.h"
#include "support/DrawnText.h"
#include "support/TempDir.h"
#include "ui/CleanableItemModel.h"
#include "ui/RevealService.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace rowelisiontest {
namespace {

constexpr int kWidth = 420;
// Too long for any of the rows at kWidth; its first and last words tell where it was cut.
const QString kHead = QStringLiteral("Beginning");
const QString kTail = QStringLiteral("Ending.mkv");
const QString kLongName = kHead + QStringLiteral("-of-a-name-that-goes-on-and-on-past-every-column-of-the-row-") + kTail;
const fs::path kLongFolder = "/home/someone/Beginning/a/folder/that/goes/on/and/on/past/every/column/of/the/row/Ending";

struct QuietReveal final : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

// What one case shows: the widget the row lives in and the text the row was given.
struct Shown {
    std::shared_ptr<QWidget> widget;
    QString full;
    std::shared_ptr<void> keep;   // what the widget draws from
};

struct ElisionCase {
    const char* name;
    std::function<Shown()> show;
};

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.native());
}

Shown spaceMapRow()
{
    static QuietReveal reveal;
    SpaceNode node;
    node.url = fs::path("/home/someone") / kLongName.toStdString();
    node.name = kLongName;
    node.bytes = 900'000'000;
    auto row = std::make_shared<SpaceListRow>(node, 1'000'000'000, std::function<void()>{}, reveal, UserFolderNames{});
    row->resize(kWidth, row->sizeHint().height());
    row->show();
    QCoreApplication::processEvents();
    return {row, kLongName, {}};
}

// A startup screen listing one item whose name, id and program are all long.
Shown startupRow(const std::function<QString(const StartupItem&)>& part)
{
    auto dir = std::make_shared<TempDir>();
    StartupItems::Sources sources;
    sources.userAutostart = dir->path() / "home/.config/autostart";
    sources.systemAutostart = dir->path() / "root/etc/xdg/autostart";
    sources.systemRoot = dir->path() / "root";
    StartupItem item;
    item.scope = StartupItem::Scope::userAgent;
    item.displayName = kLongName;
    item.label = QStringLiteral("org.") + kLongName;
    item.programPath = pathText(kLongFolder / kTail.toStdString());
    item.plistURL = sources.userAutostart / "long.desktop";
    item.isEnabled = true;

    Deferred<std::vector<StartupItem>> scan;
    Deferred<std::optional<StartupToggleError>> perform;
    auto view = std::make_shared<SpeedView>(sources, scan, [perform](bool, const StartupItem&) mutable {
        return perform();
    });
    view->resize(kWidth + 200, 900);   // the metrics and the page's margins take their share
    view->show();
    scan.answer({item});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->findChildren<QWidget*>(QStringLiteral("startupRow")).isEmpty(); },
                                10'000));
    QCoreApplication::processEvents();
    return {view, part(item), dir};
}

// The large-files list with one file in a long folder.
Shown largeFileRow(bool path)
{
    auto items = std::make_shared<std::vector<CleanableItem>>(1);
    CleanableItem& file = items->front();
    file.url = kLongFolder / kLongName.toStdString();
    file.displayName = kLongName;
    file.sizeBytes = 2'000'000'000;
    file.categoryID = CleanCategoryID::largeFile;
    auto list = std::make_shared<LargeFileList>();
    static QuietReveal reveal;
    list->setModel(new CleanableItemModel(*items, list.get()));
    list->setItemDelegate(new LargeFileRow(reveal, list.get()));
    list->resize(kWidth, 200);
    list->show();
    list->fitToRows();
    return {list, path ? pathText(file.url) : kLongName, items};
}

// A group of two copies in long folders: its title, the kept file's name, or a copy's path.
Shown duplicateGroup(bool title)
{
    struct Held {
        support::DeferredServices fake;
        std::shared_ptr<DeferredFinder> finder = std::make_shared<DeferredFinder>();
        std::unique_ptr<DuplicatesViewModel> model;
        QuietReveal reveal;
    };
    auto held = std::make_shared<Held>();
    DuplicatesViewModel::Disk disk;
    disk.exists = [](const fs::path&) { return true; };
    disk.linkTarget = [](const fs::path&) { return std::optional<fs::path>(); };
    held->model = std::make_unique<DuplicatesViewModel>(held->fake.services.get(), held->fake.home(), held->finder, disk);
    DuplicateGroup group;
    group.id = QStringLiteral("g");
    group.size = 5'000'000;
    for (const char* copy : {"a", "b"}) {
        DuplicateFile file;
        file.url = held->fake.home() / "Downloads" / copy / kLongFolder.relative_path() / kLongName.toStdString();
        file.size = group.size;
        file.modified = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        group.files.push_back(file);
    }
    held->model->startScan();
    held->finder->scans.back().reply.resolve(DuplicateScanResult{{group}, 2, false, false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !held->model->isScanning(); }, 10'000));
    auto card = std::make_shared<DuplicateGroupCard>(*held->model, group.id, held->reveal);
    card->resize(kWidth, card->sizeHint().height());
    card->show();
    QCoreApplication::processEvents();
    const QString full = title ? kLongName : pathText(card->rows().front()->file().url);
    return {card, full, held};
}

const ElisionCase kCases[] = {
    {"SpaceMapEntryName", spaceMapRow},
    {"StartupItemName", [] { return startupRow([](const StartupItem& i) { return i.displayName; }); }},
    {"StartupItemId", [] { return startupRow([](const StartupItem& i) { return i.label; }); }},
    {"StartupItemProgram", [] { return startupRow([](const StartupItem& i) { return *i.programPath; }); }},
    {"LargeFileName", [] { return largeFileRow(false); }},
    {"LargeFilePath", [] { return largeFileRow(true); }},
    {"DuplicateKeptFileName", [] { return duplicateGroup(true); }},
    {"DuplicateCopyPath", [] { return duplicateGroup(false); }},
};

class RowElision : public ::testing::TestWithParam<ElisionCase> {};

TEST_P(RowElision, ALongTextKeepsBothEndsAndLosesItsMiddle)
{
    const Shown shown = GetParam().show();
    ASSERT_TRUE(shown.widget);
    const std::vector<QString> texts = support::DrawnText(*shown.widget).texts();
    // The drawn text that starts as the whole one does: its own line, cut to fit.
    const QString start = shown.full.left(8);
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(start); });
    ASSERT_NE(found, texts.end()) << "nothing drawn starts with " << start.toStdString() << ", drawn: "
                                  << QStringList(texts.begin(), texts.end()).join(QStringLiteral(" | ")).toStdString();
    const QString& drawn = *found;
    EXPECT_LT(drawn.size(), shown.full.size()) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(shown.full.right(6))) << "the end is kept: " << drawn.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RowElision, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rowelisiontest

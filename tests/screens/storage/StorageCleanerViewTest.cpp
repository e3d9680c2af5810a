// The storage screen and its system-data section over deferred fakes: what the cards and the
// header show in each state, the Downloads probe after every scan, the sheets, the section's
// controls, and the rescan its clean asks for.
#include "screens/storage/StorageCleanerView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/NavItem.h"
#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "screens/storage/SystemDataSection.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/FixtureHome.h"
#include "support/KeyStrokes.h"
#include "support/SpokenText.h"
#include "support/Ink.h"
#include "support/InterfaceLanguage.h"
#include "support/TempDir.h"
#include "ui/CleanableItemModel.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/SegmentedControl.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace storagecleanerviewtest {
namespace {

// Drives the storage screen and its system-data section against fake services whose scans,
// measures and removals stay pending until a test answers them. Small builders make the items,
// results and reports that serve as answers, and a shared fixture owns the fakes, the permission
// probe and the view. A typical test starts work through a button, a key or a view model, answers
// the pending call, calls settle() so that queued work reaches the widgets, and then checks what
// is shown. The screen and the section have separate removal engines, so one clean can be ended
// while the other side is busy. The keyboard tests first make the window active and then follow
// where the focus goes as controls hide, sheets close and results are rebuilt.
CleanableItem itemAt(fs::path url, qint64 size, bool selected = true)
{
    CleanableItem item;
    item.url = std::move(url);
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

// The category comes from the real lookup by id, so the title, icon and safety level that a card
// shows are the application's own and not made up here.
CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(id);
    result.items = std::move(items);
    return result;
}

// One result per card, in the order of the cards: caches, logs, Trash, large downloads. The sizes
// add up to 5'000 + 0 + 2'000 + 3'000 = 10'000, which is the total the tests expect. The empty
// logs result stands for a category that was measured and holds nothing, which the screen must
// tell apart from one not measured. The items start ticked, as itemAt() does by default.
std::vector<CategoryScanResult> fourResults()
{
    return {resultOf(CleanCategoryID::userCache, {itemAt("/h/.cache/a", 4'000), itemAt("/h/.cache/b", 1'000)}),
            resultOf(CleanCategoryID::userLogs, {}),
            resultOf(CleanCategoryID::trash, {itemAt("/h/.local/share/Trash/files/old.txt", 2'000)}),
            resultOf(CleanCategoryID::downloadsLargeFiles, {itemAt("/h/Downloads/film.mkv", 3'000)})};
}

// Three groups that differ in what can be done with them: one with a 4'000 byte item and an empty
// one, one with no category and no items, which is only measured, and one whose single item weighs
// nothing. A group's own size is set apart from its items' sizes, so 23'000 bytes are found while
// only 4'000 can be reviewed. With partial set, just the first group is marked incomplete.
SystemDataReport sampleReport(bool partial = false)
{
    SystemDataGroup caches;
    caches.id = QStringLiteral("caches");
    caches.titleKey = QStringLiteral("cat.userCache.title");
    caches.root = "/h/.cache";
    caches.sizeBytes = 9'000;
    caches.categoryID = CleanCategoryID::userCache;
    caches.items = {itemAt("/h/.cache/a", 4'000, false), itemAt("/h/.cache/zero", 0, false)};
    // Only this group takes the flag, so a partial report yields a single note about incomplete
    // figures.
    caches.isPartial = partial;
    SystemDataGroup config;
    config.id = QStringLiteral("support");
    config.titleKey = QStringLiteral("sd.supportConfig");
    config.root = "/h/.config";
    config.sizeBytes = 5'000;
    // Copied after the first group is filled in, so it keeps that group's title, root and 9'000
    // bytes. Changing the first group's size therefore changes the found total twice.
    SystemDataGroup zeros = caches;
    zeros.id = QStringLiteral("logs");
    zeros.categoryID = CleanCategoryID::userLogs;
    zeros.items = {itemAt("/h/.local/share/xorg/empty.log", 0, false)};
    // The copy brought the first group's flag along. Left as it is, a partial report would have
    // two incomplete groups, and the expected list of notes would no longer match.
    zeros.isPartial = false;
    return SystemDataReport{{caches, config, zeros}};
}

// Builds a screen that is not shown yet, so a test can change the settings or the probe's answer
// before show() starts the first scan. Members are destroyed in reverse order of declaration: the
// view goes first, while the permissions and the fake services it was built with are still there.
class StorageViewTest : public ::testing::Test {
protected:
    // The probe reads listError when it is called and not when it is made, so a test can switch
    // the Downloads folder between denied and granted halfway. The permissions take their home
    // from the fakes, which is why those are declared before them.
    StorageViewTest()
        : permissions(fake.home(), [this](const fs::path&) { return listError; })
    {
        auto model = std::make_unique<StorageCleanerViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        auto section = std::make_unique<SystemDataViewModel>(fake.services.get());
        // An engine of its own: finishing batch 0 here ends the section's clean and leaves the
        // storage screen's batches alone.
        section->setEngine(sectionEngine.engine());
        view = std::make_unique<StorageCleanerView>(std::move(model), permissions, std::move(section));
        view->resize(900, 800);
    }

    // Shortcuts to the models the view owns. Both stop being usable once a test resets the view.
    StorageCleanerViewModel& vm() const { return view->model(); }
    SystemDataViewModel& sd() const { return view->section().model(); }

    // Answers the newest scan, so one must have been started before, by show(), the scan button or
    // scan(). Earlier calls that were cancelled stay unanswered. The settle() afterwards is what
    // lets the reply reach the cards and the header.
    void scanToTheEnd(std::vector<CategoryScanResult> results = fourResults())
    {
        fake.scanner->calls.back().reply.resolve(std::move(results));
        settle();
    }

    support::DeferredServices fake;
    support::RecordingEngine sectionEngine;
    // What the directory probe returns: 0 for a folder that can be listed, otherwise an errno
    // value such as EACCES.
    int listError = 0;
    PermissionManager permissions;
    std::unique_ptr<StorageCleanerView> view;
};

// One row of the table below: the first two flags are the inputs, whether a result exists and
// whether a scan runs, and the remaining fields are what the card must show for them.
struct CardCase {
    const char* name;
    bool hasResult;
    bool isScanning;
    bool spinner;
    bool measured;
    qint64 size;
    int count;
};

class StorageCardFields : public ::testing::TestWithParam<CardCase> {};

// Checks the fields computed for a card and then a real card built from them, so that a mistake in
// the drawing is told apart from a mistake in the computing.
TEST_P(StorageCardFields, FollowTheResultAndTheScan)
{
    const CardCase& c = GetParam();
    // One of the two items is not ticked. The expected 30 + 12 = 42 bytes and 2 items thus show
    // that a card counts what was found and not what is selected.
    const CategoryScanResult result =
        resultOf(CleanCategoryID::trash, {itemAt("/h/t/a", 30), itemAt("/h/t/b", 12, false)});
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome("/home/sam");
    bool reviewed = false;
    const StorageCategoryCard::Fields fields = StorageCleanerView::cardFields(
        CleanCategoryID::trash, c.hasResult ? &result : nullptr, c.isScanning, locations, [&] { reviewed = true; });
    EXPECT_EQ(fields.isScanning, c.spinner);
    EXPECT_EQ(fields.isMeasured, c.measured);
    EXPECT_EQ(fields.sizeBytes, c.size);
    EXPECT_EQ(fields.itemCount, c.count);
    EXPECT_EQ(fields.icon, QStringLiteral("trash.fill"));
    EXPECT_EQ(fields.level, SafetyLevel::caution);
    EXPECT_EQ(fields.title, localized(QStringLiteral("cat.trash.title")));
    EXPECT_EQ(fields.locationDescription, QStringLiteral("~/.local/share/Trash/files"));

    // The card as it draws these fields.
    StorageCategoryCard card(fields);
    EXPECT_EQ(card.showsSpinner(), c.spinner);
    // The two states exclude each other: a card without a result spins during a scan and says "not
    // measured" otherwise. Figures from an earlier scan rule out both.
    EXPECT_EQ(card.showsNotMeasured(), !c.spinner && !c.measured);
    // Having a result is not enough for Review; a measured category of zero bytes has nothing to
    // open.
    EXPECT_EQ(card.reviewButton()->isEnabled(), c.measured && !c.spinner && c.size > 0);
    if (card.showsNotMeasured()) {
        EXPECT_EQ(card.sizeText(), localized(QStringLiteral("stor.card.notMeasured")));
        EXPECT_TRUE(card.itemCountText().isEmpty());
    }
    // Qt ignores click() on a disabled button, so the callback must have run exactly when the
    // button is enabled.
    card.reviewButton()->click();
    EXPECT_EQ(reviewed, card.reviewButton()->isEnabled());
}

// The four combinations of having a result and scanning. The second is the one easily lost: during
// a rescan the card goes on showing 42 bytes and 2 items instead of a spinner.
INSTANTIATE_TEST_SUITE_P(
    Storage, StorageCardFields,
    ::testing::Values(CardCase{"FirstScanRunning", false, true, true, false, 0, 0},
                      CardCase{"RescanKeepsTheFigures", true, true, false, true, 42, 2},
                      CardCase{"Scanned", true, false, false, true, 42, 2},
                      CardCase{"NeverMeasured", false, false, false, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's download folder is given a localized name, so a card that assumed "Downloads" would
// fail here. The home part of a path is shortened to a tilde.
TEST(StorageLocations, CardsNameTheFoldersTheScannerReads)
{
    FixtureHome fixture;
    fixture.setUserFolders({{platform::UserFolder::download, "Téléchargements"}});
    const platform::DesktopLocations locations = fixture.locations();
    EXPECT_EQ(StorageCleanerView::locationText(CleanCategoryID::downloadsLargeFiles, locations),
              QStringLiteral("~/Téléchargements"));
    EXPECT_EQ(StorageCleanerView::locationText(CleanCategoryID::userCache, locations), QStringLiteral("~/.cache"));
    EXPECT_EQ(StorageCleanerView::locationText(CleanCategoryID::userLogs, locations),
              QStringLiteral("~/.local/share/xorg"));
    // With nothing to total, the text is a dash and not a size of zero.
    EXPECT_EQ(StorageCleanerView::totalText({}), QStringLiteral("\u2014"));
}

// Select all over a large Trash: the model changes once and the cards name their folders from
// the table read at the scan's start, not from the disk again for each tick.
TEST(StorageSelectAll, OneClickChangesTheResultsOnceAndReadsNoLocations)
{
    // The services are assembled by hand here, because the safety guard has to be built with a
    // location reader that counts its calls.
    TempDir home;
    platform::MemoryUserDefaults defaults;
    AppServices::Parts parts = AppServices::standardParts(home.path(), defaults);
    // Shared, because the lambda that counts is moved into the guard and the services while the
    // test still has to read the number.
    auto reads = std::make_shared<int>(0);
    parts.safety = SafetyGuard(home.path(), {}, [reads](const fs::path& at) {
        ++*reads;   // only the main thread reads here: the scanner is a fake
        return platform::DesktopLocations(at, platform::DesktopLocations::emptyEnvironment());
    });
    // The test keeps its own pointer to the scanner, since the services take over the parts and
    // the test must still reach the pending calls.
    auto scanner = std::make_shared<support::DeferredScanner>();
    parts.scanner = scanner;
    AppServices services(std::move(parts));
    PermissionManager permissions(home.path(), [](const fs::path&) { return 0; });
    auto view = std::make_unique<StorageCleanerView>(std::make_unique<StorageCleanerViewModel>(&services), permissions,
                                                     std::make_unique<SystemDataViewModel>(&services));
    StorageCleanerViewModel& vm = view->model();
    // The view is not shown in this test, so no scan starts by itself and this is the first one.
    vm.scan();
    std::vector<CleanableItem> entries;
    // The 300 entries start without a tick, so a single click on Select all has to change every
    // one of them.
    for (int i = 0; i < 300; ++i)
        entries.push_back(itemAt(home / ("Trash/files/" + std::to_string(i)), 10, false));
    scanner->calls.back().reply.resolve({resultOf(CleanCategoryID::trash, entries)});
    settle();
    vm.review(CleanCategoryID::trash);
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_TRUE(sheet);

    // Attached once the review is open, so the signals from the scan and from opening the sheet
    // are not in the count.
    QSignalSpy changes(&vm, &StorageCleanerViewModel::resultsChanged);
    const int readsBefore = *reads;
    // 300 ticks must arrive as one change. A signal per row would give 300 here and refresh the
    // cards as many times.
    sheet->selectAll()->click();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(vm.result(CleanCategoryID::trash)->selectedItems().size(), 300u);
    sheet->model()->setSelected(0, false);   // one tick still goes back on its own
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(vm.result(CleanCategoryID::trash)->selectedItems().size(), 299u);
    // The cards were refreshed twice since the count was noted, for Select all and for the single
    // tick, and neither refresh went back to the location reader.
    EXPECT_EQ(*reads, readsBefore);

    vm.closeReview();
    vm.scan();   // a new scan reads the table afresh
    EXPECT_GT(*reads, readsBefore);
    // Answers the second scan before the local services and view are destroyed, so no reply is
    // left pending.
    scanner->calls.back().reply.resolve({});
    settle();
}

// Follows one screen through its first scan, a stop, a hide and show, and a full scan. The empty
// state belongs to the time before the first scan only; after a stop the cards say "not measured"
// instead.
TEST_F(StorageViewTest, TheFirstShowScansAndAStoppedFirstScanMeasuresNothing)
{
    EXPECT_FALSE(view->emptyState()->isHidden());
    view->show();
    // Checked with no settle() in between: the scan starts within show() itself.
    ASSERT_EQ(fake.scanner->calls.size(), 1u);
    EXPECT_TRUE(view->emptyState()->isHidden());
    EXPECT_TRUE(view->showsProgress());
    EXPECT_EQ(view->headerActions(), view->headerScanButton());
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.stop")));
    for (StorageCategoryCard* card : view->cards())
        EXPECT_TRUE(card->showsSpinner());

    // The same button starts and stops a scan, so this click cancels. The fake never answers the
    // cancelled call, which shows that the screen leaves its progress state without waiting for
    // the scanner.
    view->headerScanButton()->click();
    EXPECT_TRUE(fake.scanner->calls[0].cancel->isCancelled());
    EXPECT_FALSE(view->showsProgress());
    EXPECT_EQ(view->shownTotal(), QStringLiteral("\u2014"));
    EXPECT_FALSE(view->header()->totalIsMeasured()) << "the dash is drawn faintly, as the other cleaners draw it";
    EXPECT_EQ(view->hintText(), localized(QStringLiteral("stor.stoppedHint")));
    for (StorageCategoryCard* card : view->cards()) {
        EXPECT_TRUE(card->showsNotMeasured());
        EXPECT_FALSE(card->reviewButton()->isEnabled());
    }
    EXPECT_TRUE(view->emptyState()->isHidden()) << "never again for this screen";
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.scan")));

    // The same screen shown again scans nothing by itself.
    view->hide();
    view->show();
    EXPECT_EQ(fake.scanner->calls.size(), 1u);

    view->headerScanButton()->click();
    // This answers the second call, the one the button just started. The first one stays
    // cancelled.
    scanToTheEnd();
    EXPECT_EQ(view->shownTotal(), formatBytes(10'000));
    EXPECT_TRUE(view->header()->totalIsMeasured());
    EXPECT_EQ(view->hintText(), localized(QStringLiteral("stor.heroHint")));
    EXPECT_EQ(view->cards()[0]->sizeText(), formatBytes(5'000));
    // A category that was scanned and found empty shows a size of zero, unlike the "not measured"
    // text after the stop, yet its Review stays disabled.
    EXPECT_EQ(view->cards()[1]->sizeText(), formatBytes(0)) << "measured and empty";
    EXPECT_FALSE(view->cards()[1]->reviewButton()->isEnabled());
    EXPECT_TRUE(view->cards()[0]->reviewButton()->isEnabled());
}

// The banner follows the probe made when a scan ends, not the one a scan starts with: it is
// missing while the first scan runs, and it stays up during the second although the folder can be
// read by then.
TEST_F(StorageViewTest, EveryEndOfAScanProbesTheDownloadsFolder)
{
    listError = EACCES;
    view->show();
    EXPECT_EQ(view->permissionBanner(), nullptr) << "not before the scan ends";
    scanToTheEnd();
    ASSERT_NE(view->permissionBanner(), nullptr);
    EXPECT_EQ(permissions.downloads(), PermissionManager::Access::denied);
    EXPECT_EQ(view->permissionBanner()->actionButton(), nullptr) << "no privacy pane to open here";

    // Granted now: the banner goes when the next scan ends, stopped or not.
    listError = 0;
    vm().scan();
    EXPECT_NE(view->permissionBanner(), nullptr);
    // A cancelled scan counts as an end too, and the probe runs within the call, as no settle() is
    // needed before the banner is gone.
    vm().cancelScan();
    EXPECT_EQ(view->permissionBanner(), nullptr);
    EXPECT_EQ(permissions.downloads(), PermissionManager::Access::granted);
}

// Advanced mode is off, which elsewhere leaves moving to the Trash as the only mode. Files already
// in the Trash cannot be moved there, so this category must end up with permanent deletion even
// so.
TEST_F(StorageViewTest, EmptyingTheTrashForcesPermanentDeletion)
{
    fake.settings().setAdvancedMode(false);
    view->show();
    scanToTheEnd();
    view->cards()[2]->reviewButton()->click();
    ASSERT_NE(view->presenter().reviewSheet(), nullptr);
    // Moves from the review to the confirmation. The sheets change places only after queued work
    // has run, hence the settle() before either is checked.
    vm().confirmReviewed();
    settle();
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    ConfirmCleanSheet* sheet = view->presenter().confirmSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->mode(), RemovalMode::permanentDelete);
    EXPECT_EQ(sheet->modePicker(), nullptr) << "no choice: the Trash is emptied for good";

    // While it runs, the cards, the section and the scan button are off.
    vm().performClean();
    EXPECT_FALSE(view->cards()[0]->isEnabled());
    EXPECT_FALSE(view->section().analyzeButton()->isEnabled());
    EXPECT_FALSE(view->headerScanButton()->isEnabled());
    fake.engine.finish(0);
    settle();
    ASSERT_NE(view->outcomeBanner(), nullptr);
    EXPECT_TRUE(view->cards()[0]->isEnabled());
    // 10'000 less the 2'000 of the Trash. No further scan is answered in this test, so the drop
    // comes from the removal itself.
    EXPECT_EQ(view->shownTotal(), formatBytes(8'000));
}

// Walks the section through idle, measuring, stopped and finished. isVisibleTo() asks whether a
// control would show inside the section, so the answers don't depend on the state of the window
// around it.
TEST_F(StorageViewTest, TheSectionShowsEachStateOfItsAnalysis)
{
    SystemDataSection& section = view->section();
    view->show();
    settle();
    EXPECT_EQ(fake.systemData->calls.size(), 0u) << "it measures only when asked";
    EXPECT_TRUE(section.analyzeButton()->isVisibleTo(&section));
    EXPECT_FALSE(section.stopButton()->isVisibleTo(&section));
    EXPECT_FALSE(section.progressBar()->isVisibleTo(&section));
    EXPECT_FALSE(section.cancelledNote()->isVisibleTo(&section));
    EXPECT_EQ(section.results(), nullptr);

    section.analyzeButton()->click();
    ASSERT_EQ(fake.systemData->calls.size(), 1u);
    EXPECT_TRUE(section.stopButton()->isVisibleTo(&section));
    EXPECT_FALSE(section.analyzeButton()->isVisibleTo(&section));
    EXPECT_TRUE(section.progressBar()->isVisibleTo(&section));
    // Progress is sent by hand: the text becomes the phase label and the fraction the bar's
    // position.
    fake.systemData->calls[0].progress(ScanProgress{0.5, QStringLiteral("Caches"), std::nullopt});
    settle();
    EXPECT_EQ(section.phaseLabel()->text(), QStringLiteral("Caches"));
    EXPECT_EQ(section.progressBar()->fraction(), 0.5);

    // Stopping brings Analyze back at once along with the cancelled note. The first call is left
    // unanswered, and the next click makes a second one.
    section.stopButton()->click();
    EXPECT_TRUE(section.cancelledNote()->isVisibleTo(&section));
    EXPECT_TRUE(section.analyzeButton()->isVisibleTo(&section));

    section.analyzeButton()->click();
    fake.systemData->calls[1].reply.resolve(sampleReport(true));
    settle();
    SystemDataResults* results = section.results();
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(section.cancelledNote()->isVisibleTo(&section));
    // The found figure adds up the groups' own sizes, 23'000 bytes in all, while the reviewable
    // one adds up the items inside them, 4'000 + 0 + 0.
    EXPECT_EQ(results->foundText(), formatBytes(9'000 + 5'000 + 9'000));
    EXPECT_EQ(results->reviewableText(), formatBytes(4'000));
    ASSERT_NE(results->partialBanner(), nullptr);
    // The list runs parallel to the groups, with a null entry where a group has no Review, so an
    // index here is a group's index.
    ASSERT_EQ(results->reviewButtons().size(), 3u);
    EXPECT_NE(results->reviewButtons()[0], nullptr);
    EXPECT_EQ(results->reviewButtons()[1], nullptr) << "measured only";
    EXPECT_NE(results->reviewButtons()[2], nullptr) << "items, all of size zero";
    // One "can be cleaned" line, for the only group whose items weigh anything.
    EXPECT_EQ(results->notes(),
              (QStringList{localized(QStringLiteral("sd.incomplete")),
                           localizedFormat(QStringLiteral("sd.reviewSize"), {formatBytes(4'000)}),
                           localized(QStringLiteral("sd.readonly"))}));

    results->reviewButtons()[0]->click();
    ASSERT_NE(view->section().presenter().reviewSheet(), nullptr);
}

// A row with Review and a row measured only end their sizes at the same place, in either direction.
TEST(SystemDataResultsLayout, SizesLineUpInOneColumn)
{
    // Both directions are tried because the column's shared edge is the right one in a
    // left-to-right layout and the left one when mirrored.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SystemDataResults results(sampleReport(true), {});
        results.setLayoutDirection(direction);
        // The width is fixed and the height taken from the hint. Positions can be read only after
        // the events below have let the layout run.
        results.resize(720, results.sizeHint().height());
        results.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(results.sizeLabels().size(), 3u);
        ASSERT_EQ(results.reviewButtons()[1], nullptr) << "the fixture's middle row is measured only";
        // The labels sit in different rows and perhaps different parents, so the rectangle is
        // mapped to the results widget before the edges are compared.
        const auto edge = [&](const ThemedLabel* label) {
            const QRect box(label->mapTo(&results, QPoint(0, 0)), label->size());
            return direction == Qt::LeftToRight ? box.right() : box.left();
        };
        const int first = edge(results.sizeLabels()[0]);
        for (const ThemedLabel* size : results.sizeLabels())
            EXPECT_EQ(edge(size), first) << size->text().toStdString() << (direction == Qt::RightToLeft ? " (right to left)" : "");
    }
}

// The totals' figures set Arabic's own digits, of uneven width in the interface face, each in a
// slot of one width: two totals of as many digits take as much room.
TEST(SystemDataResultsLayout, TotalsOfAsManyDigitsTakeOneWidthInArabic)
{
    const InterfaceLanguage restore;
    InterfaceLanguage::use(Lang::ar);
    const QFontMetricsF metrics(Theme::font(28, QFont::Bold));
    // Guards the test itself: if the digits of this face were of equal width, the totals would
    // match without any slots and the check below would prove nothing.
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("٨٨٨")) - metrics.horizontalAdvance(QStringLiteral("١١١")), 3)
        << "the face's own Arabic digits differ in width";
    // Renders a report with one group whose item is as large as the group, so the found and the
    // reviewable totals show the same text, and returns the drawn width of both.
    const auto totalsInk = [](qint64 bytes) {
        SystemDataGroup group;
        group.id = QStringLiteral("caches");
        group.titleKey = QStringLiteral("cat.userCache.title");
        group.root = "/h/.cache";
        group.sizeBytes = bytes;
        group.categoryID = CleanCategoryID::userCache;
        group.items = {itemAt("/h/.cache/a", bytes, false)};
        SystemDataResults results(SystemDataReport{{group}}, {});
        results.setLayoutDirection(Qt::RightToLeft);
        results.resize(720, results.sizeHint().height());
        results.show();
        QCoreApplication::processEvents();
        std::vector<int> widths;
        // The group's row can carry the same figure, so the text alone isn't enough; the pixel
        // size of 28 picks out the two large totals.
        for (ThemedLabel* label : results.findChildren<ThemedLabel*>())
            if (label->text() == formatBytes(bytes) && label->font().pixelSize() == 28)
                widths.push_back(support::inkWidth(*label));
        return widths;
    };
    // The two amounts differ in the middle digit only. Both begin and end with an 8, so the outer
    // edges of the ink come from the same glyphs, and a difference in width can come only from the
    // room the middle digit takes.
    const std::vector<int> ones = totalsInk(818'000'000);
    const std::vector<int> eights = totalsInk(888'000'000);
    ASSERT_EQ(ones.size(), 2u) << "found and can be reviewed";
    ASSERT_EQ(eights.size(), 2u);
    for (std::size_t i = 0; i < ones.size(); ++i) {
        EXPECT_GT(ones[i], 0);
        // One pixel is allowed for rounding when the text is placed and drawn.
        EXPECT_LE(std::abs(ones[i] - eights[i]), 1) << "figure " << i;
    }
}

// A location's path is drawn in a small fixed-width face whose underscores fall below its stated
// descent; the line is tall enough to show them.
TEST(SystemDataResultsLayout, APathShowsItsUnderscores)
{
    ElidedPathLabel label(QStringLiteral("_____"), Theme::monospaceFont(10));
    // The extra width keeps the path from being elided. The height stays exactly what the label
    // asks for, since that height is what is being tested.
    label.resize(label.sizeHint() + QSize(20, 0));
    // The text is nothing but underscores, so whatever ink is found must be theirs. A line too
    // short for them would cut them off and leave none.
    const int ink = support::inkPixels(label);
    ASSERT_EQ(label.text(), QStringLiteral("_____"));
    EXPECT_GT(ink, 0);
}

// Two cleaning flows overlap here: the section's clean finishes while the storage screen has a
// review open. The section may measure itself again at once, but the storage rescan has to wait
// until that review is closed.
TEST_F(StorageViewTest, TheSectionsCleanAsksForOneRescanThatWaitsForTheStorageReview)
{
    fake.settings().setAdvancedMode(false);
    view->show();
    scanToTheEnd();
    sd().analyze(false);
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();

    sd().review(sd().report()->groups[0]);
    // The report's items come without ticks, so one has to be set before there is anything to
    // confirm.
    sd().setItemSelected(sd().reviewedResult()->items[0].id, true);
    sd().confirmReviewed();
    settle();
    ConfirmCleanSheet* sheet = view->section().presenter().confirmSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->modePicker(), nullptr);
    EXPECT_EQ(sheet->modePicker()->titles().size(), 1) << "only the Trash with advanced mode off";
    EXPECT_EQ(sheet->mode(), RemovalMode::trash);
    sd().performClean();
    // During the removal a spinner takes the place of Analyze, and the Review buttons of the
    // results still on show are disabled.
    EXPECT_TRUE(view->section().spinner()->isVisibleTo(&view->section()));
    EXPECT_FALSE(view->section().analyzeButton()->isVisibleTo(&view->section()));
    EXPECT_FALSE(view->section().results()->reviewButtons()[0]->isEnabled());

    // The storage screen's review is open when the section's clean ends.
    view->cards()[0]->reviewButton()->click();
    ASSERT_TRUE(vm().reviewing());
    sectionEngine.finish(0);
    settle();
    ASSERT_NE(view->section().outcomeBanner(), nullptr);
    EXPECT_EQ(fake.systemData->calls.size(), 2u) << "measured again";
    EXPECT_EQ(fake.scanner->calls.size(), 1u) << "not under the open review";
    // The rescan was put off and not dropped: closing the review starts it, and the scanner sees
    // its second call.
    vm().closeReview();
    settle();
    EXPECT_EQ(fake.scanner->calls.size(), 2u);
}

// Destroys the screen while a section clean and a storage scan are both in flight. The fakes
// belong to the fixture and outlive the view, so the removal can still finish afterwards and would
// show any callback that reaches for the gone screen.
TEST_F(StorageViewTest, AGoneScreenDropsItsScanAndItsDeferredRescan)
{
    view->show();
    scanToTheEnd();
    sd().analyze(false);
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    sd().review(sd().report()->groups[0]);
    sd().setItemSelected(sd().reviewedResult()->items[0].id, true);
    sd().confirmReviewed();
    sd().performClean();
    vm().scan();
    // A copy of the token, taken before the view goes, so that the cancellation can be checked
    // after it.
    const CancellationTokenPtr scan = fake.scanner->calls.back().cancel;
    view.reset();
    EXPECT_TRUE(scan->isCancelled());
    sectionEngine.finish(0);
    settle();
    // The first scan and the one started above, and no third: the rescan that a finished section
    // clean would ask for went with the screen. In the same way the section did not measure again.
    EXPECT_EQ(fake.scanner->calls.size(), 2u);
    EXPECT_EQ(fake.systemData->calls.size(), 1u);
}

// What was ticked in a review stays ticked for the screen: a confirmation cancelled (by its
// button or by Escape) goes back to the page, and the review opened again shows the same ticks.
// The Trash and the large downloads start with nothing ticked, so a lost tick shows there.
struct KeptTicksCase {
    const char* name;
    // An index into the cards, used for the category list as well, since both have the same order.
    std::size_t card;
    bool escape;
};

// StorageViewTest is already a gtest Test, so only the parameter interface is added. Deriving from
// TestWithParam would bring in Test a second time.
class StorageKeptTicks : public StorageViewTest, public ::testing::WithParamInterface<KeptTicksCase> {};

TEST_P(StorageKeptTicks, SurviveACancelledConfirmation)
{
    const KeptTicksCase& c = GetParam();
    fake.settings().setAdvancedMode(false);
    view->show();
    // The Trash and the downloads hold three items each, none ticked. After one tick the count
    // must read 1 of 3, which neither a lost tick nor a reset to everything ticked could produce.
    scanToTheEnd({resultOf(CleanCategoryID::userCache, {itemAt("/h/.cache/a", 4'000)}),
                  resultOf(CleanCategoryID::userLogs, {}),
                  resultOf(CleanCategoryID::trash,
                           {itemAt("/h/.local/share/Trash/files/a", 2'000, false),
                            itemAt("/h/.local/share/Trash/files/b", 3'000, false),
                            itemAt("/h/.local/share/Trash/files/c", 4'000, false)}),
                  resultOf(CleanCategoryID::downloadsLargeFiles,
                           {itemAt("/h/Downloads/a.iso", 2'000, false), itemAt("/h/Downloads/b.iso", 3'000, false),
                            itemAt("/h/Downloads/c.iso", 4'000, false)})});
    const CleanCategoryID category = StorageCleanerViewModel::kCategories[c.card];

    view->cards()[c.card]->reviewButton()->click();
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->model()->setSelected(1, true);
    sheet->cleanButton()->click();
    settle();
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    // Only the ticked row reaches the confirmation, so the choice made in the sheet's model has
    // been carried over to the view model.
    ASSERT_EQ(vm().pendingItems().size(), 1u);
    if (c.escape)
        QTest::keyClick(confirm, Qt::Key_Escape);
    else
        confirm->cancelButton()->click();
    support::settleKeys();
    settle();
    ASSERT_EQ(view->presenter().confirmSheet(), nullptr);
    // Cancelling must leave the engine untouched: no batch was ever handed over.
    EXPECT_TRUE(fake.engine.batches.empty());

    ASSERT_NE(vm().result(category), nullptr);
    // Looks at the result the screen holds and not at a sheet: the tick has to live there, because
    // the review opened next is a new look at that result.
    EXPECT_EQ(vm().result(category)->selectedItems().size(), 1u) << "the screen's own result";
    view->cards()[c.card]->reviewButton()->click();
    sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->countText(), localizedFormat(QStringLiteral("comp.review.selectedCount"), {qint64(1), qint64(3)}));
    ASSERT_NE(sheet->model()->item(1), nullptr);
    EXPECT_TRUE(sheet->model()->item(1)->isSelected);
    EXPECT_TRUE(sheet->cleanButton()->isEnabled());
}

// Cards 2 and 3, the Trash and the large downloads, each left once by the button and once by
// Escape.
INSTANTIATE_TEST_SUITE_P(Storage, StorageKeptTicks,
                         ::testing::Values(KeptTicksCase{"Trash", 2, false}, KeptTicksCase{"TrashByEscape", 2, true},
                                           KeptTicksCase{"LargeDownloads", 3, false},
                                           KeptTicksCase{"LargeDownloadsByEscape", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The system-data section's review keeps its ticks the same way: one tick through Cancel, a
// second one through Escape.
TEST_F(StorageViewTest, TheSectionsReviewKeepsItsTicksThroughACancelledConfirmation)
{
    view->show();
    scanToTheEnd();
    SystemDataSection& section = view->section();
    section.analyzeButton()->click();
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    // The second pass builds on the first. It ticks row 1 only, so two pending items mean that the
    // tick on row 0 survived the earlier Cancel and the closing of the sheet.
    for (const int ticked : {1, 2}) {
        const bool escape = ticked == 2;
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ASSERT_NE(section.results(), nullptr);
        section.results()->reviewButtons()[0]->click();
        CategoryReviewSheet* sheet = section.presenter().reviewSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->model()->setSelected(ticked - 1, true);
        sheet->cleanButton()->click();
        settle();
        ConfirmCleanSheet* confirm = section.presenter().confirmSheet();
        ASSERT_NE(confirm, nullptr);
        ASSERT_EQ(sd().pendingItems().size(), std::size_t(ticked));
        if (escape)
            QTest::keyClick(confirm, Qt::Key_Escape);
        else
            confirm->cancelButton()->click();
        support::settleKeys();
        settle();
        ASSERT_EQ(section.presenter().confirmSheet(), nullptr);

        section.results()->reviewButtons()[0]->click();
        sheet = section.presenter().reviewSheet();
        ASSERT_NE(sheet, nullptr);
        // Out of 2, because the group's empty item is listed and can be ticked as well as the one
        // of 4'000 bytes.
        EXPECT_EQ(sheet->countText(),
                  localizedFormat(QStringLiteral("comp.review.selectedCount"), {qint64(ticked), qint64(2)}));
        for (int row = 0; row < ticked; ++row)
            EXPECT_TRUE(sheet->model()->item(row)->isSelected) << row;
        EXPECT_TRUE(sheet->cleanButton()->isEnabled());
        // Closes the reopened review so that the next pass starts from the page again. Its ticks
        // stay.
        sheet->closeButton()->click();
        settle();
    }
    EXPECT_TRUE(sectionEngine.batches.empty());
}

// From the page to the confirmation without the mouse. Each step moves by Tab to its control
// before pressing a key, so a control that Tab cannot reach fails the test.
TEST_F(StorageViewTest, TheKeyboardAloneReviewsACategoryAndReachesTheConfirmSheet)
{
    fake.settings().setAdvancedMode(false);
    // Key focus needs an active window, so the view is shown and activated here and not just
    // shown. This also starts the first scan.
    keyboard::showActive(*view);
    scanToTheEnd();
    QPushButton* review = view->cards()[0]->reviewButton();
    // Each Review must be told apart by ear, so its accessible name holds the card's title.
    // cardFields() is called with no result merely to get that title.
    for (std::size_t i = 0; i < view->cards().size(); ++i)
        EXPECT_EQ(view->cards()[i]->reviewButton()->accessibleName(),
                  localizedFormat(QStringLiteral("comp.card.reviewLabel"),
                                  {StorageCleanerView::cardFields(StorageCleanerViewModel::kCategories[i], nullptr, false,
                                                                  fake.services->safety.locations(), {})
                                       .title}));

    ASSERT_TRUE(keyboard::tabTo(*view, review));
    QTest::keyClick(review, Qt::Key_Return);
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    // One press of Return opens the review and goes no further.
    EXPECT_FALSE(view->presenter().confirmSheet());

    // In the sheet, by Tab and Space alone: Select all clears the ticks and sets them again,
    // then Clean.
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->selectAll()));
    // Both cache items arrive ticked, so the first Space clears them and disables Clean, and the
    // second ticks them again.
    QTest::keyClick(sheet->selectAll(), Qt::Key_Space);
    support::settleKeys();
    EXPECT_FALSE(sheet->cleanButton()->isEnabled());
    QTest::keyClick(sheet->selectAll(), Qt::Key_Space);
    support::settleKeys();
    ASSERT_TRUE(sheet->cleanButton()->isEnabled());
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(vm().pendingItems().size(), 2u);
    EXPECT_TRUE(fake.engine.batches.empty()) << "nothing goes before the confirm sheet is answered";
}

// Analyze hides itself while it measures: the keyboard waits in its section, not on a control
// the window would pass it to, and comes back to Analyze when it shows again; meanwhile Space
// and Return open and start nothing.
TEST_F(StorageViewTest, AfterAnalyzeByKeyboardTheNextKeysDoNothing)
{
    keyboard::showActive(*view);
    scanToTheEnd();
    SystemDataSection& section = view->section();
    QAbstractButton* analyze = section.analyzeButton();
    ASSERT_TRUE(keyboard::tabTo(*view, analyze));
    QTest::keyClick(analyze, Qt::Key_Space);
    settle();
    ASSERT_EQ(fake.systemData->calls.size(), 1u);
    // The control that had the focus is now hidden, which is the situation under test: Qt would
    // otherwise hand the focus to another widget.
    ASSERT_FALSE(analyze->isVisible());

    const std::size_t scans = fake.scanner->calls.size();
    // The focus is looked up again for each key, because the first key might have moved it. Both
    // keys are tried, as either can activate a control.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        support::settleKeys();
        settle();
    }
    EXPECT_TRUE(sd().isAnalyzing()) << "a key stopped the analysis";
    EXPECT_EQ(fake.systemData->calls.size(), 1u);
    EXPECT_EQ(fake.scanner->calls.size(), scans) << "a key scanned again";
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    EXPECT_EQ(view->presenter().confirmSheet(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Ends the analysis, upon which Analyze shows again and takes the keyboard back.
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), analyze) << "the keyboard is back on Analyze";
}

// A clean by the keyboard from a card's Review: the card waits for the removal and its rescan,
// and the keyboard stays in the screen, back on that Review or waiting where no key acts, never
// on the next card.
TEST_F(StorageViewTest, AfterACleanByKeyboardTheKeyboardStaysInTheScreen)
{
    fake.settings().setAdvancedMode(false);
    view->setAccessibleName(localized(titleKey(NavItem::storage)));   // as the window names its screen
    keyboard::showActive(*view);
    scanToTheEnd();
    QPushButton* review = view->cards()[0]->reviewButton();
    ASSERT_TRUE(keyboard::tabTo(*view, review));
    QTest::keyClick(review, Qt::Key_Return);
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*confirm, confirm->confirmButton()));
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_EQ(view->presenter().confirmSheet(), nullptr);
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    // The sheets were windows of their own. The screen has to be active again before the
    // application's focus widget can be judged.
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    // Passes when the focus is within the screen and either on the Review that began the clean or
    // on a widget that Tab does not stop at. The bit test is needed because a focus policy such as
    // StrongFocus contains TabFocus among others. A failed ASSERT_NE in here leaves only the
    // lambda, so the test itself goes on.
    const auto expectResting = [&](const char* when) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << when;
        EXPECT_TRUE(view->isAncestorOf(focused) || focused == view.get()) << when;
        EXPECT_TRUE(focused == review || (focused->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            << when << ": " << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
        EXPECT_FALSE(support::heardAtFocus().isEmpty()) << when << ": a screen reader says nothing there";
    };
    expectResting("while the files move");
    fake.engine.finishAll();
    settle();
    scanToTheEnd();
    expectResting("after the rescan");
}

// A card's clean drops what it removed from System data's results above the cards, which are built
// again. The keyboard coming back to the card's Review in the same turn lays the page out at once
// (to bring the Review into sight): the page must not be laid out without the results meanwhile,
// which would scroll it up by their height and leave the Review below the window's edge.
TEST_F(StorageViewTest, ACardsCleanKeepsItsReviewInSightWhileSystemDataIsBuiltAgain)
{
    // Low enough that the cards lie below the window's edge once the results are shown, so the
    // page has to scroll to reach them.
    view->resize(900, 520);
    keyboard::showActive(*view);
    scanToTheEnd();
    SystemDataSection& section = view->section();
    QTest::mouseClick(section.analyzeButton(), Qt::LeftButton);
    settle();
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    // A QPointer turns null when its widget is destroyed, which later proves that the results
    // really were replaced.
    QPointer<SystemDataResults> before = section.results();
    ASSERT_NE(before, nullptr);

    auto* page = view->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    QPushButton* review = view->cards()[0]->reviewButton();
    // The button's rectangle in the viewport's coordinates must lie wholly inside it, so a Review
    // cut off at the edge counts as out of sight.
    const auto inSight = [&] {
        const QRect shown(review->mapTo(page->viewport(), QPoint()), review->size());
        return page->viewport()->rect().contains(shown);
    };
    ASSERT_TRUE(keyboard::tabTo(*view, review));
    settle();
    ASSERT_TRUE(inSight());
    // A precondition: a page that had not scrolled could not be thrown back, and the final check
    // would pass for the wrong reason.
    ASSERT_GT(page->verticalScrollBar()->value(), 0) << "the page scrolled down to the cards";

    // The keyboard's return lays the page out at once, before what else is queued runs: each
    // pass lays out one level further up, to the page.
    QObject::connect(&sd(), &SystemDataViewModel::reportChanged, view.get(), [] {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
    // Emitted by hand in place of a whole clean. The path is that of the first item in the sample
    // report, so the section has something to drop and must build its results again.
    emit vm().itemsRemoved({"/h/.cache/a"});
    settle();
    ASSERT_TRUE(before.isNull()) << "System data's results were built again";
    EXPECT_EQ(QApplication::focusWidget(), review);
    EXPECT_TRUE(inSight()) << "the page moved to " << page->verticalScrollBar()->value();
}

// A clean of System data by the keyboard alone, the removal and the new measure as quick as on
// a real home: the results, with the Review that opened the sheets, are built again while the
// sheets are still up. The keyboard comes back to the screen where no key acts: Return and Space
// then open, start and leave nothing.
TEST_F(StorageViewTest, AfterASystemDataCleanByKeyboardTheNextKeysDoNothing)
{
    fake.settings().setAdvancedMode(false);
    view->setAccessibleName(localized(titleKey(NavItem::storage)));   // as the window names its screen
    keyboard::showActive(*view);
    scanToTheEnd();
    SystemDataSection& section = view->section();
    ASSERT_TRUE(keyboard::tabTo(*view, section.analyzeButton()));
    QTest::keyClick(section.analyzeButton(), Qt::Key_Space);
    settle();
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    ASSERT_NE(section.results(), nullptr);
    QPushButton* review = section.results()->reviewButtons()[0];
    ASSERT_TRUE(keyboard::tabTo(*view, review));
    QTest::keyClick(review, Qt::Key_Return);
    CategoryReviewSheet* sheet = section.presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    // The report's items come without ticks, so a single Space on Select all ticks them; there is
    // nothing to clear first as there is with the storage caches.
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->selectAll()));
    QTest::keyClick(sheet->selectAll(), Qt::Key_Space);
    support::settleKeys();
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    ConfirmCleanSheet* confirm = section.presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    // Switched on only now, because the first analysis had to stay pending until it was answered
    // by hand. From here the removal and the measure after it end without the test's help, while
    // the sheets are still closing.
    sectionEngine.autoFinish = true;
    fake.systemData->autoAnswer = [](const auto&) { return std::optional<SystemDataReport>(sampleReport()); };
    ASSERT_TRUE(keyboard::tabTo(*confirm, confirm->confirmButton()));
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_EQ(sectionEngine.batches.size(), 1u);
    ASSERT_EQ(fake.systemData->calls.size(), 2u) << "measured again";
    ASSERT_NE(section.results(), nullptr);
    // The old button may be gone by now, so its pointer is only compared and not used again.
    ASSERT_NE(section.results()->reviewButtons()[0], review) << "the results were built again";
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));

    const std::size_t scans = fake.scanner->calls.size();
    // The resting place is checked before each key, so the second round also shows that the first
    // key did not move the focus onto a control or out of the section.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(view->isAncestorOf(focused)) << focused->metaObject()->className();
        // The widget must not be a Tab stop, which is how the test tells a resting place from a
        // control that a key could set off.
        EXPECT_NE(focused->focusPolicy() & Qt::TabFocus, Qt::TabFocus)
            << "on a control: " << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
        EXPECT_TRUE(section.isAncestorOf(focused) || focused == &section) << focused->metaObject()->className();
        EXPECT_EQ(support::heardAtFocus(), localized(QStringLiteral("sd.title")))
            << "a screen reader hears the section the keyboard rests in, not the one below it";
        QTest::keyClick(focused, key);
        support::settleKeys();
        settle();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(section.presenter().reviewSheet(), nullptr);
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    // Two measures, the first and the one after the clean, and no storage scan since the count was
    // noted: neither key started anything.
    EXPECT_EQ(fake.systemData->calls.size(), 2u);
    EXPECT_EQ(fake.scanner->calls.size(), scans);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
} // namespace storagecleanerviewtest

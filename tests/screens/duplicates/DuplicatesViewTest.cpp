// The duplicates screen, its group card, file row and review sheet over a deferred finder: what
// shows in each state, which controls are offered when, and what the sheet lists.
#include "screens/duplicates/DuplicatesView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/duplicates/DeferredFinder.h"
#include "screens/duplicates/DuplicateFileRow.h"
#include "screens/duplicates/DuplicateGroupCard.h"
#include "screens/duplicates/DuplicatesReviewSheet.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/DrawnText.h"
#include "support/InterfaceLanguage.h"
#include "support/KeyStrokes.h"
#include "support/SheetHost.h"
#include "support/SpokenText.h"
#include "ui/CapsuleButton.h"
#include "ui/DisplayText.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ReadingOrder.h"
#include "ui/RevealService.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/StatusEyebrow.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QFontInfo>
#include <QGlyphRun>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using support::settle;
using Phase = DuplicateScanProgress::Phase;
using RV = DuplicatesViewModel::ResultsView;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace duplicatesviewtest {
namespace {

// Takes the place of the real file manager: nothing opens, and each path asked for is kept in
// order, so a test can compare the whole vector and catch an extra or missing reveal. The parent
// widget is ignored.
class RecordingReveal final : public RevealService {
public:
    void reveal(const fs::path& path, QWidget*) override { revealed.push_back(path); }
    std::vector<fs::path> revealed;
};

// Builds a file without touching the disk. The date is the same for each one, so copies differ
// only by path and no test can come to depend on which is newer.
DuplicateFile fileAt(fs::path url, qint64 size)
{
    DuplicateFile file;
    file.url = std::move(url);
    file.size = size;
    file.modified = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    return file;
}

// Size is per copy, given to the group and to each of its files alike. The files keep the order of
// the urls, which matters to tests that expect the first one as the kept copy.
DuplicateGroup groupOf(QString id, qint64 size, const std::vector<fs::path>& urls)
{
    DuplicateGroup group;
    group.id = std::move(id);
    group.size = size;
    for (const fs::path& url : urls)
        group.files.push_back(fileAt(url, size));
    return group;
}

// Holds the view with its real model over a finder that answers only when told to. A scan started
// by a click stays pending until the test calls answer(), so a test can look at the screen before,
// during and after it. The usual order is a click on Scan, then report() if progress matters, then
// answer().
class DuplicatesViewTest : public ::testing::Test {
protected:
    DuplicatesViewTest() { build({home() / "Downloads", home() / "Documents", home() / "Pictures"}); }

    fs::path home() const { return fake.home(); }

    // Makes the view anew over a disk where just the given folders exist. The constructor calls it
    // with three; a test calls it again for another disk or to have the texts built in another
    // language. Pointers and references taken from the earlier view, model() included, are dead
    // afterwards.
    void build(std::set<fs::path> existing)
    {
        DuplicatesViewModel::Disk disk;
        // The set is captured by value because the model goes on asking after this function has
        // returned and its parameter is gone.
        disk.exists = [existing](const fs::path& path) { return existing.count(path) > 0; };
        // No path is a link on this disk, so resolving links changes nothing in the paths that the
        // tests compare.
        disk.linkTarget = [](const fs::path&) { return std::optional<fs::path>(); };
        // The old view goes first. Without this line the assignment below would build the new view
        // while the old one still lived, and both would share the finder and the services for a
        // moment.
        view.reset();
        view = std::make_unique<DuplicatesView>(
            std::make_unique<DuplicatesViewModel>(fake.services.get(), home(), finder, disk), &reveal);
        // A fixed size, so that the layout does not hang on the view's own size hint.
        view->resize(900, 800);
    }

    DuplicatesViewModel& model() const { return view->model(); }

    // a: three copies of 2,000,000 bytes, the last view-only; b: two of 5,000,000.
    std::vector<DuplicateGroup> sample() const
    {
        // Choosing the duplicates of this sample picks Downloads/b.jpg and Downloads/a.pdf:
        // 5,000,000 + 2,000,000 = 7,000,000 bytes in 2 files, the figures several tests expect.
        // Projects is not among the folders the fixture starts with, and its copy is not chosen.
        return {groupOf("b", 5'000'000, {home() / "Pictures/b.jpg", home() / "Downloads/b.jpg"}),
                groupOf("a", 2'000'000,
                        {home() / "Documents/a.pdf", home() / "Downloads/a.pdf", home() / "Projects/a.pdf"})};
    }

    // Ends the latest scan with these groups. A scan must have been started, since back() needs an
    // entry. It returns void because the ASSERT macros leave the function with a plain return; a
    // failure here leaves this helper and not the test that called it.
    void answer(std::vector<DuplicateGroup> groups, bool truncated = false)
    {
        finder->scans.back().reply.resolve(DuplicateScanResult{std::move(groups), 5, truncated, false});
        // The reply does not reach the model at once, so wait for it to leave the scanning state,
        // ten seconds at the longest, and then let the view catch up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isScanning(); }, 10'000));
        settle();
    }

    void report(const DuplicateScanProgress& progress)
    {
        // Progress is sent from a second thread, so the view has to bring it over to its own
        // before showing it. The join ends that thread before the references it captured go away;
        // settle() then lets the report arrive.
        std::thread([&] { finder->scans.back().progress(progress); }).join();
        settle();
    }

    // Gives null for a group that has no card, which is also the case for a group beyond the page
    // now listed.
    DuplicateGroupCard* card(const QString& id) const
    {
        for (DuplicateGroupCard* card : view->cards())
            if (card->groupId() == id)
                return card;
        return nullptr;
    }

    // Matches on the group and on the exact path, since copies in one group can share a file name.
    // Null if either is not listed.
    DuplicateFileRow* row(const QString& id, const fs::path& url) const
    {
        if (DuplicateGroupCard* c = card(id))
            for (DuplicateFileRow* row : c->rows())
                if (row->file().url == url)
                    return row;
        return nullptr;
    }

    // The members below are destroyed from last to first, so the view goes before the reveal
    // service it points to, and before the finder and the services. Keep the view last.
    support::DeferredServices fake;
    // Shared with the model, so the tests can still read the scans and answer one after the view
    // is gone.
    std::shared_ptr<DeferredFinder> finder = std::make_shared<DeferredFinder>();
    RecordingReveal reveal;
    std::unique_ptr<DuplicatesView> view;
};

// The page scrolls over the window's backdrop, not over a box of the palette's colour.
TEST_F(DuplicatesViewTest, ThePageLetsTheBackdropShowThrough)
{
    auto* area = view->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // QScrollArea::setWidget turns this on for the widget it is given, so the view has to turn it
    // off after that call. The viewport is a second layer that could hide the backdrop, hence both
    // checks.
    EXPECT_FALSE(area->widget()->autoFillBackground());
    EXPECT_FALSE(area->viewport()->autoFillBackground());
}

TEST_F(DuplicatesViewTest, WithoutFoldersNothingCanStart)
{
    // With none of the usual folders on the disk the model starts with no folder at all, so there
    // are no chips and nothing to scan.
    build({});
    ASSERT_NE(view->headerScanButton(), nullptr);
    EXPECT_FALSE(view->startButton()->isEnabled());
    EXPECT_FALSE(view->headerScanButton()->isEnabled());
    EXPECT_TRUE(view->chips().empty());
    // Projects is not on this disk either, as exists() says no to it, yet both buttons come alive:
    // they follow the list of chosen folders.
    model().addFolders({home() / "Projects"});
    EXPECT_TRUE(view->startButton()->isEnabled());
    EXPECT_TRUE(view->headerScanButton()->isEnabled());
}

TEST_F(DuplicatesViewTest, BeforeTheFirstScanItInvites)
{
    // Showing the view is part of the check: a scan begun on show would appear in the finder's
    // list on the next line.
    view->show();
    EXPECT_TRUE(finder->scans.empty()) << "nothing scans by itself";
    EXPECT_TRUE(view->showsIdleHeadline());
    EXPECT_FALSE(view->startButton()->isHidden());
    EXPECT_TRUE(view->statusEyebrow()->isHidden());
    EXPECT_EQ(view->shownResults(), RV::idle);
    // An ASSERT, because the next line goes through the pointer; emptyState() is null in the
    // states that have no such block.
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_EQ(view->emptyState()->title(), localized(QStringLiteral("dup.idle.title")));
    EXPECT_EQ(view->minimumSizeNote(), localizedFormat(QStringLiteral("dup.minimumSize"),
                                                       {formatBytes(DuplicatesViewModel::kMinimumFileSize)}));
    EXPECT_TRUE(view->selectionBar()->isHidden());
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.scan")));
    ASSERT_EQ(view->chips().size(), 3u);
    // The set given to build() sorts Documents before Downloads, so finding Downloads first shows
    // that the chips keep the model's order and not the set's.
    EXPECT_EQ(view->chips()[0]->name(), QStringLiteral("Downloads"));
}

TEST_F(DuplicatesViewTest, DuringAScanOnlyStopIsOffered)
{
    view->show();
    view->startButton()->click();
    // Stops the test here if the click started nothing: report() and the check on the token below
    // both need this entry.
    ASSERT_EQ(finder->scans.size(), 1u);
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.stop")));
    EXPECT_TRUE(view->headerScanButton()->isEnabled());
    // What would change the folders is shut while they are being scanned: Reset, Add folder and
    // the remove button of each chip.
    EXPECT_FALSE(view->resetButton()->isEnabled());
    EXPECT_FALSE(view->addFolderButton()->isEnabled());
    for (FolderChip* chip : view->chips())
        EXPECT_FALSE(chip->removeEnabled());
    EXPECT_FALSE(view->showsIdleHeadline());
    EXPECT_EQ(view->heroFigureText(), formatBytes(0));
    EXPECT_TRUE(view->showsProgress());
    // While a scan runs the results area holds neither results nor an empty state; "nothing" is a
    // state of its own, apart from idle and from empty.
    EXPECT_EQ(view->shownResults(), RV::nothing);
    EXPECT_EQ(view->emptyState(), nullptr);
    EXPECT_EQ(view->statusEyebrow()->color(), Theme::accent());

    // Before the first report there is no total to measure against, so the bar runs without a
    // value.
    EXPECT_TRUE(view->progressIndeterminate());
    // The caption takes the 10 and the 40 of this report as files done and files in all; the two
    // zeros are byte counts that only the next phase fills.
    report({Phase::quickHash, 40, 10, 40, 0, 0});
    EXPECT_FALSE(view->progressIndeterminate());
    EXPECT_EQ(view->progressCaption(), localizedFormat(QStringLiteral("dup.phase.quick"), {qint64(10), qint64(40)}));
    // Here the caption goes by bytes, 3,000,000 of 6,000,000, and not by the 1 of 4 files. The bar
    // stands at 0.65, above both the half of the bytes and the quarter of the files, so it does
    // not show this phase's share alone.
    report({Phase::fullHash, 40, 1, 4, 3'000'000, 6'000'000});
    EXPECT_NEAR(view->progressValue(), 0.65, 1e-9);
    EXPECT_EQ(view->progressCaption(),
              localizedFormat(QStringLiteral("dup.phase.full"), {formatBytes(3'000'000), formatBytes(6'000'000)}));

    // Stop from the header: a stopped scan without groups shows no empty state.
    view->headerScanButton()->click();
    // The finder never answers this scan, and nothing is settled between the click and these
    // checks: the token is cancelled and the screen changes within the click itself, without
    // waiting for the scan to wind down.
    EXPECT_TRUE(finder->scans[0].cancel->isCancelled());
    EXPECT_EQ(view->shownResults(), RV::cancelledEmpty);
    EXPECT_EQ(view->emptyState(), nullptr);
    EXPECT_EQ(view->statusEyebrow()->color(), Theme::warning());
    EXPECT_TRUE(view->resetButton()->isEnabled());
}

// Add folder changes the folders card, so it sits in that card's header after Reset; the
// window's header holds only Scan or Stop.
TEST_F(DuplicatesViewTest, AddFolderSitsBesideResetInTheFoldersCard)
{
    view->resize(900, 700);
    view->show();
    // The layout has to have run before positions are compared; until then the buttons have no
    // real places.
    QApplication::processEvents();
    SoftCapsuleButton* add = view->addFolderButton();
    TextButton* reset = view->resetButton();
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(view->headerActions()->isAncestorOf(add));
    // The same parent is what puts the two in one header; the boxes below compare only where they
    // are drawn.
    EXPECT_EQ(add->parentWidget(), reset->parentWidget());
    EXPECT_TRUE(add->isVisibleTo(view.get()));
    // One row: their middles level, Add folder after Reset in reading order.
    const QRect addBox(add->mapTo(view.get(), QPoint()), add->size());
    // Both boxes are mapped to the view, so they can be compared whatever widget holds the
    // buttons.
    const QRect resetBox(reset->mapTo(view.get(), QPoint()), reset->size());
    // One pixel of slack, since the middle of an even height and that of an odd one round
    // differently.
    EXPECT_LE(std::abs(addBox.center().y() - resetBox.center().y()), 1);
    EXPECT_GT(addBox.left(), resetBox.right());
    // The search goes through nested children as well. Labels and plain containers pass; a button
    // passes only if it is the Scan button.
    const QList<QWidget*> inHeader = view->headerActions()->findChildren<QWidget*>();
    EXPECT_TRUE(std::all_of(inHeader.begin(), inHeader.end(), [&](QWidget* w) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        return !button || button == view->headerScanButton();
    }));
}

TEST_F(DuplicatesViewTest, NothingFoundShowsTheEmptyState)
{
    view->startButton()->click();
    answer({});
    EXPECT_EQ(view->shownResults(), RV::empty);
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_EQ(view->emptyState()->title(), localized(QStringLiteral("dup.empty.title")));
    // Smaller identical files may remain: the message says how small is left out.
    const QString minimum = formatBytes(DuplicatesViewModel::kMinimumFileSize);
    // The wording is checked in full, then once more for the size itself: a translation that lost
    // its placeholder would still match the first check, as both sides would lack the figure.
    EXPECT_EQ(view->emptyState()->message(), localizedFormat(QStringLiteral("dup.empty.minimum"), {minimum}));
    EXPECT_TRUE(view->emptyState()->message().contains(minimum));
    EXPECT_EQ(view->statusEyebrow()->color(), Theme::success());
    // The view was never shown in this test, so isVisible() would be false whatever the bar does.
    // isHidden() tells whether the bar itself was hidden, and works without a window.
    EXPECT_TRUE(view->selectionBar()->isHidden());
}

TEST_F(DuplicatesViewTest, ResultsListAPageAtATime)
{
    std::vector<DuplicateGroup> groups;
    // One group more than the 60 cards of a page, so the second page holds a single card. Each
    // group has two copies under different folders.
    for (int i = 0; i < 61; ++i)
        groups.push_back(groupOf(QStringLiteral("g%1").arg(i), 1'000'000,
                                 {home() / "Documents" / std::to_string(i), home() / "Downloads" / std::to_string(i)}));
    view->show();
    view->startButton()->click();
    answer(groups, true);
    EXPECT_EQ(view->shownResults(), RV::results);
    EXPECT_EQ(view->cards().size(), 60u);
    EXPECT_FALSE(view->showMoreButton()->isHidden());
    EXPECT_FALSE(view->truncatedBanner()->isHidden());
    // The summary counts the whole result, 61 groups with one spare copy each, and not the 60
    // cards listed so far.
    EXPECT_EQ(view->summaryText(), localizedFormat(QStringLiteral("dup.summary"), {qint64(61), qint64(61)}));

    // A QPointer turns null when its card is deleted. A plain pointer could match by chance if a
    // rebuilt card got the same address.
    QPointer<DuplicateGroupCard> first = view->cards().front();
    view->showMoreButton()->click();
    EXPECT_EQ(view->cards().size(), 61u);
    EXPECT_EQ(view->cards().front(), first.data()) << "the listed cards stay";
    EXPECT_TRUE(view->showMoreButton()->isHidden());
    // The new page is shown and laid out under the last card at once, and stays so.
    for (int round = 0; round < 2; ++round) {
        const DuplicateGroupCard* last = view->cards()[59];
        const DuplicateGroupCard* added = view->cards()[60];
        EXPECT_TRUE(added->isVisible()) << round;
        EXPECT_EQ(added->width(), last->width()) << round;
        EXPECT_GT(added->height(), 0) << round;
        // QRect::bottom() is y + height - 1, so the 1 leads to the first free pixel and the 12 is
        // the gap between cards. A card at y 100 with height 50 has its bottom at 149, and the
        // next one starts at 162.
        EXPECT_EQ(added->y(), last->geometry().bottom() + 1 + 12) << round;
        QCoreApplication::processEvents();
    }
}

TEST_F(DuplicatesViewTest, TheBarAndClearFollowTheChoice)
{
    view->startButton()->click();
    answer(sample());
    EXPECT_FALSE(view->selectionBar()->isHidden()) << "present with groups, even with nothing chosen";
    EXPECT_TRUE(view->clearSelectionButton()->isHidden());
    EXPECT_FALSE(view->reviewButton()->isEnabled());

    // From here the choice is made through the bar's own button, so the test covers the way from
    // the click to the model and back to the bar.
    view->selectDuplicatesButton()->click();
    EXPECT_FALSE(view->clearSelectionButton()->isHidden());
    EXPECT_TRUE(view->reviewButton()->isEnabled());
    // Two files and not three: a's view-only copy is left out, so the total is 5,000,000 +
    // 2,000,000.
    EXPECT_EQ(view->selectionText(),
              localizedFormat(QStringLiteral("dup.selected"), {qint64(2), formatBytes(7'000'000)}));
    view->clearSelectionButton()->click();
    EXPECT_TRUE(model().selection().empty());
    EXPECT_TRUE(view->clearSelectionButton()->isHidden());
}

TEST_F(DuplicatesViewTest, ACardNamesItsKeeperAndTheWastedSpace)
{
    view->startButton()->click();
    answer(sample());
    DuplicateGroupCard* a = card("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->titleText(), QStringLiteral("a.pdf"));
    EXPECT_EQ(a->copiesText(), localizedFormat(QStringLiteral("dup.copies"), {qint64(3), formatBytes(2'000'000)}));
    // Wasted is what the copies beyond the kept one take: (3 - 1) x 2,000,000 = 4,000,000. The
    // view-only copy counts here although it cannot be chosen.
    EXPECT_EQ(a->wastedText(), localizedFormat(QStringLiteral("dup.wasted"), {formatBytes(4'000'000)}));
    ASSERT_EQ(a->rows().size(), 3u);
    // The kept copy is listed first on its card.
    EXPECT_EQ(a->rows()[0]->file().url, home() / "Documents/a.pdf");
}

TEST_F(DuplicatesViewTest, RowsOfferWhatTheirCopyAllows)
{
    view->startButton()->click();
    answer(sample());
    // The clicks below go to points inside the rows, so the rows need their real sizes first.
    view->show();
    settle();
    DuplicateFileRow* keeper = row("a", home() / "Documents/a.pdf");
    DuplicateFileRow* copy = row("a", home() / "Downloads/a.pdf");
    DuplicateFileRow* viewOnly = row("a", home() / "Projects/a.pdf");
    ASSERT_TRUE(keeper && copy && viewOnly);

    // The keeper: badge, no tick, and the menu only reveals.
    EXPECT_TRUE(keeper->isKeeper());
    EXPECT_FALSE(keeper->isCheckable());
    const DuplicateFileRow::Geometry kept = keeper->geometry();
    EXPECT_FALSE(kept.keptBadge.isNull());
    EXPECT_TRUE(kept.lock.isNull());
    EXPECT_TRUE(kept.keepThis.isNull());
    // With no parent given nothing else deletes the menu, so the test holds it.
    std::unique_ptr<QMenu> menu(keeper->makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), localized(QStringLiteral("common.showInFinder")));
    // A press where the tick would be must leave the choice alone: the kept copy can never be
    // chosen for removal.
    QTest::mouseClick(keeper, Qt::LeftButton, {}, kept.checkbox.center().toPoint());
    EXPECT_TRUE(model().selection().empty());

    // A removable copy ticks from its box.
    const DuplicateFileRow::Geometry free = copy->geometry();
    EXPECT_TRUE(free.lock.isNull());
    // QTest takes the point in the row's own coordinates, the same ones geometry() uses, so no
    // mapping is needed.
    QTest::mouseClick(copy, Qt::LeftButton, {}, free.checkbox.center().toPoint());
    EXPECT_TRUE(copy->isChecked());

    // A view-only copy: the lock, no tick, but it may be kept; it then heads its card.
    const DuplicateFileRow::Geometry locked = viewOnly->geometry();
    EXPECT_FALSE(locked.lock.isNull());
    EXPECT_FALSE(viewOnly->isCheckable());
    QTest::mouseClick(viewOnly, Qt::LeftButton, {}, locked.checkbox.center().toPoint());
    EXPECT_FALSE(viewOnly->isChecked());
    menu.reset(viewOnly->makeContextMenu(nullptr));
    // One entry more than the kept copy's menu, which only reveals.
    EXPECT_EQ(menu->actions().size(), 2);
    QTest::mouseClick(viewOnly, Qt::LeftButton, {}, locked.keepThis.center().toPoint());
    EXPECT_TRUE(viewOnly->isKeeper());
    // The very same row object moves to the front. The pointers taken above stay good for the
    // checks that follow, which would not hold if the card rebuilt its rows when the kept copy
    // changes.
    EXPECT_EQ(card("a")->rows().front(), viewOnly);
    EXPECT_FALSE(keeper->isKeeper());
    EXPECT_FALSE(keeper->isChecked()) << "the former keeper is not chosen for it";

    // Reveal asks the file manager, and changes no choice.
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->geometry().reveal.center().toPoint());
    // Exactly one entry: this click was recorded, and none of the earlier clicks on ticks and
    // "Keep this copy" revealed anything.
    EXPECT_EQ(reveal.revealed, (std::vector<fs::path>{home() / "Downloads/a.pdf"}));
    EXPECT_TRUE(copy->isChecked());
}

TEST_F(DuplicatesViewTest, RowPartsMirrorInRightToLeft)
{
    // The static geometry() needs only a size, two flags and a direction, so the places can be
    // checked without a row or a window.
    const QSizeF size(500, 34);
    const auto ltr = DuplicateFileRow::geometry(size, false, false, Qt::LeftToRight);
    const auto rtl = DuplicateFileRow::geometry(size, false, false, Qt::RightToLeft);
    EXPECT_LT(ltr.checkbox.left(), ltr.path.left());
    EXPECT_LT(ltr.path.right(), ltr.lock.left());
    EXPECT_LT(ltr.keepThis.right(), ltr.reveal.left());
    // Mirroring turns a left edge into a right one at width minus x: a box starting at 12 in a row
    // 500 wide has to end at 488.
    EXPECT_DOUBLE_EQ(rtl.checkbox.right(), size.width() - ltr.checkbox.left());
    EXPECT_DOUBLE_EQ(rtl.reveal.left(), size.width() - ltr.reveal.right());
    // The path gets the room the other parts leave; this guards against it being squeezed to
    // nothing when the sides are swapped.
    EXPECT_GT(rtl.path.width(), 100);
}

// In Arabic the note under the folders keeps each path it names reading left to right, as the
// isolates around them ask, on one line and wrapped. A path whose isolate were lost would be
// drawn as two runs, "cache" left of "~/." read backwards.
TEST_F(DuplicatesViewTest, TheSkippedFoldersNoteKeepsItsPathsInArabic)
{
    InterfaceLanguage language;
    // The language is set before build() so that the view's labels are made with the Arabic texts.
    InterfaceLanguage::use(Lang::ar);
    build({home() / "Downloads"});
    view->setLayoutDirection(Qt::RightToLeft);
    const QString note = localized(QStringLiteral("dup.libraryExcluded"));
    QLabel* label = nullptr;
    // The label is found by its text, so the test needs no accessor for it; if the view worded the
    // note otherwise, the label would stay null.
    for (QLabel* candidate : view->findChildren<QLabel*>())
        if (candidate->text() == note)
            label = candidate;
    ASSERT_NE(label, nullptr);
    // The wide view and the narrow one give the note different room, which covers both the single
    // line and the wrapped text.
    for (const int width : {900, 420}) {
        view->resize(width, 800);
        view->show();
        settle();
        const std::vector<QString> runs = support::DrawnText(*label).texts();
        // The bar between runs makes a split show: a path drawn as "~/." and "cache" becomes
        // "~/.|cache" or "cache|~/.", and neither contains "~/.cache".
        const QString drawn = QStringList(runs.begin(), runs.end()).join(QLatin1Char('|'));
        for (const QString& path : {QStringLiteral("~/.cache"), QStringLiteral("~/.config")})
            EXPECT_TRUE(drawn.contains(path)) << width << " " << drawn.toStdString();
    }
}

TEST_F(DuplicatesViewTest, AFileWithoutADateShowsTheDash)
{
    DuplicateFile file = fileAt(home() / "Downloads/x", 10);
    // The date is optional; clearing it stands for a file whose date could not be given.
    file.modified.reset();
    // The row is made on its own, for a group id the model has no result for, so it must cope with
    // a group that cannot be found.
    DuplicateFileRow row(model(), QStringLiteral("none"), file, reveal);
    EXPECT_EQ(row.dateText(), localizedFormat(QStringLiteral("dup.modified"), {formatDate(std::nullopt)}));
}

TEST_F(DuplicatesViewTest, ReviewOpensTheSheetAndItsKeysAnswer)
{
    view->show();
    view->startButton()->click();
    answer(sample());
    // The choice is made on the model directly, as the bar's button has its own test; only the
    // review is driven through the view here.
    model().selectDuplicates();
    view->reviewButton()->click();
    ASSERT_NE(view->reviewSheet(), nullptr);
    EXPECT_EQ(view->reviewSheet()->summaryText(),
              localizedFormat(QStringLiteral("dup.sheet.summary"), {qint64(2), formatBytes(7'000'000)}));
    // A screen reader hears a dialog by its heading and a list of what it removes.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(view->reviewSheet());
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), localized(QStringLiteral("dup.sheet.title")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->reviewSheet()->list())->text(QAccessible::Name),
              localized(QStringLiteral("comp.confirm.itemsToDelete")));

    QTest::keyClick(view->reviewSheet(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(view->reviewSheet(), nullptr);
    // The flag in the model has to fall together with the sheet, or the second click on Review
    // below would find it already set.
    EXPECT_FALSE(model().showConfirm());
    EXPECT_TRUE(finder->trashes.empty());

    view->reviewButton()->click();
    ASSERT_NE(view->reviewSheet(), nullptr);
    QTest::keyClick(view->reviewSheet(), Qt::Key_Return);
    // The answer to Return is not complete when keyClick returns, so the keys are settled first
    // and then the view, before the sheet is looked for.
    support::settleKeys();
    settle();
    EXPECT_EQ(view->reviewSheet(), nullptr);
    ASSERT_EQ(finder->trashes.size(), 1u);
    // The finder holds the move unanswered, so the model stays cleaning and the buttons that could
    // start a second one stay shut.
    EXPECT_TRUE(model().isCleaning());
    EXPECT_FALSE(view->reviewButton()->isEnabled());
    EXPECT_FALSE(view->selectDuplicatesButton()->isEnabled());
}

// The review's list shows the kept copy of each group above the copies that go: a screen reader
// hears which one stays, as the list shows it, and the size of each one that goes, never a kept
// copy as one more item to remove.
TEST_F(DuplicatesViewTest, TheReviewListTellsTheKeptCopyFromTheCopiesThatGo)
{
    view->show();
    view->startButton()->click();
    answer(sample());
    model().selectDuplicates();
    view->reviewButton()->click();
    ASSERT_NE(view->reviewSheet(), nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->reviewSheet()->list());
    ASSERT_NE(list, nullptr);
    // Name and description are kept as a pair for each line, in the list's order, so a wrong role,
    // a wrong order or an extra line all fail the one comparison at the end.
    std::vector<std::pair<std::string, std::string>> heard;
    for (int i = 0; i < list->childCount(); ++i)
        heard.emplace_back(list->child(i)->text(QAccessible::Name).toStdString(),
                           list->child(i)->text(QAccessible::Description).toStdString());
    const QString keeping = localized(QStringLiteral("dup.sheet.keeping"));
    // Paths are heard in the form the screen shows them, so the expected ones pass through the
    // same safeDisplayPath().
    const auto line = [&](const char* path, const QString& said) {
        return std::make_pair(safeDisplayPath(home() / path).toStdString(), said.toStdString());
    };
    // Each group gives its kept copy and then the one that goes. Projects/a.pdf has no line: it is
    // neither kept nor chosen, and the list does not mention it.
    const std::vector<std::pair<std::string, std::string>> expected{
        line("Pictures/b.jpg", keeping), line("Downloads/b.jpg", formatBytes(5'000'000)),
        line("Documents/a.pdf", keeping), line("Downloads/a.pdf", formatBytes(2'000'000))};
    EXPECT_EQ(heard, expected);
}

TEST_F(DuplicatesViewTest, AddFolderTakesThePickersFolders)
{
    int asked = 0;
    // This local hides the fixture's answer() within the test. The picker captures it by
    // reference, so emptying it later changes what the next click gets.
    std::vector<fs::path> answer{home() / "Projects", home() / "Documents"};
    view->setFolderPicker([&](QWidget*, const fs::path& start) {
        ++asked;
        EXPECT_EQ(start, home());
        return answer;
    });
    view->addFolderButton()->click();
    EXPECT_EQ(asked, 1);
    // Four and not five: Documents was already among the three folders, and picking it again adds
    // no second chip.
    ASSERT_EQ(view->chips().size(), 4u);
    EXPECT_EQ(view->chips().back()->root(), home() / "Projects");

    answer.clear();   // cancelled
    view->addFolderButton()->click();
    EXPECT_EQ(view->chips().size(), 4u);

    // A chip's own button takes its folder off.
    FolderChip* chip = view->chips().back();
    // The view was never shown, so no layout has sized the chip; it needs its own size before
    // removeRect() gives a place to click.
    chip->resize(chip->sizeHint());
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->removeRect().center().toPoint());
    EXPECT_EQ(model().roots().size(), 3u);
}

TEST_F(DuplicatesViewTest, LeavingDuringAScanStopsIt)
{
    view->startButton()->click();
    // The token is copied out first, as it must be looked at after the view has gone.
    const CancellationTokenPtr token = finder->scans.at(0).cancel;
    view.reset();
    EXPECT_TRUE(token->isCancelled());
    // The answer comes after the view and its model were destroyed. It must find nobody to deliver
    // to, and settle() gives a stray delivery the chance to show itself.
    finder->scans[0].reply.resolve(DuplicateScanResult{sample(), 5, false, true});
    settle();
}

// ---- the review sheet's blocks ----

struct SectionCase {
    // Ends up in the test's name, where GoogleTest accepts only letters, digits and underscores.
    const char* name;
    std::vector<const char*> files;   // what goes
    // Each entry is the index of a group and then the indexes, within that group, of the files
    // that go.
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> sections;
};

class DuplicatesSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DuplicatesSections, OneBlockPerGroupWithFilesThatGo)
{
    const std::vector<DuplicateGroup> groups{groupOf("x", 10, {"/h/x1", "/h/x2", "/h/x3"}),
                                             groupOf("y", 20, {"/h/y1", "/h/y2"}),
                                             groupOf("z", 30, {"/h/z1", "/h/z2"})};
    std::vector<DuplicateFile> files;
    // Each file gets size 10, though groups y and z have 20 and 30. The cases still expect blocks
    // for them, so files are matched to groups by path and not by size.
    for (const char* path : GetParam().files)
        files.push_back(fileAt(path, 10));
    std::vector<DuplicatesReviewSheet::ReviewSection> expected;
    for (const auto& [group, indexes] : GetParam().sections)
        expected.push_back({group, indexes});
    EXPECT_EQ(DuplicatesReviewSheet::sections(files, groups), expected);
}

// In the second case z2, x3 and x2 go, in that order. The blocks follow the groups instead: x is
// group 0 with its files 1 and 2, then z is group 2 with its file 1, and y gives no block. The
// last case has a path from no group, which is dropped without disturbing x2.
INSTANTIATE_TEST_SUITE_P(
    Review, DuplicatesSections,
    ::testing::Values(SectionCase{"Nothing", {}, {}},
                      SectionCase{"InTheGroupsOrder", {"/h/z2", "/h/x3", "/h/x2"}, {{0, {1, 2}}, {2, {1}}}},
                      SectionCase{"AGroupWithNothingGoingHasNoBlock", {"/h/y2"}, {{1, {1}}}},
                      SectionCase{"StraysAreInNoBlock", {"/elsewhere/q", "/h/x2"}, {{0, {1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicatesViewTest, ReturnAndEnterBothOpenTheReview)
{
    view->show();
    view->activateWindow();
    // Focus and shortcuts depend on the window being active, and a window system may grant that
    // late, so wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->startButton()->click();
    answer(sample());
    model().selectDuplicates();
    // Qt has two separate keys here: Return on the main block, and Enter on the number pad, which
    // also carries the keypad modifier. A shortcut bound to one does not answer the other.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        // Closing the sheet in the previous round may leave the window inactive, so it is
        // activated again for each key.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        // With no button focused (a focused button takes Return for itself).
        view->setFocus();
        QTest::keyClick(view.get(), key, modifiers);
        settle();
        ASSERT_NE(view->reviewSheet(), nullptr) << key;
        view->reviewSheet()->reject();
        settle();
        ASSERT_EQ(view->reviewSheet(), nullptr);
    }
    EXPECT_TRUE(finder->trashes.empty());
}

TEST_F(DuplicatesViewTest, TheSheetSummaryCountsStraysAndAnEmptySheetCannotConfirm)
{
    const std::vector<DuplicateGroup> groups{groupOf("x", 10, {"/h/x1", "/h/x2"})};
    int confirmed = 0;
    int cancelled = 0;
    // One file of the group and one that belongs to no group. The summary counts both, 2 files and
    // 10 + 5 = 15 bytes, while the list shows just x1 as kept and x2 as going.
    DuplicatesReviewSheet sheet({fileAt("/h/x2", 10), fileAt("/elsewhere/q", 5)}, groups,
                                [](const DuplicateGroup& group) { return group.files.front().url; },
                                [&] { ++confirmed; }, [&] { ++cancelled; });
    EXPECT_EQ(sheet.summaryText(), localizedFormat(QStringLiteral("dup.sheet.summary"), {qint64(2), formatBytes(15)}));
    EXPECT_EQ(sheet.list()->model()->rowCount(), 2) << "the kept line and the one file of the group";
    EXPECT_EQ(sheet.list()->model()->index(0, 0).data().toString(), QStringLiteral("/h/x1"));

    // No keeper function is given, so the sheet must not ask for a kept copy when no file goes.
    // Both sheets share the counters, which are still at zero here.
    DuplicatesReviewSheet empty({}, groups, {}, [&] { ++confirmed; }, [&] { ++cancelled; });
    EXPECT_EQ(empty.list()->model()->rowCount(), 0);
    EXPECT_FALSE(empty.confirmButton()->isEnabled());
    // Return is the confirming key, so a disabled button is not enough: the key has to do nothing
    // as well. Escape must go on working, or the sheet could not be left by keyboard.
    QTest::keyClick(&empty, Qt::Key_Return);
    EXPECT_EQ(confirmed, 0);
    QTest::keyClick(&empty, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(DuplicatesViewTest, TheReviewSitsOnTheScreensWindow)
{
    support::SheetHost host(view.get());
    view->startButton()->click();
    answer(sample());
    model().selectDuplicates();
    view->reviewButton()->click();
    ASSERT_NE(view->reviewSheet(), nullptr);
    // The place of the sheet can be judged only once the window system has shown it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->reviewSheet()));
    support::expectSeatedOn(view->reviewSheet(), host.window());
    // The sheet is closed before the host goes out of scope at the end of the test.
    QTest::keyClick(view->reviewSheet(), Qt::Key_Escape);
    settle();
}

namespace {

// The selectable path fields the review has built so far.
QList<QTextEdit*> pathFields(const DuplicatesReviewSheet& sheet)
{
    // The fields are picked by object name, so the sheet must go on giving them this one. Only
    // fields already built are found: a line out of view may have none.
    return sheet.list()->findChildren<QTextEdit*>(QStringLiteral("reviewPath"));
}

} // namespace

TEST(DuplicatesReviewPaths, APathOfThreeHundredCharactersShowsWholeAndSelectable)
{
    // Long folder names with no spaces, so nothing short of breaking inside a name fits a line.
    std::string deep = "/home/sam";
    // Each round adds 1 + 36 + 8 = 45 characters to the first 9. Six rounds give 279, which is
    // still under 280, so a seventh brings it to 324, long enough for both cuts below.
    while (deep.size() < 280)
        deep += "/" + std::string(36, char('a' + deep.size() % 26)) + "_archive";
    // The cuts allow for the length of each file name: 290 + 9 and 288 + 11 both make 299, the
    // least that the ASSERTs below accept.
    const fs::path kept = deep.substr(0, 290) + "/kept.iso";
    const fs::path goes = deep.substr(0, 288) + "/copy-2.iso";
    ASSERT_GE(kept.native().size(), 299u);
    ASSERT_GE(goes.native().size(), 299u);
    const std::vector<DuplicateGroup> groups{groupOf("x", 10, {kept, goes})};

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        DuplicatesReviewSheet sheet({fileAt(goes, 10)}, groups,
                                    [](const DuplicateGroup& group) { return group.files.front().url; }, [] {}, [] {});
        sheet.setLayoutDirection(direction);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        settle();
        const QList<QTextEdit*> fields = pathFields(sheet);
        // One field for the kept copy and one for the copy that goes; the sheet must be tall
        // enough to have both built at once.
        ASSERT_EQ(fields.size(), 2) << "both lines are in view";
        std::set<std::string> shown;
        for (QTextEdit* field : fields) {
            const QString text = field->toPlainText();
            shown.insert(text.toStdString());
            EXPECT_TRUE(field->isVisible());
            EXPECT_TRUE(field->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
            EXPECT_TRUE(field->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
            // Wrapped over several lines, every one of them inside the field and the field
            // inside its line of the list.
            const QSizeF laidOut = field->document()->size();
            // More than two and a half line heights means at least three lines. A path cut short
            // to fit on one line would fail here.
            EXPECT_GT(laidOut.height(), 2.5 * QFontMetricsF(field->font()).height()) << text.toStdString();
            EXPECT_LE(laidOut.height(), field->height()) << text.toStdString();
            EXPECT_LE(laidOut.width(), field->width()) << text.toStdString();
            // The field sits inside the list, so its box is mapped to the viewport first; a field
            // reaching past an edge would have part of its path cut off.
            const QRect inList(field->mapTo(sheet.list()->viewport(), QPoint(0, 0)), field->size());
            EXPECT_TRUE(sheet.list()->viewport()->rect().contains(inList));
            QTextCursor all(field->document());
            all.select(QTextCursor::Document);
            // Qt puts a paragraph separator in selectedText() where a selection crosses a break.
            // Equal texts show that the wrapping adds no break to the path, so what is copied is
            // the path itself.
            EXPECT_EQ(all.selectedText(), text);
        }
        EXPECT_EQ(shown, (std::set<std::string>{kept.native(), goes.native()})) << "whole paths, never elided";
    }
}

// The review of one pair, /h/x1 kept and /h/x2 going, shown, counting its answers.
std::unique_ptr<DuplicatesReviewSheet> pairReview(int& confirmed, int& cancelled)
{
    const std::vector<DuplicateGroup> groups{groupOf("x", 10, {"/h/x1", "/h/x2"})};
    // The counters are captured by reference, so the caller has to declare them before the sheet
    // that is returned, and keep them for as long as it lives.
    auto sheet = std::make_unique<DuplicatesReviewSheet>(
        std::vector<DuplicateFile>{fileAt("/h/x2", 10)}, groups,
        [](const DuplicateGroup& group) { return group.files.front().url; }, [&confirmed] { ++confirmed; },
        [&cancelled] { ++cancelled; });
    sheet->show();
    return sheet;
}

TEST(DuplicatesReviewPaths, KeysInAPathFieldStillAnswerTheSheet)
{
    int confirmed = 0;
    int cancelled = 0;
    const std::unique_ptr<DuplicatesReviewSheet> sheet = pairReview(confirmed, cancelled);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    settle();
    const QList<QTextEdit*> fields = pathFields(*sheet);
    ASSERT_FALSE(fields.isEmpty());
    QTextEdit* field = fields.front();
    // A QTextEdit gets its mouse events through its viewport, so the click goes there and not to
    // the field.
    QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), field) << "a click puts the keyboard in the path, to select it";

    // Tab leaves the path for the sheet's buttons; Escape cancels as anywhere in the sheet.
    QTest::keyClick(field, Qt::Key_Tab);
    // A QTextEdit left to its defaults keeps Tab for its own text, which would trap the keyboard
    // in the path.
    EXPECT_NE(QApplication::focusWidget(), field);
    // Tab has moved the focus on, so it is put back before Escape is tried from inside the field.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("/h/x1")) << "read only";
}

TEST(DuplicatesReviewPaths, ArabicFileNamesAreNotSetInTheFixedWidthFace)
{
    // The fixed-width face has Arabic glyphs but cannot join them; the field lays a path out in
    // one face, so a path with Arabic letters takes the interface face and any other keeps the
    // fixed-width one.
    const QString fixedFamily = QFontInfo(Theme::monospaceFont(11)).family();
    const struct {
        const char* path;
        bool fixedWidth;
    } cases[] = {
        {"/h/Documents/report-2024.pdf", true},
        {"/h/Documents/\u062a\u0642\u0631\u064a\u0631.pdf", false},
    };
    for (const auto& c : cases) {
        const fs::path going = c.path;
        const std::vector<DuplicateGroup> groups{groupOf("x", 10, {"/h/kept.pdf", going})};
        DuplicatesReviewSheet sheet({fileAt(going, 10)}, groups,
                                    [](const DuplicateGroup& group) { return group.files.front().url; }, [] {}, [] {});
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        settle();
        const QString wanted = QString::fromStdString(going.native());
        const QList<QTextEdit*> fields = pathFields(sheet);
        // The kept copy has a field as well, so the one to measure is found by its path.
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](QTextEdit* f) { return f->toPlainText() == wanted; });
        ASSERT_NE(field, fields.end()) << c.path;
        // Laid out in the face the field sets its text in.
        QTextLayout layout(wanted, (*field)->document()->defaultFont());
        // A QTextLayout has no glyph runs until a line has been laid out. One line without a set
        // width is enough, as only the faces matter.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        std::set<QString> faces;
        for (const QGlyphRun& run : layout.glyphRuns())
            faces.insert(run.rawFont().familyName());
        // For the Latin path the fixed-width face must be among those used. For the Arabic one it
        // must be missing altogether, so even the Latin letters of that path have to leave it.
        EXPECT_EQ(faces.count(fixedFamily) == 1, c.fixedWidth)
            << c.path << " set in " << QStringList(faces.begin(), faces.end()).join(u',').toStdString();
    }
}

TEST(DuplicatesReviewPaths, ThousandsOfCopiesBuildOnlyTheFieldsInView)
{
    std::vector<DuplicateGroup> groups;
    std::vector<DuplicateFile> going;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "scan_" + std::to_string(i) + ".pdf";
        groups.push_back(groupOf(QString::number(i), 100,
                                 {fs::path("/home/sam/Documents/Scans") / name, fs::path("/home/sam/Downloads") / name}));
        // The second file of each group goes and the first is kept, so 3000 groups make 6000 lines
        // in the list.
        going.push_back(groups.back().files.back());
    }
    DuplicatesReviewSheet sheet(going, groups, [](const DuplicateGroup& group) { return group.files.front().url; },
                                [] {}, [] {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    settle();
    QListView* list = sheet.list();
    ASSERT_EQ(list->model()->rowCount(), 6000);

    // Run at both ends of the list. It needs at least one field, as otherwise the loop would pass
    // with nothing to check, and then limits how many there are and how far they may lie from the
    // view.
    const auto expectOnlyNearView = [&](const char* where) {
        const QList<QTextEdit*> fields = pathFields(sheet);
        EXPECT_GT(fields.size(), 0) << where;
        EXPECT_LT(fields.size(), 80) << where << ": a few screens' worth at most";
        // Four viewport heights are allowed above and below. With a viewport 400 pixels high, the
        // centre of a field may lie from -1600 to 1999.
        const QRect near = list->viewport()->rect().adjusted(0, -4 * list->viewport()->height(), 0,
                                                              4 * list->viewport()->height());
        for (QTextEdit* field : fields)
            EXPECT_TRUE(near.contains(field->geometry().center())) << where;
    };
    expectOnlyNearView("at the top");

    // Jumps straight to the end, passing over thousands of lines; the limit on the fields must
    // hold there too, so neither the lines skipped nor those left behind may pile up.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    expectOnlyNearView("at the end");
    // Rows count from 0, so 5999 is the second line of the last group, whose number is 2999: the
    // copy in Downloads.
    const QModelIndex last = list->model()->index(5999, 0);
    ASSERT_NE(list->indexWidget(last), nullptr) << "the last line's field was built as it came into view";
    EXPECT_EQ(qobject_cast<QTextEdit*>(list->indexWidget(last))->toPlainText(),
              QStringLiteral("/home/sam/Downloads/scan_2999.pdf"));
}

// One test for each way of striking a key; the stroke itself says whether it should count as an
// answer.
class DuplicatesReviewReturn : public ::testing::TestWithParam<support::KeyStroke> {};

TEST_P(DuplicatesReviewReturn, MovesOnlyOnACleanPressAndReleaseAndOnCancelOnlyCancels)
{
    for (const bool onCancel : {false, true}) {
        int confirmed = 0;
        int cancelled = 0;
        const std::unique_ptr<DuplicatesReviewSheet> sheet = pairReview(confirmed, cancelled);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // Without this the sheet keeps the focus it opened with, and an answer is expected to
        // confirm.
        if (onCancel) {
            sheet->cancelButton()->setFocus();
            ASSERT_EQ(sheet->focusWidget(), sheet->cancelButton());
        }
        support::sendStroke(sheet.get(), GetParam());
        // A stroke that answers gives confirmed 1 and cancelled 0 at first, and 0 and 1 on Cancel.
        // A stroke that does not answer leaves both at 0 each time. The sheet and its counters are
        // new for each round.
        EXPECT_EQ(confirmed, !onCancel && GetParam().answers ? 1 : 0) << (onCancel ? "on Cancel" : "");
        EXPECT_EQ(cancelled, onCancel && GetParam().answers ? 1 : 0) << (onCancel ? "on Cancel" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Review, DuplicatesReviewReturn, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// The copies of a group share a file name, and every row has the same "Keep this copy" and reveal
// button: a screen reader hears each row by its place in the group and whether it is the kept
// one, and each button with the row's path; choosing another keeper is heard on both rows.
TEST_F(DuplicatesViewTest, TheCopiesOfAGroupAreHeardByTheirPlaceAndTheKeptOne)
{
    keyboard::showActive(*view);
    ASSERT_TRUE(keyboard::tabTo(*view, view->startButton()));
    QTest::keyClick(view->startButton(), Qt::Key_Return);
    answer(sample());
    const QList<QWidget*> stops = ReadingOrder::stops(view.get());
    // Looks at the whole page with its results, not just the rows: each stop in reading order has
    // to be announced without fault.
    EXPECT_EQ(support::spokenFaults(std::vector<QWidget*>(stops.begin(), stops.end())), std::vector<std::string>{});

    // A copy of the list in its order before the change, so rows[0] below is still the former kept
    // copy after the card has put another one first.
    const std::vector<DuplicateFileRow*> rows = card(QStringLiteral("a"))->rows();
    ASSERT_EQ(rows.size(), 3u);
    const auto heard = [](DuplicateFileRow* row) {
        return QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name);
    };
    const QString kept = localized(QStringLiteral("dup.keep"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(heard(rows[i]).startsWith(QStringLiteral("a.pdf"))) << i;
        // Places count from 1 for the listener, so row 0 must say 1 of 3.
        EXPECT_TRUE(heard(rows[i]).contains(localizedFormat(QStringLiteral("dup.copyPlace"), {qint64(i) + 1, qint64(3)})))
            << heard(rows[i]).toStdString();
        EXPECT_EQ(heard(rows[i]).contains(kept), rows[i]->isKeeper()) << heard(rows[i]).toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[i])->child(1)->text(QAccessible::Description),
                  rows[i]->pathText());
    }
    // The view-only copy, which may be kept although it cannot be ticked. The model is told
    // directly, so the rows must hear of the change from it and not from a click of their own.
    DuplicateFileRow* other = rows[2];
    model().setKeeper(other->file().url, QStringLiteral("a"));
    settle();
    EXPECT_TRUE(heard(other).contains(kept)) << heard(other).toStdString();
    EXPECT_FALSE(heard(rows[0]).contains(kept)) << heard(rows[0]).toStdString();
}

TEST_F(DuplicatesViewTest, TheKeyboardAloneReachesEveryPartOfARowAndTheReview)
{
    keyboard::showActive(*view);
    ASSERT_EQ(view->chips().size(), 3u);
    FolderChip* pictures = view->chips()[2];
    QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(pictures);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(QAccessible::Name), pictures->name());
    ASSERT_EQ(chip->childCount(), 1);
    EXPECT_EQ(chip->child(0)->text(QAccessible::Name), localized(QStringLiteral("dup.removeFolder")));
    // Copied now, because the chip may be gone once its folder has been dropped.
    const fs::path removed = pictures->root();
    ASSERT_TRUE(keyboard::tabTo(*view, pictures));
    // Return on a chip works its remove button, the one part it has.
    QTest::keyClick(pictures, Qt::Key_Return);
    settle();
    EXPECT_EQ(std::count(model().roots().begin(), model().roots().end(), removed), 0);

    ASSERT_TRUE(keyboard::tabTo(*view, view->startButton()));
    QTest::keyClick(view->startButton(), Qt::Key_Return);
    answer(sample());

    // A copy that may go: its tick, "Keep this copy" and reveal, each named and each by key.
    DuplicateFileRow* copy = nullptr;
    // Takes the first row that can be ticked instead of naming a path: a folder was just dropped,
    // and which copies may go depends on the folders.
    for (DuplicateGroupCard* c : view->cards())
        for (DuplicateFileRow* r : c->rows())
            if (!copy && r->isCheckable())
                copy = r;
    ASSERT_NE(copy, nullptr);
    QAccessibleInterface* parts = QAccessible::queryAccessibleInterface(copy);
    // The parts are in the order the arrow keys walk them: tick, "Keep this copy", reveal.
    ASSERT_EQ(parts->childCount(), 3);
    EXPECT_EQ(parts->child(0)->text(QAccessible::Name), copy->pathText());
    EXPECT_EQ(parts->child(0)->role(), QAccessible::CheckBox);
    EXPECT_EQ(parts->child(1)->text(QAccessible::Name), localized(QStringLiteral("dup.keepThis")));
    EXPECT_EQ(parts->child(2)->text(QAccessible::Name), localized(QStringLiteral("common.showInFinder")));

    ASSERT_TRUE(keyboard::tabTo(*view, copy));
    const bool ticked = copy->isChecked();
    QTest::keyClick(copy, Qt::Key_Space);
    // Compared with the state before the key and not with a fixed one, so the test holds whichever
    // way the tick stood.
    EXPECT_NE(copy->isChecked(), ticked);
    // From the tick, two steps right pass "Keep this copy" and stop on reveal, where Return
    // records the path. One step left leads back to "Keep this copy".
    QTest::keyClick(copy, Qt::Key_Right);
    QTest::keyClick(copy, Qt::Key_Right);
    QTest::keyClick(copy, Qt::Key_Return);
    EXPECT_EQ(reveal.revealed, std::vector<fs::path>{copy->file().url});
    QTest::keyClick(copy, Qt::Key_Left);
    QTest::keyClick(copy, Qt::Key_Return);
    EXPECT_TRUE(copy->isKeeper());
    // Return in the page can open the review, so a row must use up the Return it acts on and not
    // let it pass on.
    EXPECT_FALSE(view->reviewSheet());

    ASSERT_TRUE(keyboard::tabTo(*view, view->selectDuplicatesButton()));
    QTest::keyClick(view->selectDuplicatesButton(), Qt::Key_Return);
    ASSERT_TRUE(view->reviewButton()->isEnabled());
    ASSERT_TRUE(keyboard::tabTo(*view, view->reviewButton()));
    QTest::keyClick(view->reviewButton(), Qt::Key_Return);
    settle();
    ASSERT_NE(view->reviewSheet(), nullptr);
    EXPECT_TRUE(finder->trashes.empty()) << "nothing goes before the sheet is answered";
}

// Move to Trash ends the review and Review waits for the move: the keyboard stays where no key
// drops a folder from the scan or does anything else, through the move and after it.
TEST_F(DuplicatesViewTest, AfterMoveToTrashNoKeyDropsAFolder)
{
    keyboard::showActive(*view);
    ASSERT_TRUE(keyboard::tabTo(*view, view->startButton()));
    QTest::keyClick(view->startButton(), Qt::Key_Return);
    answer(sample());
    model().selectDuplicates();
    ASSERT_TRUE(keyboard::tabTo(*view, view->reviewButton()));
    QTest::keyClick(view->reviewButton(), Qt::Key_Return);
    settle();
    DuplicatesReviewSheet* sheet = view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    // Confirms from the button itself, so the focus is on a widget that is about to disappear
    // together with the sheet. Where it goes next is what this test is about.
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->confirmButton()));
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_EQ(view->reviewSheet(), nullptr);
    ASSERT_EQ(finder->trashes.size(), 1u);
    // focusWidget() is null while no window of the application is active, so the page must be
    // active again before the keys are tried.
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));

    // A copy, to compare with after each series of keys.
    const std::vector<fs::path> roots = model().roots();
    const auto pressKeys = [&](const char* when) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << when;
        for (FolderChip* chip : view->chips())
            EXPECT_NE(focused, chip) << when << ": on the chip of " << chip->root();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            // The focus is read again for each key, since the first one may have moved it.
            QTest::keyClick(QApplication::focusWidget(), key);
            support::settleKeys();
            settle();
        }
        EXPECT_EQ(model().roots(), roots) << when;
        EXPECT_EQ(view->reviewSheet(), nullptr) << when;
    };
    pressKeys("while the files move");
    // Only now does the move finish, with the outcome that fits the request held since the
    // confirmation; everything before ran while it was pending.
    finder->trashes.back().reply.resolve(DeferredFinder::outcomeFor(finder->trashes.back()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isCleaning(); }, 10'000));
    settle();
    pressKeys("after the move");
    // Still the one move from the confirmation: none of the keys began another.
    EXPECT_EQ(finder->trashes.size(), 1u);
}

// Scan for duplicates hides itself while it works: the keyboard waits where it stood, not on a
// folder's chip or Add folder that the window would pass it to, so the next keys drop no folder
// and open no picker, during the scan and after it.
TEST_F(DuplicatesViewTest, AfterScanByReturnNoKeyDropsAFolderOrOpensThePicker)
{
    int pickerOpened = 0;
    // Counts its calls and returns no folder, as a cancelled picker does, so the folders stay the
    // same and only the counter would betray an opened picker.
    view->setFolderPicker([&](QWidget*, const fs::path&) {
        ++pickerOpened;
        return std::vector<fs::path>{};
    });
    keyboard::showActive(*view);
    ASSERT_TRUE(keyboard::tabTo(*view, view->startButton()));
    QTest::keyClick(view->startButton(), Qt::Key_Return);
    settle();
    // If Return had not started the scan, the keys below would be tried on the idle page and prove
    // nothing.
    ASSERT_TRUE(model().isScanning());

    const std::vector<fs::path> roots = model().roots();
    const auto pressKeys = [&](const char* when) {
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            // Read and checked before each key, so a first key that moves the focus onto a chip is
            // caught before the second is pressed there.
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << when;
            for (FolderChip* chip : view->chips())
                EXPECT_NE(focused, chip) << when << ": on the chip of " << chip->root();
            QTest::keyClick(focused, key);
            support::settleKeys();
            settle();
        }
        EXPECT_EQ(model().roots(), roots) << when;
        EXPECT_EQ(pickerOpened, 0) << when;
        EXPECT_EQ(view->reviewSheet(), nullptr) << when;
    };
    pressKeys("while it scans");
    answer(sample());
    pressKeys("after the scan");
    // None of the keys began a second scan, either during the first or after its results came in.
    EXPECT_EQ(finder->scans.size(), 1u);
}

} // namespace
} // namespace duplicatesviewtest

/*
 * Checks the confirmation sheet shown before items are deleted, first as plain rules and then as a
 * live window driven by keys and mouse. ConfirmSheetLogic is asked directly which mode is
 * permitted, when confirming is enabled and how items add up; the window tests then expect the
 * same answers from the widgets. Those tests share a fixture that builds and shows a sheet, counts
 * its two callbacks and records its mode changes. Separate tests use small dialogs of their own to
 * check how key strokes and keyboard focus behave when a button disappears, loses the focus or
 * becomes enabled late.
 */
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/CleanableItemModel.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/InfoBanner.h"
#include "ui/LanguageFonts.h"
#include "ui/SegmentedControl.h"
#include "support/KeyStrokes.h"
#include "support/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QCloseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace confirmsheettest {
namespace {

using Mode = RemovalMode;

// Every item gets the same display name, and the same path unless one is passed, so lists built
// from it hold duplicates. Tests that must tell rows apart have to give each its own path.
CleanableItem item(qint64 size, SafetyLevel safety = SafetyLevel::safe, const char* path = "/home/u/.cache/a")
{
    CleanableItem entry;
    entry.url = path;
    entry.displayName = QStringLiteral("a");
    entry.sizeBytes = size;
    entry.safety = safety;
    return entry;
}

// One row of the truth table. `allow` and `force` go to the ConfirmSheetLogic constructor, the
// other inputs to canConfirm, and `enabled` is the expected answer. Four of the fields are
// adjacent or easily swapped bools, so the order in the rows matters.
struct ConfirmCase {
    const char* name;
    bool hasItems, allow, force;
    Mode mode;
    bool acknowledged;
    bool enabled;
};

class ConfirmRule : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmRule, EnablesConfirmOnlyWhereAllowed)
{
    const ConfirmCase& c = GetParam();
    EXPECT_EQ(ConfirmSheetLogic(c.allow, c.force).canConfirm(c.hasItems, c.mode, c.acknowledged), c.enabled);
}

// The rows combine three conditions: there are items, the mode is permitted, and permanent
// deletion is acknowledged. ForcedStillTrash is false despite its acknowledgement because force
// rules out trash, while ForcedAcknowledged is true although `allow` is false, so force alone is
// enough to permit permanent deletion.
INSTANTIATE_TEST_SUITE_P(ConfirmSheet, ConfirmRule, ::testing::Values(
    ConfirmCase{"TrashPlain",                 true,  false, false, Mode::trash,           false, true},
    ConfirmCase{"PermanentNotAllowed",        true,  false, false, Mode::permanentDelete, true,  false},
    ConfirmCase{"TrashWhileAllowed",          true,  true,  false, Mode::trash,           false, true},
    ConfirmCase{"PermanentUnacknowledged",    true,  true,  false, Mode::permanentDelete, false, false},
    ConfirmCase{"PermanentAcknowledged",      true,  true,  false, Mode::permanentDelete, true,  true},
    ConfirmCase{"ForcedStillTrash",           true,  false, true,  Mode::trash,           true,  false},
    ConfirmCase{"ForcedAndAllowedStillTrash", true,  true,  true,  Mode::trash,           true,  false},
    ConfirmCase{"ForcedUnacknowledged",       true,  false, true,  Mode::permanentDelete, false, false},
    ConfirmCase{"ForcedAcknowledged",         true,  false, true,  Mode::permanentDelete, true,  true},
    ConfirmCase{"ForcedAllowedAcknowledged",  true,  true,  true,  Mode::permanentDelete, true,  true},
    ConfirmCase{"EmptyTrash",                 false, false, false, Mode::trash,           false, false},
    ConfirmCase{"EmptyAcknowledged",          false, true,  true,  Mode::permanentDelete, true,  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfirmSheetLogic, ConstrainsTheCallersModeAndClearsTheAcknowledgementOnLeavingPermanent)
{
    for (Mode mode : allRemovalModes()) {
        // Force outranks allow: both forced variants turn any mode into permanent deletion.
        // Without force, a missing permission turns any mode into trash, and only allowed and
        // unforced leaves the caller's mode alone.
        EXPECT_EQ(ConfirmSheetLogic(false, true).constrainedMode(mode), Mode::permanentDelete);
        EXPECT_EQ(ConfirmSheetLogic(true, true).constrainedMode(mode), Mode::permanentDelete);
        EXPECT_EQ(ConfirmSheetLogic(false, false).constrainedMode(mode), Mode::trash);
        EXPECT_EQ(ConfirmSheetLogic(true, false).constrainedMode(mode), mode);
    }
    // The arguments are the current tick, the mode left and the mode entered. Leaving permanent
    // deletion drops the tick; entering it keeps whatever was there, so it never creates an
    // agreement by itself.
    EXPECT_FALSE(ConfirmSheetLogic::acknowledgementAfterChange(true, Mode::permanentDelete, Mode::trash));
    EXPECT_TRUE(ConfirmSheetLogic::acknowledgementAfterChange(true, Mode::trash, Mode::permanentDelete));
    EXPECT_FALSE(ConfirmSheetLogic::acknowledgementAfterChange(false, Mode::trash, Mode::permanentDelete));
    // With force there is nothing to choose, so the list is empty rather than holding the one
    // forced mode. The window test for the forced case relies on the same rule when it expects no
    // picker.
    EXPECT_EQ(ConfirmSheetLogic(false, false).offeredModes(), std::vector<Mode>{Mode::trash});
    EXPECT_TRUE(ConfirmSheetLogic(true, true).offeredModes().empty());
}

TEST(ConfirmSheetLogic, SummaryCountsEveryItemClampsNegativesAndNeverWraps)
{
    // The negative size counts as zero but the item still counts: 100 + 0 + 25 + 0 gives 125 bytes
    // over 4 items. Adding -50 as it stands would give 75. The risky item is neither first nor
    // last, so the highest level has to be found by comparing.
    const std::vector<CleanableItem> mixed{item(100, SafetyLevel::caution), item(-50, SafetyLevel::safe),
                                           item(25, SafetyLevel::risky), item(0, SafetyLevel::caution)};
    const auto summary = ConfirmSheetLogic::summarize(mixed);
    EXPECT_EQ(summary.count, 4);
    EXPECT_EQ(summary.totalBytes, 125);
    EXPECT_EQ(summary.highestSafety, SafetyLevel::risky);
    // An empty list has no level of its own and falls back to safe, the lowest.
    EXPECT_EQ(ConfirmSheetLogic::summarize({}).highestSafety, SafetyLevel::safe);
    const qint64 max = std::numeric_limits<qint64>::max();
    // Two maximal sizes would overflow a signed 64-bit sum, so the total has to stop at the
    // maximum.
    const std::vector<CleanableItem> huge{item(max), item(max)};
    EXPECT_EQ(ConfirmSheetLogic::summarize(huge).totalBytes, max);
}

// Holds what the window tests observe. GoogleTest builds a new fixture for each test, so the
// counters start at zero, but sheets opened within one test add to the same counters.
class ConfirmSheetWindow : public ::testing::Test {
protected:
    // Reduced motion is set application-wide, not per sheet, so TearDown has to switch it off
    // again or it would carry over into later tests.
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override { Appearance::setReduceMotion(false); }

    // Builds and shows a sheet whose callbacks count into this fixture, so the sheet must not
    // outlive the test body. Each call replaces `modes`, which then follows only the newest sheet.
    std::unique_ptr<ConfirmCleanSheet> sheet(std::vector<CleanableItem> items, Mode mode, bool allow, bool force)
    {
        auto made = std::make_unique<ConfirmCleanSheet>(std::move(items), mode, allow, force, [this] { ++confirmed; },
                                                        [this] { ++cancelled; });
        // The spy is attached before the sheet is shown, so a mode correction announced while
        // showing is recorded. A signal emitted inside the constructor would be missed.
        modes = std::make_unique<QSignalSpy>(made.get(), &ConfirmCleanSheet::modeChanged);
        made->show();
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions return without a value
        // and cannot be used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        return made;
    }

    int confirmed = 0;
    int cancelled = 0;
    std::unique_ptr<QSignalSpy> modes;
};

// Cancelling only reports to the caller: Escape, the window's close button and the cancel button
// each add one call and leave the sheet visible, so closing it is the caller's job.
TEST_F(ConfirmSheetWindow, EveryWayOutCallsCancelAndTheSheetStays)
{
    auto s = sheet({item(10)}, Mode::trash, false, false);
    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(s->isVisible());
    // The window's own close button: a close event from the window system.
    QCloseEvent fromWindowSystem;
    // The spontaneous mark is how Qt tells a close by the window system from one made by code. The
    // cast below is needed because event() is protected in QWidget but public in QObject.
    QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
    // Delivered straight to the widget: sendEvent would clear the spontaneous mark.
    static_cast<QObject*>(s.get())->event(&fromWindowSystem);
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(s->isVisible());
    // The secondary action is the kit's capsule, as tall as the confirm button beside it.
    EXPECT_EQ(s->cancelButton()->height(), s->confirmButton()->height());
    EXPECT_EQ(s->cancelButton()->geometry().center().y(), s->confirmButton()->geometry().center().y());
    QTest::mouseClick(s->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 3);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(confirmed, 0);
    s->done(0);   // the caller ends it
    EXPECT_FALSE(s->isVisible());
    // Ending the sheet through done() must not count as another cancel, or a caller that closes it
    // from its own handler would be called again.
    EXPECT_EQ(cancelled, 3);
}

TEST_F(ConfirmSheetWindow, ReturnConfirmsOnlyWhileConfirmIsEnabled)
{
    // The empty sheet stays open while the second one is tested, and both report to the same
    // counters, so its zero has to be checked before the second sheet gets its key.
    auto empty = sheet({}, Mode::trash, false, false);
    EXPECT_FALSE(empty->confirmButton()->isEnabled());
    QTest::keyClick(empty.get(), Qt::Key_Return);
    support::settleKeys();
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(empty->summary().count, 0);

    auto s = sheet({item(10)}, Mode::trash, false, false);
    QTest::keyClick(s.get(), Qt::Key_Return);
    support::settleKeys();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
}

// Adds a key stroke as the parameter to the window fixture. Both tests below run once for each
// stroke in the list given at the instantiation further down.
class ConfirmSheetReturn : public ConfirmSheetWindow, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(ConfirmSheetReturn, ConfirmsOnlyOnACleanPressAndRelease)
{
    auto s = sheet({item(10)}, Mode::trash, false, false);
    support::sendStroke(s.get(), GetParam());
    // `answers` says whether a stroke ought to press a button, so the strokes that must do nothing
    // are checked here too, with an expected count of 0.
    EXPECT_EQ(confirmed, GetParam().answers ? 1 : 0);
    EXPECT_EQ(cancelled, 0);
}

TEST_P(ConfirmSheetReturn, OnCancelOnlyCancels)
{
    auto s = sheet({item(10)}, Mode::trash, false, false);
    // With the focus on cancel, the same strokes must act on that button and not fall through to
    // the default one, so the confirm count stays 0 even for strokes that answer.
    s->cancelButton()->setFocus();
    ASSERT_EQ(s->focusWidget(), s->cancelButton());
    support::sendStroke(s.get(), GetParam());
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(cancelled, GetParam().answers ? 1 : 0);
}

// A stroke on a button that goes right after it (a sheet that rebuilds its content) presses
// nothing else, least of all the default.
TEST(ActivationKeys, AReleaseWhoseButtonGoesBeforeItActsPressesNothing)
{
    QDialog dialog;
    auto* confirm = new QPushButton(QStringLiteral("Move to Trash"), &dialog);
    int confirmed = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++confirmed; });
    new ActivationKeyGuard(&dialog, confirm);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const support::KeyStroke& stroke : support::buttonKeyStrokes()) {
        // A stroke that presses nothing anyway would prove nothing here, so only the answering
        // ones are tried.
        if (!stroke.answers)
            continue;
        SCOPED_TRACE(stroke.name);
        // A fresh button is needed for each stroke because the previous round deleted its own. It
        // sits below the default button, as the dialog has no layout to keep them apart.
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        cancel->move(0, 40);
        cancel->show();
        cancel->setFocus();
        for (const support::KeyStroke::Key& key : stroke.keys)
            support::sendKey(cancel, key);
        // Deletion comes straight after the last key and before settleKeys; that order is the case
        // under test, where the focused button is gone and only the default one is left to be
        // pressed by mistake.
        delete cancel;
        support::settleKeys();
    }
    EXPECT_EQ(confirmed, 0);
}

// A click that takes the focus while a key is down ends that key's stroke too: the release on
// the clicked button, and the click itself (let go beside the button), press nothing.
TEST(ActivationKeys, AClickBetweenPressAndReleaseEndsTheStroke)
{
    QDialog dialog;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto* confirm = new QPushButton(QStringLiteral("End Process"), &dialog);
    confirm->move(0, 40);
    int cancelled = 0;
    int confirmed = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelled; });
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++confirmed; });
    new ActivationKeyGuard(&dialog, cancel);
    dialog.show();
    // QApplication::focusWidget() reports a widget only in the active window, so being exposed is
    // not enough for the focus check below.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const support::KeyStroke& stroke : support::buttonKeyStrokes()) {
        // Picks the strokes made of a press followed by a release, by a part of their name. The
        // loop body depends on this, as it reads keys[0] as the press and keys[1] as the release.
        if (stroke.name.find("PressedAndReleased") == std::string::npos)
            continue;
        SCOPED_TRACE(stroke.name);
        cancel->setFocus();
        support::sendKey(cancel, stroke.keys[0]);
        QTest::mousePress(confirm, Qt::LeftButton, {}, confirm->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), confirm) << "the click took the focus";
        support::sendKey(confirm, stroke.keys[1]);
        // The point lies outside the button, so Qt lets the button up without a click. Any count
        // on `confirm` must therefore come from the key release.
        QTest::mouseRelease(confirm, Qt::LeftButton, {}, QPoint(-20, -20));
        support::settleKeys();
    }
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(confirmed, 0);
}

// A sheet whose default waits for the sheet's own work, as an app's review waits for its search.
class WaitingSheet : public Sheet {
public:
    WaitingSheet() : Sheet({})
    {
        // The buttons are made without a parent; adding them to this sheet's layout makes the
        // sheet their owner, so the pointers kept below must not be deleted.
        auto* row = new QHBoxLayout(this);
        close = new QPushButton(QStringLiteral("Close"));
        other = new QPushButton(QStringLiteral("Show"));
        confirm = new QPushButton(QStringLiteral("Move to Trash"));
        for (QPushButton* button : {close, other, confirm}) {
            // An auto-default button becomes the dialog's default when it has the focus, which
            // would compete with the default set below.
            button->setAutoDefault(false);
            row->addWidget(button);
        }
        // Disabled before the sheet is shown, so it cannot take the first focus and `close` gets
        // it instead.
        confirm->setEnabled(false);
        setDefaultButton(confirm);
    }
    void workEnded()
    {
        // Enabling has to come first, because Qt gives no keyboard focus to a disabled widget.
        confirm->setEnabled(true);
        focusDefaultButton();
    }

    QPushButton* close;
    QPushButton* other;
    QPushButton* confirm;
};

TEST(SheetFocus, AWaitingDefaultTakesTheFocusUnlessThePersonMovedIt)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "left alone");
        WaitingSheet sheet;
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_EQ(QApplication::focusWidget(), sheet.close) << "the first control that can be pressed";
        if (moved)
            QTest::keyClick(sheet.close, Qt::Key_Tab);
        // Read before the work ends, as this is the place the focus must keep if the person moved
        // it. In the other round the value goes unused and the focus is expected on `confirm`.
        QWidget* before = QApplication::focusWidget();
        sheet.workEnded();
        EXPECT_EQ(QApplication::focusWidget(), moved ? before : sheet.confirm);
    }
}

INSTANTIATE_TEST_SUITE_P(ConfirmSheet, ConfirmSheetReturn, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

TEST_F(ConfirmSheetWindow, ForcedPermanentCorrectsTheModeAndWaitsForTheAcknowledgement)
{
    // The caller asks for trash while force is set, so the sheet must open in permanent deletion
    // and announce the correction exactly once.
    auto s = sheet({item(10)}, Mode::trash, false, true);
    EXPECT_EQ(s->mode(), Mode::permanentDelete);
    ASSERT_EQ(modes->count(), 1);
    EXPECT_EQ(modes->at(0).at(0).value<Mode>(), Mode::permanentDelete);
    EXPECT_EQ(s->modePicker(), nullptr);
    EXPECT_EQ(s->headerSymbol(), QStringLiteral("trash.slash.fill"));
    ASSERT_TRUE(s->acknowledgement()->isVisible());
    EXPECT_FALSE(s->confirmButton()->isEnabled());
    // Return is tried before the tick as well, so a sheet that greys out the button but still
    // obeys the key would fail.
    QTest::keyClick(s.get(), Qt::Key_Return);
    support::settleKeys();
    EXPECT_EQ(confirmed, 0);
    s->acknowledgement()->setChecked(true);
    EXPECT_TRUE(s->confirmButton()->isEnabled());
    QTest::keyClick(s.get(), Qt::Key_Return);
    support::settleKeys();
    EXPECT_EQ(confirmed, 1);
}

// The sentence to agree to wraps inside the sheet in the languages that say it at length, every
// line shown.
TEST_F(ConfirmSheetWindow, TheAcknowledgementShowsItsWholeSentenceInEveryLanguage)
{
    // Declared before the loop so that it outlives every sheet made there.
    const InterfaceLanguage restore;
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        InterfaceLanguage::use(lang);
        auto s = sheet({item(10)}, Mode::trash, false, true);
        // Lets pending layout work run, since the sizes measured below are only final after it.
        QCoreApplication::processEvents();
        QCheckBox* box = s->acknowledgement();
        ASSERT_TRUE(box->isVisible());
        const std::string where = rawValue(lang).toStdString();
        const QRect inSheet(box->mapTo(s.get(), QPoint()), box->size());
        EXPECT_TRUE(s->rect().contains(inSheet)) << where;
        // Where the text starts: past the box and the space after it.
        const int textWidth = box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) -
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        // The height of 10'000 leaves practically unlimited room, so the rectangle returned is
        // what the wrapped text really needs.
        const QRect needed =
            box->fontMetrics().boundingRect(QRect(0, 0, textWidth, 10'000), Qt::TextWordWrap, box->text());
        // Word wrapping does not split a word, so a single word longer than the line makes the
        // needed width exceed the available one.
        EXPECT_LE(needed.width(), textWidth) << where;
        EXPECT_GE(box->height(), needed.height()) << where;
    }
}

// A screen reader hears the sheet as a dialog by its heading and its list by what it lists, each
// row with its path (and no tick, as it shows none), and the removal mode as tabs, the chosen one
// selected: in the language shown.
TEST_F(ConfirmSheetWindow, TheSheetItsListAndItsRowsAreHeardByName)
{
    const InterfaceLanguage restore;
    for (Lang lang : {Lang::en, Lang::ar}) {
        InterfaceLanguage::use(lang);
        const std::string where = rawValue(lang).toStdString();
        // Both items are named "a" and differ only in path, so the description is what tells the
        // rows apart. Allowed without force gives the picker its two modes.
        auto s = sheet({item(10, SafetyLevel::safe, "/home/u/.config/sketchpad"),
                        item(20, SafetyLevel::safe, "/home/u/.local/share/sketchpad")},
                       Mode::trash, true, false);
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(s.get());
        EXPECT_EQ(dialog->role(), QAccessible::Dialog) << where;
        EXPECT_EQ(dialog->text(QAccessible::Name), localized(QStringLiteral("comp.confirm.title"))) << where;

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s->itemList());
        EXPECT_EQ(list->text(QAccessible::Name), localized(QStringLiteral("comp.confirm.itemsToDelete"))) << where;
        QAccessibleTableInterface* rows = list->tableInterface();
        ASSERT_NE(rows, nullptr) << where;
        ASSERT_EQ(rows->rowCount(), 2) << where;
        for (int row = 0; row < 2; ++row) {
            QAccessibleInterface* cell = rows->cellAt(row, 0);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("a")) << where;
            EXPECT_EQ(cell->text(QAccessible::Description),
                      row == 0 ? QStringLiteral("/home/u/.config/sketchpad") : QStringLiteral("/home/u/.local/share/sketchpad"))
                << where;
            EXPECT_FALSE(cell->state().checkable) << where;
        }

        // This local hides the fixture's `modes` spy inside the loop. Qt owns the accessible
        // interfaces, so none of them is deleted here.
        QAccessibleInterface* modes = QAccessible::queryAccessibleInterface(s->findChild<SegmentedControl*>());
        ASSERT_NE(modes, nullptr) << where;
        EXPECT_EQ(modes->role(), QAccessible::PageTabList) << where;
        ASSERT_EQ(modes->childCount(), 2) << where;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(modes->child(i)->role(), QAccessible::PageTab) << where;
            EXPECT_EQ(modes->child(i)->state().selected, i == 0) << where;
            EXPECT_FALSE(modes->child(i)->text(QAccessible::Name).isEmpty()) << where;
        }
    }
}

TEST_F(ConfirmSheetWindow, WithoutPermissionThePickerOffersTrashAlone)
{
    // Permanent deletion is requested but not permitted, so the sheet falls back to trash. The
    // picker still appears, with a single segment, and confirming needs no acknowledgement.
    auto s = sheet({item(10)}, Mode::permanentDelete, false, false);
    EXPECT_EQ(s->mode(), Mode::trash);
    ASSERT_NE(s->modePicker(), nullptr);
    EXPECT_EQ(s->modePicker()->titles().size(), 1);
    EXPECT_FALSE(s->acknowledgement()->isVisible());
    EXPECT_TRUE(s->confirmButton()->isEnabled());
}

TEST_F(ConfirmSheetWindow, LeavingPermanentDeletionAsksForTheAcknowledgementAgain)
{
    auto s = sheet({item(10)}, Mode::trash, true, false);
    EXPECT_EQ(modes->count(), 0);   // an allowed mode is left as the caller set it
    SegmentedControl* picker = s->modePicker();
    // Segment 0 is trash and segment 1 permanent deletion, so this is the person's own change of
    // mode, in contrast to the setMode call below.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
    EXPECT_EQ(s->mode(), Mode::permanentDelete);
    EXPECT_FALSE(s->confirmButton()->isEnabled());
    s->acknowledgement()->setChecked(true);
    EXPECT_TRUE(s->confirmButton()->isEnabled());
    EXPECT_EQ(s->confirmButton()->text(), localized(QStringLiteral("comp.confirm.permanentDelete")));
    s->setMode(Mode::trash);   // the caller's own change is followed
    EXPECT_FALSE(s->acknowledgement()->isVisible());
    EXPECT_TRUE(s->confirmButton()->isEnabled());
    // Going back must not revive the earlier agreement: the tick was set, dropped on the way to
    // trash, and stays off on return, so confirming is disabled again.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
    EXPECT_FALSE(s->acknowledgement()->isChecked());
    EXPECT_FALSE(s->confirmButton()->isEnabled());
}

// The banner follows the highest level among the items, not the first: caution beside risky shows
// only the danger banner, and safe items alone show none.
TEST_F(ConfirmSheetWindow, OneBannerForTheMostSeriousLevel)
{
    auto safe = sheet({item(1), item(2)}, Mode::trash, false, false);
    EXPECT_EQ(safe->safetyBanner(), nullptr);
    auto caution = sheet({item(1), item(2, SafetyLevel::caution)}, Mode::trash, false, false);
    ASSERT_NE(caution->safetyBanner(), nullptr);
    EXPECT_EQ(caution->safetyBanner()->kind(), InfoBanner::Kind::warning);
    auto risky = sheet({item(1, SafetyLevel::caution), item(2, SafetyLevel::risky)}, Mode::trash, false, false);
    ASSERT_NE(risky->safetyBanner(), nullptr);
    EXPECT_EQ(risky->safetyBanner()->kind(), InfoBanner::Kind::danger);
}

TEST_F(ConfirmSheetWindow, ListsEveryOneOfFiveThousandItems)
{
    std::vector<CleanableItem> items;
    qint64 total = 0;
    for (int i = 0; i < 5000; ++i) {
        items.push_back(item(1000 + i));
        // The total is built up here because the items are moved into the sheet afterwards. It
        // comes to 5,000,000 + 12,497,500 = 17,497,500 bytes.
        total += 1000 + i;
    }
    auto s = sheet(std::move(items), Mode::trash, false, false);
    // All the items share one path, so this also shows that equal paths are not merged into one
    // row.
    EXPECT_EQ(s->itemList()->model()->rowCount(), 5000);
    EXPECT_EQ(s->summary().count, 5000);
    EXPECT_EQ(s->summary().totalBytes, total);
    EXPECT_EQ(s->summaryText(), localizedFormat(QStringLiteral("comp.confirm.summary"), {5000, formatBytes(total)}));
    // The frame around the list keeps its height of 180 however many rows there are, so a long
    // list cannot stretch the sheet.
    EXPECT_EQ(s->itemList()->parentWidget()->height(), 180);
}

} // namespace
} // namespace confirmsheettest

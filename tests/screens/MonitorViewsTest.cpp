/*
 * Drives the CPU and memory monitor screens as real widgets over the fake services, along with the
 * alert that confirms ending a process. Samples enter through the fake monitor and a refresh, or
 * straight through the CPU view model, and the tests read back gauges, cards, charts and table
 * rows. Choosing a process by mouse, key or suggestion sets the view model's terminate target,
 * which opens the alert; the recording terminator shows whether anything was really asked to end.
 * Many cases depend on order: the screen is shown and active before keys are sent, and the
 * monitor's list is set before the refresh that reads it.
 */
#include "KeyboardDriving.h"
#include "MonitorTestSupport.h"
#include "support/KeyStrokes.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/CPUMonitorViewModel.h"
#include "screens/monitors/MemoryMonitorView.h"
#include "screens/monitors/MemoryMonitorViewModel.h"
#include "screens/monitors/TelemetryRow.h"
#include "screens/monitors/TerminateAlert.h"
#include "support/DrawnText.h"
#include "support/SheetHost.h"
#include "ui/Appearance.h"
#include "ui/DangerZone.h"
#include "ui/FitLabel.h"
#include "ui/LanguageFonts.h"
#include "ui/LiveChart.h"
#include "ui/ProcessTable.h"
#include "ui/ProcessTableModel.h"
#include "ui/RingGauge.h"
#include "ui/StatCard.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"
#include "support/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

using namespace monitortest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace monitorviewstest {
namespace {

// Asks the model what the Terminate cell offers, so the answer does not depend on the table being
// shown or painted.
bool offersTerminate(ProcessTable* table, int row)
{
    return table->processModel()->index(row, ProcessTableModel::Terminate).data(ProcessTableModel::CanTerminateRole).toBool();
}

// The shares agree with each other: 0.3 user and 0.2 system make 0.5 in total and leave 0.5 idle.
// The cores all differ, so a bar on the wrong row is noticed.
CPUSnapshot eightCores()
{
    CPUSnapshot snapshot;
    snapshot.totalUsage = 0.5;
    snapshot.userUsage = 0.3;
    snapshot.systemUsage = 0.2;
    snapshot.idle = 0.5;
    snapshot.coreUsages = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.95};
    snapshot.coreCount = 8;
    return snapshot;
}

// A monitor screen over fake services, without motion, refreshed on demand.
template <typename View>
class MonitorScreen : public ::testing::Test {
protected:
    // The setting is shared by the whole program, so TearDown puts it back for the tests that
    // follow. The view is a member and already exists when SetUp runs.
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override { Appearance::setReduceMotion(false); }

    // Returns once the view model has called done, so a test can read the widgets on the next
    // line.
    void refresh()
    {
        runUntilDone([&](std::function<void()> done) { view.viewModel()->refresh(std::move(done)); });
    }

    // Declared before the view, which is built from these services and must be destroyed before
    // them.
    FakeServices fake;
    View view{*fake.services, false};
};

using CPUMonitorScreen = MonitorScreen<CPUMonitorView>;

TEST_F(CPUMonitorScreen, ShowsTheEmptySampleUntilTheFirstRefresh)
{
    // Before a sample arrives the screen shows a fully idle processor: the third card reads 100%
    // while the first two read 0%, and there are no cores to count or draw.
    EXPECT_EQ(view.totalGauge()->fraction(), 0.0);
    ASSERT_EQ(view.statCards().size(), 4u);
    EXPECT_EQ(view.statCards()[0]->valueLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(view.statCards()[1]->valueLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(view.statCards()[2]->valueLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(view.statCards()[3]->valueLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(view.chart()->points().empty());
    EXPECT_TRUE(view.coreBars().empty());
}

TEST_F(CPUMonitorScreen, OneRowPerLogicalProcessorNumberedFromOne)
{
    // The fake repeats its last snapshot, so one entry serves both refreshes below.
    fake.monitor->cpu = {eightCores()};
    refresh();
    ASSERT_EQ(view.coreLabels().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(view.coreLabels()[i]->text(), localizedFormat(QStringLiteral("cpu.core"), {qint64(i + 1)}));
        EXPECT_DOUBLE_EQ(view.coreBars()[i]->fraction(), eightCores().coreUsages[i]);
    }
    EXPECT_EQ(view.statCards()[3]->valueLabel()->text(), QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(view.totalGauge()->fraction(), 0.5);

    refresh();   // the chart fills on the second sample, on the 0…100 scale
    // Two samples already give 60 points, so the number of points is not the number of samples. A
    // usage of 0.5 is drawn at 50.
    ASSERT_EQ(view.chart()->points().size(), 60u);
    EXPECT_DOUBLE_EQ(view.chart()->points().front().value, 50.0);
}

TEST_F(CPUMonitorScreen, OnlyTheTableInTheDangerZoneOffersToEndTheUsersOwnProcesses)
{
    // One row for each rule: 300 is the user's own, 301 belongs to someone else, and 1 is owned
    // but is the init process. The list goes straight into the view model, so no refresh is
    // needed.
    view.viewModel()->setTopByCPU({process(300), process(301, false), process(1)});
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(offersTerminate(view.processTable(), row)) << row;

    // The second table does not exist until the zone is opened, so its pointer has to be fetched
    // after the toggle.
    EXPECT_EQ(view.terminateTable(), nullptr);
    view.dangerZone()->toggle();
    ProcessTable* inside = view.terminateTable();
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(offersTerminate(inside, 0));
    EXPECT_FALSE(offersTerminate(inside, 1));
    EXPECT_FALSE(offersTerminate(inside, 2));
}

// The core count is a count: plain digits in every language. The chart's scale is formatted, in
// the digits of the percentages beside it.
TEST(CPUMonitorDigits, CountsArePlainAndTheScaleFollowsTheLanguage)
{
    Appearance::setReduceMotion(true);
    // This test has no fixture to tidy up after it. The guard restores the shared language and
    // motion settings however the function is left.
    const auto restore = qScopeGuard([] {
        LanguageState::shared().setValue(Lang::en);
        Appearance::setReduceMotion(false);
    });
    const struct {
        Lang lang;
        const char* cores;
        QStringList marks;
    } cases[] = {{Lang::en, "8", {"0", "50", "100"}}, {Lang::ar, "8", {"٠", "٥٠", "١٠٠"}}};
    for (const auto& c : cases) {
        // The language is set before the view is built, and each case builds its own services and
        // view, so no text from the previous language is left over.
        LanguageState::shared().setValue(c.lang);
        FakeServices fake;
        fake.monitor->cpu = {eightCores()};
        CPUMonitorView view(*fake.services, false);
        runUntilDone([&](std::function<void()> done) { view.viewModel()->refresh(std::move(done)); });
        EXPECT_EQ(view.statCards()[3]->valueLabel()->text(), QString::fromUtf8(c.cores)) << rawValue(c.lang).toStdString();
        EXPECT_EQ(view.chart()->markLabels(), c.marks) << rawValue(c.lang).toStdString();
    }
}

TEST_F(CPUMonitorScreen, ChoosingAProcessAsksFirstAndCancellingSendsNothing)
{
    view.show();
    view.viewModel()->setTopByCPU({process(300, true, 1000, "editor")});
    view.dangerZone()->toggle();
    ProcessTable* inside = view.terminateTable();
    ASSERT_NE(inside, nullptr);
    // A fixed size gives the first row a known place to click. The click goes to the viewport
    // because an item view takes its mouse events there.
    inside->resize(600, 240);
    QTest::mouseClick(inside->viewport(), Qt::LeftButton, {}, inside->terminateRect(0).center());
    ASSERT_TRUE(view.viewModel()->terminateTarget());
    QMessageBox* alert = view.terminateAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), localized(QStringLiteral("cpu.terminateTitle")));
    EXPECT_EQ(alert->informativeText(),
              localizedFormat(QStringLiteral("cpu.terminateMessage"), {isolatedName(QStringLiteral("editor")), qint64(300)}));

    // The escape button is the one that Esc stands for, here the cancelling one. The target is
    // cleared within the click, while the alert itself may go a little later, hence the wait at
    // the end.
    alert->escapeButton()->click();
    EXPECT_FALSE(view.viewModel()->terminateTarget());
    EXPECT_TRUE(fake.terminator->asked.empty());
    EXPECT_TRUE(runUntil([&] { return view.terminateAlert() == nullptr; }));
}

// Traced on the sample: U+202E, the right-to-left override, becomes U+FFFD, the line break becomes
// U+21B5, and the result is wrapped between U+2068 and U+2069.
TEST(TerminateAlert, AProcessNameCanNeitherBreakNorReorderTheSentence)
{
    // Names come from other programs: overrides and line breaks are shown as marks, and the name
    // is isolated so a right-to-left name in a left-to-right sentence (or the reverse) stays whole.
    EXPECT_EQ(isolatedName(QStringLiteral("evil\u202Eexe.txt\nx")),
              QStringLiteral("\u2068evil\uFFFDexe.txt\u21B5x\u2069"));
}

// The alert is as wide as its message on one line, within the window, so the title bar (which adds
// the program's name) shows the title whole; a window too narrow for that wraps the message
// rather than cutting it.
TEST(TerminateAlert, IsAsWideAsItsMessageNeedsWithinTheWindow)
{
    const InterfaceLanguage restore;
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        InterfaceLanguage::use(lang);
        // One window with room for the message and one that is narrow enough to make some
        // languages wrap.
        for (int windowWidth : {1080, 480}) {
            QWidget window;
            window.resize(windowWidth, 720);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QMessageBox* alert = makeTerminateAlert(
                TerminateAlertText{localized(QStringLiteral("cpu.terminateTitle")),
                                   localizedFormat(QStringLiteral("cpu.terminateMessage"),
                                                   {isolatedName(QStringLiteral("video-encoder")), qint64(4410)}),
                                   localized(QStringLiteral("cpu.terminate"))},
                &window);
            // Declared after the window, so at the end of each pass, or on a failed ASSERT, the
            // alert is deleted before the window is destroyed.
            const auto close = qScopeGuard([alert] { delete alert; });
            alert->open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
            // QMessageBox has no accessor for its labels, so they are found by the object names Qt
            // gives them. The ASSERT below stops the test if those names ever change.
            auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_TRUE(title && message);
            const std::string where = rawValue(lang).toStdString() + " in " + std::to_string(windowWidth);
            // The limit leaves 80 pixels of the window free: at most 1000 in the wide window and
            // 400 in the narrow one.
            EXPECT_LE(widestAlert(*alert), windowWidth - 80) << where;
            EXPECT_LE(alert->width(), widestAlert(*alert)) << where;
            EXPECT_GE(title->width(), QFontMetricsF(title->font()).horizontalAdvance(title->text())) << where;
            // The message on one line, or, where that is wider than the box may be, wrapped in a
            // box as wide as it may be, every line shown.
            const qreal oneLine = QFontMetricsF(message->font()).horizontalAdvance(message->text());
            if (message->width() < oneLine) {
                // Wrapping is accepted only when the box has used all the width it may have, give
                // or take a pixel. The height check then makes sure that no wrapped line is cut
                // off.
                EXPECT_GE(alert->width(), widestAlert(*alert) - 1) << where;
                EXPECT_GE(message->height(), message->heightForWidth(message->width())) << where;
            }
            // Without this case the test could pass with a message that wraps everywhere. English
            // in the wide window has to fit on one line.
            if (windowWidth == 1080 && lang == Lang::en) {
                EXPECT_GE(message->width(), oneLine) << where;
            }
        }
    }
}

TEST_F(CPUMonitorScreen, ConfirmingEndsTheProcessBeforeTheAlertCloses)
{
    view.show();
    view.viewModel()->setTopByCPU({process(300), process(301)});
    // Setting the target is enough to open the alert; no row has to be clicked.
    view.viewModel()->setTerminateTarget(process(300));
    QMessageBox* alert = view.terminateAlert();
    ASSERT_NE(alert, nullptr);
    // Recorded during the click itself. Once click() has returned, the terminator's list could no
    // longer tell whether the process was asked to end before or after the alert closed.
    bool askedWhileOpen = false;
    QObject::connect(alert, &QMessageBox::buttonClicked,
                     [&] { askedWhileOpen = alert->isVisible() && !fake.terminator->asked.empty(); });
    confirmButton(alert)->click();
    EXPECT_TRUE(askedWhileOpen);
    ASSERT_EQ(fake.terminator->asked.size(), 1u);
    EXPECT_EQ(fake.terminator->asked[0].pid, 300);
    EXPECT_FALSE(view.viewModel()->terminateTarget());
    // The fake monitor's own list is empty, so the one row left must be 301 from the list set
    // above: the ended process is dropped straight away, without waiting for a refresh.
    ASSERT_EQ(view.processTable()->processModel()->rowCount(), 1);
    EXPECT_TRUE(runUntil([&] { return view.terminateAlert() == nullptr; }));
}

TEST_F(CPUMonitorScreen, TheAlertSitsOnTheScreensWindow)
{
    support::SheetHost host(&view);
    view.viewModel()->setTerminateTarget(process(300));
    ASSERT_NE(view.terminateAlert(), nullptr);
    // The alert needs its final place on screen before its position against the window is
    // compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.terminateAlert()));
    support::expectSeatedOn(view.terminateAlert(), host.window());
    view.terminateAlert()->close();
}

TEST_F(CPUMonitorScreen, ClosingTheAlertAnyOtherWayClearsTheTarget)
{
    view.show();
    view.viewModel()->setTerminateTarget(process(300));
    ASSERT_NE(view.terminateAlert(), nullptr);
    // Closes the alert without a click on either button, as a window's own close control does. The
    // target must still be cleared, or the view model would keep a process nobody is being asked
    // about.
    view.terminateAlert()->close();
    EXPECT_FALSE(view.viewModel()->terminateTarget());
    EXPECT_TRUE(fake.terminator->asked.empty());
}

// CPUMonitorScreen is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TerminateAlertReturn : public CPUMonitorScreen, public ::testing::WithParamInterface<support::KeyStroke> {
protected:
    // ASSERT cannot be used in a function that returns a value, so this only records the failure.
    // Callers must check the pointer themselves before using it.
    QMessageBox* openAlert()
    {
        view.show();
        view.viewModel()->setTerminateTarget(process(300));
        QMessageBox* alert = view.terminateAlert();
        EXPECT_NE(alert, nullptr);
        return alert;
    }
};

TEST_P(TerminateAlertReturn, OnCancelACleanReturnCancelsAndNoneEverEnds)
{
    QMessageBox* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->focusWidget(), alert->defaultButton()) << "the focus starts on Cancel";
    support::sendStroke(alert, GetParam());
    EXPECT_TRUE(fake.terminator->asked.empty());
    // A stroke that counts as an answer presses Cancel and clears the target. Any other leaves the
    // alert waiting, with its target still set.
    EXPECT_EQ(view.viewModel()->terminateTarget().has_value(), !GetParam().answers);
}

TEST_P(TerminateAlertReturn, OnTheConfirmButtonOnlyACleanReturnEnds)
{
    QMessageBox* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    // The focus has to be moved by hand, because the alert opens with it on Cancel. From here an
    // answering stroke asks the terminator exactly once, and the others not at all.
    confirmButton(alert)->setFocus();
    ASSERT_EQ(alert->focusWidget(), confirmButton(alert));
    support::sendStroke(alert, GetParam());
    EXPECT_EQ(fake.terminator->asked.size(), GetParam().answers ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(CPUMonitorScreen, TerminateAlertReturn, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// ---------------------------------------------------------------------------------------------

MemorySnapshot memory(qint64 used, qint64 total, qint64 swap = 0, MemoryPressure pressure = MemoryPressure::normal)
{
    // The cached amount is not set here; a test that needs it fills it in afterwards.
    MemorySnapshot snapshot;
    snapshot.totalBytes = total;
    snapshot.usedBytes = used;
    snapshot.swapUsedBytes = swap;
    snapshot.pressure = pressure;
    return snapshot;
}

// What the screen should look like for one sample: the ring's fraction, then the tints of the
// first, fourth and fifth cards.
struct MemoryLookCase {
    const char* name;
    MemorySnapshot memory;
    double ring;
    ThemeColor used;
    ThemeColor swap;
    ThemeColor pressure;
};

using MemoryMonitorScreen = MonitorScreen<MemoryMonitorView>;

class MemoryLook : public MemoryMonitorScreen, public ::testing::WithParamInterface<MemoryLookCase> {};

TEST_P(MemoryLook, RingAndTints)
{
    const MemoryLookCase& c = GetParam();
    // The sample has to be in place before the refresh, which is when the monitor is asked for it.
    fake.monitor->setMemory(c.memory);
    refresh();
    EXPECT_DOUBLE_EQ(view.gauge()->fraction(), c.ring);
    ASSERT_EQ(view.statCards().size(), 5u);
    EXPECT_EQ(view.statCards()[0]->tint(), c.used);
    EXPECT_EQ(view.statCards()[3]->tint(), c.swap);
    EXPECT_EQ(view.statCards()[4]->tint(), c.pressure);
}

// The used tint changes at the limits themselves: 600 of 1000 is calm, 700 gives 0.7 and already
// warns, 900 gives 0.9 and is danger. The ring stays within 0 and 1, so 1200 of 1000 fills it and
// -5 empties it, and a total of 0 gives 0 instead of a division. One byte of swap is enough to
// tint the swap card. The pressure card follows the reported pressure alone, which is why
// UsedAboveTotal keeps it at success.
INSTANTIATE_TEST_SUITE_P(Memory, MemoryLook, ::testing::Values(
    MemoryLookCase{"NoTotal",       memory(500, 0),                                  0.0,  Theme::success(), Theme::accent(),  Theme::success()},
    MemoryLookCase{"Calm",          memory(600, 1000),                               0.6,  Theme::success(), Theme::accent(),  Theme::success()},
    MemoryLookCase{"SeventyPercent", memory(700, 1000, 1, MemoryPressure::warning),  0.7,  Theme::warning(), Theme::warning(), Theme::warning()},
    MemoryLookCase{"NinetyPercent", memory(900, 1000, 0, MemoryPressure::critical),  0.9,  Theme::danger(),  Theme::accent(),  Theme::danger()},
    MemoryLookCase{"UsedAboveTotal", memory(1200, 1000),                             1.0,  Theme::danger(),  Theme::accent(),  Theme::success()},
    MemoryLookCase{"NegativeUse",   memory(-5, 1000),                                0.0,  Theme::success(), Theme::accent(),  Theme::success()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryMonitorScreen, TheSuggestionShowsOnlyWithAProcessThatMayBeEnded)
{
    fake.monitor->processes = {process(10, false)};
    refresh();
    // The view has not been shown yet, so isVisible would be false in both halves of the test.
    // isHidden tells whether the suggestion itself was hidden.
    EXPECT_TRUE(view.suggestion()->isHidden());

    fake.monitor->processes = {process(10, false), process(11, true, 2'000'000, "notes")};
    refresh();
    EXPECT_FALSE(view.suggestion()->isHidden());
    // "Quit…" is heard with the name of the process it would end.
    EXPECT_EQ(view.suggestButton()->accessibleName(),
              localizedFormat(QStringLiteral("comp.procRow.terminateLabel"), {QStringLiteral("notes")}));
    // The button only opens the confirmation, about the suggested process.
    view.show();
    view.suggestButton()->click();
    ASSERT_TRUE(view.viewModel()->terminateTarget());
    EXPECT_EQ(view.viewModel()->terminateTarget()->pid, 11);
    ASSERT_NE(view.terminateAlert(), nullptr);
    EXPECT_EQ(view.terminateAlert()->informativeText(),
              localizedFormat(QStringLiteral("mem.terminateAlert.message"), {isolatedName(QStringLiteral("notes")), qint64(11)}));
    EXPECT_TRUE(fake.terminator->asked.empty());
}

// The suggestion's button is reached by Tab and pressed by Return as by Space: once, on the
// release of a press it saw, never by a held key (however its repeats arrive, marked or not), a
// lone release or Shift+Return. It only opens the confirmation.
class MemorySuggestionReturn : public MemoryMonitorScreen, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(MemorySuggestionReturn, OnlyACleanStrokeOnTheFocusedButtonAsksOnce)
{
    fake.monitor->processes = {process(11, true, 2'000'000, "notes")};
    refresh();
    // Key focus needs an active window, so the view is shown and activated before Tab is tried.
    keyboard::showActive(view);
    ASSERT_TRUE(keyboard::tabTo(view, view.suggestButton()));
    QSignalSpy clicks(view.suggestButton(), &QAbstractButton::clicked);
    support::sendStroke(&view, GetParam());
    // The exact count also catches a stroke that clicks twice, which the alert alone would not
    // reveal.
    EXPECT_EQ(clicks.count(), GetParam().answers ? 1 : 0);
    EXPECT_EQ(view.terminateAlert() != nullptr, GetParam().answers);
    EXPECT_TRUE(fake.terminator->asked.empty());
}

INSTANTIATE_TEST_SUITE_P(MemoryMonitorScreen, MemorySuggestionReturn, ::testing::ValuesIn(support::returnKeyStrokes()),
                         support::strokeName);

// A row of the process table answers Return, Enter and Space as the suggestion's button answers
// Return: once, on the release of a press it saw. It only opens the confirmation, the same one a
// click opens; nothing ends from a key.
std::vector<support::KeyStroke> rowStrokes()
{
    std::vector<support::KeyStroke> strokes;
    for (support::KeyStroke& stroke : support::buttonKeyStrokes()) {
        // Select presses a button but is not among the keys expected of a row, so its strokes are
        // left out of this list.
        if (stroke.key == Qt::Key_Select)
            continue;
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

class MemoryTableRowKeys : public MemoryMonitorScreen, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(MemoryTableRowKeys, AStrokeOnTheFocusedRowAsksAboutThatProcessOnce)
{
    // Two processes, with the stroke sent to the second row: an alert about notes would show that
    // the keys act on the first row instead of the current one.
    fake.monitor->processes = {process(11, true, 2'000'000, "notes"), process(12, true, 1'000'000, "mail")};
    refresh();
    keyboard::showActive(view);
    ProcessTable* table = view.processTable();
    ASSERT_TRUE(keyboard::tabTo(view, table));
    // Tab leaves the current row on the first process, and Down moves it to row 1, which is mail,
    // pid 12.
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(table->currentIndex().row(), 1);
    support::sendStroke(&view, GetParam());
    EXPECT_EQ(view.terminateAlert() != nullptr, GetParam().answers);
    // A stroke that does not answer sets no target, so the details are read only when an alert is
    // expected.
    if (GetParam().answers) {
        ASSERT_TRUE(view.viewModel()->terminateTarget());
        EXPECT_EQ(view.viewModel()->terminateTarget()->pid, 12);
        EXPECT_EQ(view.terminateAlert()->informativeText(),
                  localizedFormat(QStringLiteral("mem.terminateAlert.message"), {isolatedName(QStringLiteral("mail")), qint64(12)}));
    }
    EXPECT_TRUE(fake.terminator->asked.empty());
}

INSTANTIATE_TEST_SUITE_P(MemoryMonitorScreen, MemoryTableRowKeys, ::testing::ValuesIn(rowStrokes()), support::strokeName);

// The pids in the order of the rows, so one comparison checks both who is listed and how they
// rank.
std::vector<qint32> pidsOf(const ProcessTable& table)
{
    std::vector<qint32> pids;
    for (const ProcessSample& sample : table.processModel()->processes())
        pids.push_back(sample.pid);
    return pids;
}

// Without a current row the index is invalid and its data empty, so this returns the pid of a
// default sample rather than failing. Where that matters, check the index first.
qint32 currentPid(const ProcessTable& table)
{
    return table.currentIndex().data(ProcessTableModel::SampleRole).value<ProcessSample>().pid;
}

// With the keyboard in a table, its rows keep following the samples: a process that ended leaves
// at the next sample and a new one takes its rank, while the current row stays on its process
// wherever that moves. `sample` hands the screen a new list.
void expectAFocusedTableFollowsTheSamples(QWidget& screen, ProcessTable* table,
                                          const std::function<void(std::vector<ProcessSample>)>& sample)
{
    // Down takes the current row from notes to mail, pid 12 in row 1. In the next sample row 1
    // belongs to clock and mail is in row 2, so a table that kept the row number instead of the
    // process would report 13.
    sample({process(11, true, 3'000'000, "notes"), process(12, true, 2'000'000, "mail"),
            process(13, true, 1'000'000, "clock")});
    keyboard::showActive(screen);
    ASSERT_TRUE(keyboard::tabTo(screen, table));
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(currentPid(*table), 12);

    // notes ended; render started and climbed to the top.
    sample({process(14, true, 9'000'000, "render"), process(13, true, 2'500'000, "clock"),
            process(12, true, 2'000'000, "mail")});
    EXPECT_EQ(pidsOf(*table), (std::vector<qint32>{14, 13, 12}));
    EXPECT_TRUE(table->hasFocus());
    EXPECT_EQ(currentPid(*table), 12) << "the current row stayed on its process";
    // The figures must move with the rows: clock was sampled at 1,000,000 and now shows 2,500,000.
    EXPECT_EQ(table->processModel()->processes()[1].memoryBytes, 2'500'000);
}

TEST_F(MemoryMonitorScreen, AFocusedTableFollowsTheSamples)
{
    // Here a sample travels the whole way, from the fake monitor through a refresh to the table.
    expectAFocusedTableFollowsTheSamples(view, view.processTable(), [&](std::vector<ProcessSample> processes) {
        fake.monitor->processes = std::move(processes);
        refresh();
    });
    // The keys act on the process the row stayed on.
    QTest::keyClick(view.processTable(), Qt::Key_Return);
    ASSERT_TRUE(view.viewModel()->terminateTarget());
    EXPECT_EQ(view.viewModel()->terminateTarget()->pid, 12);
    EXPECT_TRUE(fake.terminator->asked.empty());
}

TEST_F(CPUMonitorScreen, AFocusedTableFollowsTheSamples)
{
    // The CPU screen's terminate table exists only once the danger zone is open, so it is opened
    // before the table is passed on.
    view.dangerZone()->toggle();
    ASSERT_NE(view.terminateTable(), nullptr);
    expectAFocusedTableFollowsTheSamples(view, view.terminateTable(), [&](std::vector<ProcessSample> processes) {
        // The list is handed to the view model directly, so the monitor is not asked.
        view.viewModel()->setTopByCPU(std::move(processes));
    });
}

// A process quit by the keyboard, from the suggestion's "Quit…" or from its row in the table:
// once it has ended, that control names the next process. The keyboard is not handed back to a
// control that now names another process, and the next Space asks about none.
class MemoryQuitByKeyboard : public MemoryMonitorScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(MemoryQuitByKeyboard, LeavesTheKeyboardOnNoControlNamingTheNextProcess)
{
    const bool fromTable = GetParam();
    // The larger process comes first, so the suggestion and the table's first row both name pid
    // 11, and the same steps serve both parameters.
    fake.monitor->processes = {process(11, true, 600'000'000, "big"), process(12, true, 85'000'000, "Xvfb")};
    refresh();
    keyboard::showActive(view);
    ProcessTable* table = view.processTable();
    QWidget* control = fromTable ? static_cast<QWidget*>(table) : view.suggestButton();
    ASSERT_TRUE(keyboard::tabTo(view, control));
    QTest::keyClick(control, Qt::Key_Space);
    QMessageBox* alert = view.terminateAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(view.viewModel()->terminateTarget()->pid, 11);
    // Changed before confirming, because the refresh that follows the termination reads this list.
    // Set later, it could still bring the ended process back.
    fake.monitor->processes = {process(12, true, 85'000'000, "Xvfb")};
    confirmButton(alert)->click();
    ASSERT_EQ(fake.terminator->asked.size(), 1u);
    // Two things finish in their own time: the alert goes away, and the refreshed list reaches the
    // table. The focus is settled only after both.
    ASSERT_TRUE(runUntil([&] { return view.terminateAlert() == nullptr && pidsOf(*table) == std::vector<qint32>{12}; }));
    // The alert was the active window, so the screen is made active again before asking where the
    // keyboard is.
    view.activateWindow();
    ASSERT_TRUE(keyboard::waitActive(view));

    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view.isAncestorOf(focused));
    EXPECT_NE(focused, view.suggestButton()) << "on the Quit… that now names Xvfb";
    // The table may keep the focus, provided it has no current row; otherwise Space would act on
    // the process that moved up.
    if (focused == table) {
        EXPECT_FALSE(table->currentIndex().isValid()) << "on the row of " << currentPid(*table);
    }
    // Pressed wherever the focus landed. Neither an alert nor a target may come of it, so a second
    // Space by habit cannot ask about Xvfb.
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(view.terminateAlert(), nullptr);
    EXPECT_FALSE(view.viewModel()->terminateTarget());
}

INSTANTIATE_TEST_SUITE_P(MemoryMonitorScreen, MemoryQuitByKeyboard, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "FromTheTable" : "FromTheSuggestion"); });

TEST_F(MemoryMonitorScreen, FiguresFollowTheSample)
{
    // 12 of 16 billion bytes is 0.75, past the 0.7 limit but below 0.9, so the used card warns
    // while the critical pressure colours its own card as danger. Sizes count in thousands, so
    // 12,000,000,000 reads as 12 GB.
    MemorySnapshot sample = memory(12'000'000'000, 16'000'000'000, 0, MemoryPressure::critical);
    sample.cachedBytes = 3'000'000'000;
    fake.monitor->setMemory(sample);
    refresh();
    EXPECT_DOUBLE_EQ(view.gauge()->fraction(), 0.75);
    ASSERT_EQ(view.statCards().size(), 5u);
    EXPECT_EQ(view.statCards()[0]->valueLabel()->text(), QStringLiteral("12 GB / 16 GB"));
    EXPECT_EQ(view.statCards()[0]->tint(), Theme::warning());
    EXPECT_EQ(view.statCards()[4]->valueLabel()->text(), title(MemoryPressure::critical));
    EXPECT_EQ(view.statCards()[4]->tint(), Theme::danger());
    ASSERT_EQ(view.breakdown().size(), 7u);
    // The fifth row of the breakdown shows the cached amount set above.
    EXPECT_EQ(view.breakdown()[4]->value(), QStringLiteral("3 GB"));
}

// In a right-to-left language the used amount comes first from the right, then the total: the
// line is laid out in the language's direction, each size one run of its own.
TEST_F(MemoryMonitorScreen, UsedThenTotalReadFromTheRightInArabic)
{
    const InterfaceLanguage restore;
    InterfaceLanguage::use(Lang::ar);
    fake.monitor->setMemory(memory(12'000'000'000, 16'000'000'000));
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(1100, 800);
    view.show();
    refresh();
    // Lets the pending layout and language events run, so the label is read as it finally stands.
    QCoreApplication::processEvents();
    QString line;
    // Joins the pieces in the order they are drawn, so an index in the line stands for a place on
    // screen, counted from the left.
    for (const QString& text : support::DrawnText(*view.statCards()[0]->valueLabel()).texts())
        line += text;
    const qsizetype used = line.indexOf(QStringLiteral("\u0661\u0662"));   // 12
    const qsizetype total = line.indexOf(QStringLiteral("\u0661\u0666"));  // 16
    // indexOf gives -1 for text that is not there, and a missing total would then pass the
    // comparison below. Both amounts must be found first.
    ASSERT_GE(used, 0) << line.toStdString();
    ASSERT_GE(total, 0) << line.toStdString();
    // The total further left means that the used amount stands to its right, where an Arabic
    // reader starts.
    EXPECT_LT(total, used) << "left to right on screen: " << line.toStdString();
}

} // namespace
} // namespace monitorviewstest

// The protection screen over a deferred collection, and once over the real checks on fixtures.
#include "screens/Deferred.h"
#include "screens/KeyboardDriving.h"
#include "support/TempDir.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/protection/ProtectionView.h"
#include "screens/protection/ScoreDial.h"
#include "services/SecurityChecks.h"
#include "ui/CapsuleBadge.h"
#include "ui/CapsuleButton.h"
#include "ui/LanguageFonts.h"
#include "ui/StatusEyebrow.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "support/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace protectionviewtest {
namespace {

using State = ProtectionCheck::State;

// Two scored checks weighing 45 together and an informational one that is unknown because it gets
// no version. With the firewall on the score is 45 of 45, so 100; with it off it is 25 of 45,
// which rounds to 56. The fixed time makes separate calls give the same "last checked" text.
ProtectionReport sample(State firewall)
{
    ProtectionReport r;
    r.checks = {SecurityChecks::check(QStringLiteral("filevault"), 25, State::on),
                SecurityChecks::check(QStringLiteral("firewall"), 20, firewall),
                SecurityChecks::malwareSignatureCheck(std::nullopt)};
    r.score = protectionScore(r.checks);
    r.checkedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 41));
    return r;
}

// Gives an empty string for a missing label and for a hidden one, so an emptiness check cannot
// tell them apart. isVisibleTo asks whether the label would show if the view did, which makes it
// usable before show().
QString text(const ProtectionView& view, const char* name)
{
    const auto* label = view.findChild<ThemedLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&view) ? label->text() : QString();
}

// The rows on screen: each check's id, title and chip.
std::vector<std::string> rows(const ProtectionView& view)
{
    std::vector<std::string> result;
    // Hidden rows are skipped, so the result is what a user would see, in the order the rows were
    // found. The chip and the title are used without a null check: a visible row must have both.
    for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("checkRow"))) {
        if (!row->isVisibleTo(&view))
            continue;
        const auto* chip = row->findChild<CapsuleBadge*>(QStringLiteral("stateChip"));
        result.push_back(row->property("checkId").toString().toStdString() + " " +
                         row->findChild<ThemedLabel*>(QStringLiteral("checkTitle"))->text().toStdString() + " [" +
                         chip->text().toStdString() + "]");
    }
    return result;
}

// The verdict label can carry the same words before the first report. It has an object name, and
// the column's label has none, so the empty name is what keeps the verdict from being mistaken for
// the column. Naming the column's label would make this return false.
bool spinnerColumnShown(const ProtectionView& view)
{
    // The progress column is the only place besides the dial that says "Checking…" in a label.
    for (const ThemedLabel* label : view.findChildren<ThemedLabel*>())
        if (label->isVisibleTo(&view) && label->objectName().isEmpty() &&
            label->text() == localized(QStringLiteral("protect.checking")))
            return true;
    return false;
}

// The score shows and reads aloud as plain digits in every language.
TEST(ScoreDial, TheScoreIsPlainDigitsInEveryLanguage)
{
    // The language is shared by the whole test program. The guard puts English back on leaving the
    // test, so later tests that compare English text still hold.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (const auto& [lang, shown] : {std::pair{Lang::en, "75"}, std::pair{Lang::ar, "75"}, std::pair{Lang::zhHans, "75"}}) {
        LanguageState::shared().setValue(lang);
        // A new dial is made after each language change, so this covers a dial built in that
        // language, not one already on screen when the language switches.
        ScoreDial dial;
        dial.setScore(75);
        EXPECT_EQ(ScoreDial::centreText(75), QString::fromUtf8(shown)) << rawValue(lang).toStdString();
        EXPECT_EQ(dial.accessibleDescription(), QString::fromUtf8(shown)) << rawValue(lang).toStdString();
    }
}

TEST(ProtectionView, FirstRunThenARecheckThatKeepsTheOldReport)
{
    // The collection ends only when the test answers it, so the loading state can be inspected for
    // as long as needed. It is declared before the view and so outlives it.
    Deferred<ProtectionReport> collect;
    ProtectionView view(collect);
    view.resize(820, 900);
    auto* recheck = view.findChild<CapsuleButton*>(QStringLiteral("recheck"));
    auto* dial = view.findChild<ScoreDial*>(QStringLiteral("dial"));
    // The caller owns the header widget here. As a later local it is destroyed before the view,
    // while the view model behind it still exists.
    std::unique_ptr<QWidget> refresh(view.headerActions());

    // Before it appears: nothing known, nothing running.
    EXPECT_EQ(text(view, "verdict"), localized(QStringLiteral("protect.checking")));
    EXPECT_EQ(dial->score(), std::nullopt);
    // Without a score the dial's centre shows an en dash, not a zero, which would read as a real
    // result.
    EXPECT_EQ(ScoreDial::centreText(dial->score()), QStringLiteral("\u2013"));
    EXPECT_TRUE(text(view, "caption").isEmpty());
    EXPECT_TRUE(text(view, "lastChecked").isEmpty());
    EXPECT_FALSE(spinnerColumnShown(view));

    view.show();   // the first check starts
    ASSERT_TRUE(collect.waitStarted(1));
    EXPECT_TRUE(dial->isLoading());
    EXPECT_FALSE(recheck->isEnabled());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(recheck->text(), localized(QStringLiteral("protect.checking")));
    EXPECT_TRUE(spinnerColumnShown(view));
    recheck->click();   // disabled: nothing
    // This goes straight to the view model, past the disabled button, so it tests the model's own
    // guard. If either request had started a collection, the started count of 2 after the later
    // recheck would be too high.
    view.viewModel().refresh();   // a request while loading is ignored

    collect.answer(sample(State::on));
    // qWaitFor runs the event loop while it waits. A plain sleep would not let the finished result
    // reach the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.viewModel().isLoading(); }, 10'000));
    EXPECT_FALSE(dial->isLoading());
    EXPECT_EQ(dial->score(), 100);
    EXPECT_EQ(text(view, "verdict"), localized(QStringLiteral("protect.verdict.good")));
    // Three rows are shown but the caption counts two, since the informational signature check is
    // not part of the total. Its unknown state does not spoil the "good" verdict either.
    EXPECT_EQ(text(view, "caption"), QStringLiteral("2 of 2 checks passed"));
    EXPECT_EQ(text(view, "lastChecked"),
              localizedFormat(QStringLiteral("protect.lastChecked"), {formatTime(sample(State::on).checkedAt)}));
    EXPECT_FALSE(spinnerColumnShown(view));
    // The rows follow the order of the checks in the report, and the xprotect row stays visible
    // although its state is unknown.
    EXPECT_EQ(rows(view), (std::vector<std::string>{"filevault Disk encryption [On]", "firewall Firewall [On]",
                                                    "xprotect Malware signatures (ClamAV) [Unknown]"}));
    // No check has a settings link on Linux, so no row offers one.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("openSettings")), nullptr);
    EXPECT_TRUE(recheck->isEnabled());
    EXPECT_TRUE(refresh->isEnabled());

    // A recheck: everything stays until the new report arrives.
    static_cast<QAbstractButton*>(refresh.get())->click();
    // Waiting for the second start proves that the header button reaches the same collection as
    // the first run did.
    ASSERT_TRUE(collect.waitStarted(2));
    EXPECT_EQ(collect.started(), 2);
    EXPECT_TRUE(view.viewModel().isLoading());
    // The model is loading but the dial is not, because a report already exists. Only the button
    // texts and enabled states tell the user that a recheck is running.
    EXPECT_FALSE(dial->isLoading());
    EXPECT_EQ(dial->score(), 100);
    EXPECT_EQ(text(view, "verdict"), localized(QStringLiteral("protect.verdict.good")));
    EXPECT_EQ(rows(view).size(), 3u);
    EXPECT_FALSE(spinnerColumnShown(view));
    EXPECT_EQ(recheck->text(), localized(QStringLiteral("protect.checking")));
    EXPECT_FALSE(recheck->isEnabled());

    collect.answer(sample(State::off));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.viewModel().isLoading(); }, 10'000));
    // 25 of 45 points pass, which rounds to 56. That is below 70, so the verdict turns to "poor".
    EXPECT_EQ(dial->score(), 56);
    EXPECT_EQ(text(view, "verdict"), localized(QStringLiteral("protect.verdict.poor")));
    ASSERT_EQ(rows(view).size(), 3u);
    EXPECT_EQ(rows(view)[1], "firewall Firewall [Off]");
    // Counted again at the end to show that the arrival of a report does not itself start another
    // collection.
    EXPECT_EQ(collect.started(), 2);
}

TEST(ProtectionView, ACheckEndingAfterTheScreenIsGoneIsDropped)
{
    // Declared outside the inner block on purpose: the view has to go while the collection is
    // still waiting for its answer.
    Deferred<ProtectionReport> collect;
    {
        ProtectionView view(collect);
        view.show();
        ASSERT_TRUE(collect.waitStarted(1));
    }
    collect.answer(sample(State::on));
    // The order matters. The worker must finish first, so that whatever it posts is already queued
    // when the next two lines deliver it. Delivering earlier could let the test pass without a
    // late result ever being handled.
    drainPool();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(collect.started(), 1);
}

// Check again waits for its own check with the keyboard on it and has it back when the check
// ends: meanwhile no key reaches "Open settings", which leaves the program.
TEST(ProtectionView, CheckAgainKeepsTheKeyboardThroughItsCheck)
{
    ProtectionReport report = sample(State::off);
    // Gives the firewall row an "Open settings" button, so there is another control that the
    // keyboard focus could land on.
    report.checks[1].settingsPage = SettingsPage{QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("screen")}};
    Deferred<ProtectionReport> collect;
    ProtectionView view(collect);
    std::vector<SettingsPage> opened;
    // The opener only records the page, so no program is launched and an unwanted key press shows
    // up as an entry in the list.
    view.setSettingsOpener([&](const SettingsPage& asked) { opened.push_back(asked); });
    view.resize(820, 900);
    // Key focus needs an active window, so a plain show() is not enough for the steps below.
    keyboard::showActive(view);
    ASSERT_TRUE(collect.waitStarted(1));
    collect.answer(report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.viewModel().isLoading(); }, 10'000));
    QCoreApplication::processEvents();

    auto* recheck = view.findChild<CapsuleButton*>(QStringLiteral("recheck"));
    ASSERT_TRUE(keyboard::tabTo(view, recheck));
    // Return on the focused button starts the recheck, which disables that very button. Qt
    // normally moves the focus on from a widget that becomes disabled, and the next one could be
    // "Open settings".
    QTest::keyClick(recheck, Qt::Key_Return);
    ASSERT_TRUE(collect.waitStarted(2));
    ASSERT_FALSE(recheck->isEnabled());
    // The keys go to whichever widget has the focus at that moment, not to the button by name, so
    // a focus that slipped to "Open settings" would be caught.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(opened.empty());

    collect.answer(report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.viewModel().isLoading(); }, 10'000));
    QCoreApplication::processEvents();
    // The focus must be back on the button once it is enabled again, so a keyboard user can
    // recheck repeatedly without tabbing back.
    EXPECT_EQ(QApplication::focusWidget(), recheck);
    EXPECT_TRUE(opened.empty());
    // Lets the pool finish its work before the locals that the collection uses are destroyed.
    drainPool();
}

// Only a check with a page of the desktop's offers to open it; the button hands that page to the
// opener, and the rows without one keep the column so the chips line up.
TEST(ProtectionView, OpenSettingsOnlyWhereTheDesktopHasAPage)
{
    ProtectionReport report = sample(State::off);
    const SettingsPage page{QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("screen")}};
    report.checks[1].settingsPage = page;
    // The report is captured by value, so each collection returns its own copy and nothing refers
    // back to the test's local.
    ProtectionView view([report] { return report; });
    std::vector<SettingsPage> opened;
    view.setSettingsOpener([&](const SettingsPage& asked) { opened.push_back(asked); });
    view.resize(820, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel().report().has_value(); }, 20'000));
    QCoreApplication::processEvents();

    // The search covers the whole view, hidden widgets included, so a size of 1 means the other
    // rows have no such button at all.
    const QList<QAbstractButton*> buttons = view.findChildren<QAbstractButton*>(QStringLiteral("openSettings"));
    ASSERT_EQ(buttons.size(), 1);
    // The button sits in a container inside the row, so the walk climbs until it meets the row and
    // its check id. Running out of parents ends it with null, which the assertion below reports.
    QWidget* row = buttons[0]->parentWidget();
    while (row && row->objectName() != QLatin1String("checkRow"))
        row = row->parentWidget();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("checkId").toString(), QStringLiteral("firewall"));
    EXPECT_EQ(buttons[0]->text(), localized(QStringLiteral("protect.openSettings")));
    buttons[0]->click();
    // Comparing the whole list checks both that one click opens one page and that the page is
    // passed on unchanged, arguments included.
    EXPECT_EQ(opened, std::vector<SettingsPage>{page});

    // The chips of rows with and without the button end at the same place.
    std::vector<int> chipEdges;
    // Each right edge is measured within the chip's own parent. The edges are comparable because
    // the rows are built alike, and they differ as soon as a row without a button drops its
    // settings column.
    for (QWidget* checkRow : view.findChildren<QWidget*>(QStringLiteral("checkRow")))
        if (checkRow->isVisibleTo(&view))
            chipEdges.push_back(checkRow->findChild<CapsuleBadge*>(QStringLiteral("stateChip"))->geometry().right());
    ASSERT_EQ(chipEdges.size(), 3u);
    EXPECT_EQ(chipEdges[0], chipEdges[1]);
    EXPECT_EQ(chipEdges[1], chipEdges[2]);
}

// "Open settings" shows whole in every language: its column grows past its least 120 points where
// the words need it, and stays one width on every row, so the chips still line up.
TEST(ProtectionView, OpenSettingsShowsWholeInEveryLanguage)
{
    const InterfaceLanguage restore;
    ProtectionReport report = sample(State::off);
    report.checks[1].settingsPage = SettingsPage{QStringLiteral("/usr/bin/gnome-control-center"), {}};
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        // The language is set before the view is built, so labels and column widths are worked out
        // from that language from the start.
        InterfaceLanguage::use(lang);
        ProtectionView view([report] { return report; });
        view.resize(820, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel().report().has_value(); }, 20'000));
        QCoreApplication::processEvents();
        const std::string where = rawValue(lang).toStdString();

        auto* button = view.findChild<QAbstractButton*>(QStringLiteral("openSettings"));
        ASSERT_NE(button, nullptr);
        // Two separate conditions: the button has the width its text asks for, and it lies fully
        // inside its column. A wide enough button could still be cut off by a column that is too
        // narrow.
        EXPECT_GE(button->width(), button->sizeHint().width()) << where;
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << where;
        std::vector<int> slotWidths, chipEdges;
        for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("checkRow"))) {
            slotWidths.push_back(row->findChild<QWidget*>(QStringLiteral("settingsSlot"))->width());
            chipEdges.push_back(row->findChild<CapsuleBadge*>(QStringLiteral("stateChip"))->geometry().right());
        }
        ASSERT_EQ(slotWidths.size(), 3u);
        EXPECT_GE(slotWidths[0], 120) << where;
        // A set keeps one copy of each value, so a size of 1 means that all three rows agree,
        // whatever the width is in this language.
        EXPECT_EQ(std::set<int>(slotWidths.begin(), slotWidths.end()).size(), 1u) << where;
        EXPECT_EQ(std::set<int>(chipEdges.begin(), chipEdges.end()).size(), 1u) << where;
    }
}

// ---- the real checks over a fixture machine ----

TEST(ProtectionView, ReadsAFixtureMachineThroughTheRealChecks)
{
    // One directory stands in for the machine's system files and the other for its installed
    // tools, so the results do not depend on the computer running the test.
    TempDir system;
    TempDir tools;
    // The root is an overlay mount, from which the encryption check gets no answer. This is the
    // one scored check that ends up unknown.
    system.writeText("proc/self/mountinfo", "20 1 0:40 / / rw - overlay overlay rw\n");
    system.writeText("etc/ufw/ufw.conf", "ENABLED=yes\n");
    system.writeText("sys/module/apparmor/parameters/enabled", "Y\n");
    // The explicit length of 5 is needed because the content holds NUL bytes; without it the
    // string would stop after the first byte.
    system.writeText("sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d0-9aec-00a0c90f608c", std::string("\x06\0\0\0\x01", 5));
    // Writes a small shell script and makes it executable. Without the chmod it would be an
    // ordinary file that cannot be run as a program.
    const auto tool = [&](const std::string& path, const std::string& body) {
        const fs::path file = tools.writeText(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
    };
    tool("usr/bin/apt-config", "printf 'APT::Periodic::Unattended-Upgrade \"1\";\\n'");
    // The script answers by its third argument: a number of seconds for idle-delay and true for
    // any other key.
    tool("usr/bin/gsettings", "[ \"$3\" = idle-delay ] && echo 'uint32 300' || echo true");
    tool("usr/bin/systemctl", "exit 1");
    // This tool fails with a permission message, yet the firewall row is expected to be on, so the
    // ufw configuration written above has to be enough.
    tool("usr/sbin/nft", "echo 'Operation not permitted' >&2; exit 1");
    tool("usr/bin/gnome-control-center", "exit 0");
    tools.writeText("usr/share/applications/gnome-screen-panel.desktop", "[Desktop Entry]\n");

    SecurityChecks::Sources sources;
    // Both roots and the home, configuration and desktop values are set explicitly, so the fixture
    // decides what the checks find.
    sources.systemRoot = system.path();
    sources.toolRoot = tools.path();
    sources.home = "/home/ann";
    sources.configHome = system.path() / "config";
    sources.currentDesktops = {QStringLiteral("GNOME")};
    sources.toolTimeout = 10;   // the fixture tools answer at once; a loaded machine is slow

    ProtectionView view([sources] { return SecurityChecks::collect(sources); });
    view.resize(820, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel().report().has_value(); }, 20'000));
    EXPECT_EQ(rows(view), (std::vector<std::string>{
        "filevault Disk encryption [Unknown]", "firewall Firewall [On]", "gatekeeper Mandatory access control [On]",
        "sip Secure Boot [On]", "updates Automatic update checks [On]", "screenlock Screen lock [On]",
        "xprotect Malware signatures (ClamAV) [Unknown]"}));
    // Two rows are unknown but the verdict says one, because the signature check is informational.
    // The same unread encryption check makes the caption 5 of 6 and keeps the eyebrow in the
    // secondary colour.
    EXPECT_EQ(text(view, "verdict"), QStringLiteral("Some checks couldn’t be read (1)"));
    EXPECT_EQ(view.findChild<StatusEyebrow*>()->color(), Theme::textSecondary());
    EXPECT_EQ(text(view, "caption"), QStringLiteral("5 of 6 checks passed"));
    // GNOME's screen-lock panel is installed: that row, and only that one, opens it.
    const QList<QAbstractButton*> buttons = view.findChildren<QAbstractButton*>(QStringLiteral("openSettings"));
    ASSERT_EQ(buttons.size(), 1);
    QWidget* row = buttons[0];
    while (row && row->objectName() != QLatin1String("checkRow"))
        row = row->parentWidget();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("checkId").toString(), QStringLiteral("screenlock"));
}

} // namespace
} // namespace protectionviewtest

// The startup-items screen over deferred fakes, and once over the real engine on a fixture home.
#include "screens/Deferred.h"
#include "screens/KeyboardDriving.h"
#include "support/FixtureHome.h"
#include "support/Ink.h"
#include "support/TempDir.h"

#include "common/Localized.h"
#include "screens/startup/SpeedView.h"
#include "ui/CapsuleBadge.h"
#include "ui/CapsuleButton.h"
#include "ui/EmptyStateView.h"
#include "ui/FitLabel.h"
#include "ui/InfoBanner.h"
#include "ui/RevealService.h"
#include "ui/TextButton.h"
#include "ui/ThemedLabel.h"
#include "ui/ToggleSwitch.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace speedviewtest {
namespace {

using Scope = StartupItem::Scope;
using Kind = StartupToggleError::Kind;
using Toggle = std::optional<StartupToggleError>;

class SpeedScreen : public ::testing::Test {
protected:
    SpeedScreen()
    {
        m_sources.userAutostart = m_dir / "home/.config/autostart";
        m_sources.systemAutostart = m_dir / "root/etc/xdg/autostart";
        m_sources.systemRoot = m_dir / "root";
    }
    ~SpeedScreen() override { drainPool(); }

    StartupItem item(Scope scope, const char* label, bool enabled = true) const
    {
        StartupItem i;
        i.scope = scope;
        i.label = QString::fromLatin1(label);
        i.displayName = QString::fromLatin1(label).toUpper();
        i.plistURL = m_sources.directory(scope) / (std::string(label) + ".desktop");
        i.isEnabled = enabled;
        return i;
    }

    // A screen whose listing and switch the test answers.
    std::unique_ptr<SpeedView> screen()
    {
        auto view = std::make_unique<SpeedView>(
            m_sources, m_scan, [perform = m_perform](bool, const StartupItem&) mutable { return perform(); });
        view->resize(820, 1000);
        return view;
    }

    TempDir m_dir;
    StartupItems::Sources m_sources;
    Deferred<std::vector<StartupItem>> m_scan;
    Deferred<Toggle> m_perform;
};

QString metric(const SpeedView& view, const char* name)
{
    return view.findChild<FitLabel*>(QString::fromLatin1(name))->text();
}

bool shown(const SpeedView& view, const char* name)
{
    for (const QWidget* widget : view.findChildren<QWidget*>(QString::fromLatin1(name)))
        if (widget->isVisibleTo(&view))
            return true;
    return false;
}

// Each visible section: its scope, "+note" when it shows the admin note, then its rows' names.
std::vector<std::string> sections(const SpeedView& view)
{
    std::vector<std::string> result;
    for (const QWidget* section : view.findChildren<QWidget*>(QStringLiteral("section"))) {
        if (!section->isVisibleTo(&view))
            continue;
        std::string line = section->property("scope").toString().toStdString();
        if (section->findChild<QWidget*>(QStringLiteral("adminNote")))
            line += "+note";
        for (const QWidget* row : section->findChildren<QWidget*>(QStringLiteral("startupRow")))
            line += " " + row->findChild<ThemedLabel*>(QStringLiteral("name"))->accessibleName().toStdString();
        result.push_back(line);
    }
    return result;
}

ToggleSwitch* switchOf(const SpeedView& view, const StartupItem& item)
{
    for (const QWidget* row : view.findChildren<QWidget*>(QStringLiteral("startupRow")))
        if (row->isVisibleTo(&view) && row->property("itemId").toString() == item.id())
            return row->findChild<ToggleSwitch*>();
    return nullptr;
}

TEST_F(SpeedScreen, FirstListingThenEmpty)
{
    auto view = screen();
    EXPECT_EQ(metric(*view, "enabledMetric"), QStringLiteral("0"));
    view->show();   // the first listing starts
    ASSERT_TRUE(m_scan.waitStarted(1));
    EXPECT_EQ(metric(*view, "enabledMetric"), QStringLiteral("\u2013"));
    EXPECT_EQ(metric(*view, "switchableMetric"), QStringLiteral("\u2013"));
    EXPECT_TRUE(shown(*view, "listProgress"));
    std::unique_ptr<QWidget> refresh(view->headerActions());
    EXPECT_FALSE(refresh->isEnabled());

    m_scan.answer({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*view, "emptyState"); }, 10'000));
    EXPECT_FALSE(shown(*view, "listProgress"));
    EXPECT_EQ(metric(*view, "enabledMetric"), QStringLiteral("0"));
    EXPECT_EQ(metric(*view, "switchableMetric"), QStringLiteral("0"));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(m_scan.started(), 1);
}

TEST_F(SpeedScreen, SectionsNotesAndRefusedSwitches)
{
    auto view = screen();
    view->show();
    const StartupItem mine = item(Scope::userAgent, "mine");
    StartupItem linked = item(Scope::userAgent, "linked");
    linked.isLinkedOutside = true;
    linked.isRunning = true;
    const StartupItem service = item(Scope::globalDaemon, "cups");
    m_scan.answer({mine, linked, service});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));

    // Only scopes with items, in order; the note only where an item is refused as not the user's.
    EXPECT_EQ(sections(*view), (std::vector<std::string>{"userAgent MINE LINKED", "globalDaemon+note CUPS"}));
    EXPECT_EQ(metric(*view, "enabledMetric"), QStringLiteral("3"));
    EXPECT_EQ(metric(*view, "switchableMetric"), QStringLiteral("1"));

    EXPECT_TRUE(switchOf(*view, mine)->isEnabled());
    EXPECT_TRUE(switchOf(*view, mine)->toolTip().isEmpty());
    EXPECT_FALSE(switchOf(*view, linked)->isEnabled());
    EXPECT_TRUE(switchOf(*view, linked)->toolTip().contains(localized(QStringLiteral("speed.help.linked")).left(20)));
    EXPECT_FALSE(switchOf(*view, service)->isEnabled());
    EXPECT_TRUE(switchOf(*view, service)->toolTip().contains(localized(QStringLiteral("speed.adminNote")).left(20)));

    std::vector<QString> tags;
    for (const QWidget* row : view->findChildren<QWidget*>(QStringLiteral("startupRow")))
        if (row->property("itemId").toString() == linked.id())
            for (const CapsuleBadge* tag : row->findChildren<CapsuleBadge*>(QStringLiteral("tag")))
                tags.push_back(tag->text());
    EXPECT_EQ(tags, (std::vector<QString>{localized(QStringLiteral("speed.tag.running")),
                                          localized(QStringLiteral("speed.tag.linked"))}));

    // The user's folder shows with "~" only when the home folder leads it.
    const auto* folder = view->findChild<ThemedLabel*>(QStringLiteral("folder"));
    EXPECT_EQ(folder->accessibleName(), QString::fromStdString(m_sources.userAutostart.string()));
}

TEST_F(SpeedScreen, ASwitchEndingDuringARefreshShowsItsStateAfterTheRerun)
{
    auto view = screen();
    view->show();
    const StartupItem tool = item(Scope::userAgent, "tool");
    m_scan.answer({tool});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));

    std::unique_ptr<QWidget> refresh(view->headerActions());
    static_cast<QAbstractButton*>(refresh.get())->click();   // a listing starts
    ASSERT_TRUE(m_scan.waitStarted(2));
    ToggleSwitch* toggle = switchOf(*view, tool);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(m_perform.waitStarted(1));
    // The switch holds no state: it shows the listed "on", now busy: drawn disabled, asking for
    // nothing, and still holding the focus.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isInert());
    EXPECT_TRUE(toggle->hasFocus());
    EXPECT_TRUE(view->viewModel().busyIDs().contains(tool.id()));
    m_perform.answer(std::nullopt);

    m_scan.answer({tool});   // read before the write: still on
    // So the view model lists once more by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_scan.started() == 3; }, 10'000));
    EXPECT_EQ(switchOf(*view, tool), toggle);   // the same row, updated in place
    EXPECT_TRUE(toggle->isChecked());
    m_scan.answer({item(Scope::userAgent, "tool", false)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewModel().busyIDs().isEmpty(); }, 10'000));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isInert());
    EXPECT_EQ(metric(*view, "enabledMetric"), QStringLiteral("0"));
}

// Qt's raster engine splits a large translucent fill over Qt's global pool and waits for the
// parts on the main thread. A listing and a switch blocked on their threads must not hold that
// pool, or the window stops painting until they end (for good, with one thread in the pool).
TEST_F(SpeedScreen, PaintsWhileItsListingAndSwitchAreBlocked)
{
    QThreadPool* qtPool = QThreadPool::globalInstance();
    qtPool->waitForDone();
    const int threads = qtPool->maxThreadCount();
    qtPool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([&] { qtPool->setMaxThreadCount(threads); });

    auto view = screen();
    // Whatever happens below, the blocked calls get their answers before the test ends.
    const StartupItem tool = item(Scope::userAgent, "tool");
    const auto release = qScopeGuard([&] {
        m_perform.answer(std::nullopt);
        for (int i = 0; i < 3; ++i)
            m_scan.answer({tool});
    });
    view->show();
    m_scan.answer({tool});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));
    std::unique_ptr<QWidget> refresh(view->headerActions());
    static_cast<QAbstractButton*>(refresh.get())->click();
    ASSERT_TRUE(m_scan.waitStarted(2));
    switchOf(*view, tool)->click();
    ASSERT_TRUE(m_perform.waitStarted(1));
    ASSERT_EQ(qtPool->activeThreadCount(), 0);   // else the painting below waits for ever

    view->resize(2400, 2400);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view->render(&image);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 64));
    painter.end();
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 255);   // painted through to the end
    EXPECT_TRUE(view->viewModel().busyIDs().contains(tool.id()));
}

// The user's units live in their own folder, so they have their own section naming it.
TEST_F(SpeedScreen, TheUsersUnitsHaveASectionNamingTheirFolder)
{
    m_sources.userUnits = m_dir / "home/.config/systemd/user";
    auto view = screen();
    view->show();
    const StartupItem entry = item(Scope::userAgent, "tray");
    StartupItem unit = item(Scope::userAgent, "sync.service");
    unit.kind = StartupItem::Kind::systemdUnit;
    unit.plistURL = m_sources.userUnits / "sync.service";
    m_scan.answer({unit, entry, item(Scope::globalAgent, "shared")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));

    std::vector<std::string> shownSections;
    for (const QWidget* section : view->findChildren<QWidget*>(QStringLiteral("section"))) {
        if (!section->isVisibleTo(view.get()))
            continue;
        std::string line = section->property("section").toString().toStdString() + " "
            + section->findChild<ThemedLabel*>(QStringLiteral("folder"))->accessibleName().toStdString();
        for (const QWidget* row : section->findChildren<QWidget*>(QStringLiteral("startupRow")))
            line += " " + row->findChild<ThemedLabel*>(QStringLiteral("name"))->accessibleName().toStdString();
        shownSections.push_back(line);
    }
    EXPECT_EQ(shownSections, (std::vector<std::string>{
                                 "userEntries " + m_sources.userAutostart.string() + " TRAY",
                                 "userUnits " + m_sources.userUnits.string() + " SYNC.SERVICE",
                                 "systemEntries " + m_sources.systemAutostart.string() + " SHARED"}));
}

// A program's path is drawn in a small fixed-width face whose underscores fall below its stated
// descent; the line is tall enough to show them.
TEST_F(SpeedScreen, AProgramPathShowsItsUnderscores)
{
    auto view = screen();
    view->show();
    StartupItem mine = item(Scope::userAgent, "mine");
    mine.programPath = QStringLiteral("_____");
    m_scan.answer({mine});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));
    QApplication::processEvents();

    auto* program = view->findChild<QLabel*>(QStringLiteral("program"));
    ASSERT_TRUE(program);
    ASSERT_EQ(program->text(), QStringLiteral("_____"));
    EXPECT_GT(support::inkPixels(*program), 0);
}

// A switch flipped far down the page leaves the page where it was and the focus on itself,
// while it is being switched and after.
TEST_F(SpeedScreen, ASwitchKeepsTheScrollPositionAndTheFocus)
{
    auto view = screen();
    view->resize(820, 600);
    view->show();
    QApplication::setActiveWindow(view.get());
    std::vector<StartupItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(item(Scope::userAgent, ("item" + std::to_string(100 + i)).c_str()));
    m_scan.answer(items);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));

    auto* scroller = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroller);
    QScrollBar* bar = scroller->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const int position = bar->value();
    // The switch of a row in the middle of the view.
    ToggleSwitch* toggle = nullptr;
    for (const StartupItem& i : items) {
        ToggleSwitch* candidate = switchOf(*view, i);
        if (!candidate)
            continue;
        const int y = candidate->mapTo(scroller->viewport(), QPoint(0, 0)).y();
        if (y > scroller->viewport()->height() / 3 && y < scroller->viewport()->height() * 2 / 3) {
            toggle = candidate;
            break;
        }
    }
    ASSERT_TRUE(toggle);
    toggle->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(m_perform.waitStarted(1));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_EQ(bar->value(), position);

    m_perform.answer(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_scan.started() == 2; }, 10'000));
    m_scan.answer(items);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewModel().busyIDs().isEmpty(); }, 10'000));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_EQ(bar->value(), position);
}

// A long list builds the rows in view (and around) first and the others as they come into view,
// each where its place was kept; Tab reaches a row not built yet.
TEST_F(SpeedScreen, ALongListBuildsRowsAsTheyComeIntoView)
{
    auto view = screen();
    view->resize(820, 700);
    view->show();
    QApplication::setActiveWindow(view.get());
    std::vector<StartupItem> items;
    for (int i = 0; i < 400; ++i) {
        StartupItem entry = item(Scope::userAgent, ("item" + std::to_string(1000 + i)).c_str());
        if (i % 3 == 0)
            entry.programPath = QStringLiteral("/usr/bin/tool");
        items.push_back(entry);
    }
    m_scan.answer(items);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));
    QApplication::processEvents();
    // Slots of a list shown before this one may still wait for their deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto built = [&] { return view->findChildren<QWidget*>(QStringLiteral("startupRow")).size(); };
    EXPECT_GT(built(), 5);
    EXPECT_LT(built(), 100);
    auto* scroller = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroller);
    const QWidget* lastSlot = view->findChildren<QWidget*>(QStringLiteral("startupSlot")).last();
    // Nested layouts take several rounds of posted events to place their widgets, and on a busy
    // machine a round can come late: read the slot's place once it has stopped moving.
    const auto settledTop = [&] {
        int top = -1;
        for (int same = 0, rounds = 0; same < 3 && rounds < 200; ++rounds) {
            QTest::qWait(10);
            const int now = lastSlot->mapTo(scroller->widget(), QPoint(0, 0)).y();
            same = now == top ? same + 1 : 0;
            top = now;
        }
        return top;
    };
    const int lastTop = settledTop();
    EXPECT_EQ(switchOf(*view, items.back()), nullptr);

    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return switchOf(*view, items.back()) != nullptr; }, 10'000));
    // The rows built above it took about the height kept for them: the page never moves by more
    // than a row.
    const int nowTop = settledTop();
    EXPECT_LE(std::abs(nowTop - lastTop), lastSlot->height())
        << "from " << lastTop << " to " << nowTop << " after " << built() << " rows";
    EXPECT_LT(built(), 200);

    // Tab into a row not built yet builds it and lands on its switch.
    for (QWidget* slot : view->findChildren<QWidget*>(QStringLiteral("startupSlot"))) {
        if (slot->findChild<ToggleSwitch*>())
            continue;
        slot->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(slot->findChild<ToggleSwitch*>());
        EXPECT_EQ(QApplication::focusWidget(), slot->findChild<ToggleSwitch*>());
        break;
    }
}

// Up and Down move from switch to switch within a section's list, passing a switch that cannot be
// flipped; Home and End reach the list's ends, building a row not built yet; the list of the
// next section is not entered.
TEST_F(SpeedScreen, ArrowKeysMoveBetweenTheSwitchesOfAList)
{
    auto view = screen();
    view->resize(820, 700);
    std::vector<StartupItem> items;
    for (int i = 0; i < 60; ++i)
        items.push_back(item(Scope::userAgent, ("item" + std::to_string(100 + i)).c_str()));
    items[2].isLinkedOutside = true;
    const StartupItem system = item(Scope::globalAgent, "shared");
    std::vector<StartupItem> listing = items;
    listing.push_back(system);
    m_scan.answer(listing);
    keyboard::showActive(*view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(switchOf(*view, items.back()), nullptr) << "the last row is not built yet";

    ASSERT_TRUE(keyboard::tabTo(*view, switchOf(*view, items[0])));
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        return QApplication::focusWidget();
    };
    EXPECT_EQ(press(Qt::Key_Up), switchOf(*view, items[0]));
    EXPECT_EQ(press(Qt::Key_Down), switchOf(*view, items[1]));
    EXPECT_EQ(press(Qt::Key_Down), switchOf(*view, items[3])) << "past the switch that cannot be flipped";
    EXPECT_EQ(press(Qt::Key_Up), switchOf(*view, items[1]));
    QWidget* last = press(Qt::Key_End);
    ASSERT_NE(switchOf(*view, items.back()), nullptr);
    EXPECT_EQ(last, switchOf(*view, items.back()));
    EXPECT_EQ(press(Qt::Key_Down), last) << "the next section's list is not entered";
    EXPECT_EQ(press(Qt::Key_Home), switchOf(*view, items[0]));
}

TEST_F(SpeedScreen, AFailedSwitchShowsItsErrorUntilClosed)
{
    auto view = screen();
    view->show();
    const StartupItem tool = item(Scope::userAgent, "tool");
    m_scan.answer({tool});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().isLoading(); }, 10'000));

    QTest::mouseClick(switchOf(*view, tool), Qt::LeftButton);
    m_perform.answer(StartupToggleError{Kind::commandFailed, QStringLiteral("Read-only file system")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_scan.started() == 2; }, 10'000));
    m_scan.answer({tool});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewModel().busyIDs().isEmpty(); }, 10'000));
    auto* banner = view->findChild<InfoBanner*>(QStringLiteral("errorBanner"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->message(), localizedFormat(QStringLiteral("speed.error.toggle"),
                                                 {QStringLiteral("TOOL"), QStringLiteral("Read-only file system")}));
    banner->actionButton()->click();
    QTest::qWait(0);
    EXPECT_FALSE(shown(*view, "errorBanner"));
    EXPECT_FALSE(view->viewModel().errorMessage().has_value());
}

class RecordingOpener final : public RevealService {
public:
    void reveal(const fs::path&, QWidget*) override {}
    void openFolder(const fs::path& folder, QWidget*) override { opened.push_back(folder); }
    std::vector<fs::path> opened;
};

TEST_F(SpeedScreen, OpensTheAutostartFolderMakingOnlyThatFolder)
{
    auto view = screen();
    RecordingOpener opener;
    view->setRevealService(opener);
    fs::create_directories(m_dir / "home/.config");
    view->findChild<CapsuleButton*>(QStringLiteral("openFolder"))->click();
    EXPECT_TRUE(fs::is_directory(m_sources.userAutostart));
    EXPECT_EQ(opener.opened, (std::vector<fs::path>{m_sources.userAutostart}));

    // Its parents are never made: the folder is opened (and fails there) as it is.
    m_sources.userAutostart = m_dir / "nowhere/.config/autostart";
    auto other = screen();
    other->setRevealService(opener);
    other->openAutostartFolder();
    EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
    EXPECT_EQ(opener.opened.size(), 2u);
}

// With no file manager and no opener on this desktop the button says so over the window, as a
// reveal does, instead of only telling standard error.
TEST_F(SpeedScreen, WithNothingToOpenTheFolderItSaysSo)
{
    auto view = screen();
    const std::unique_ptr<RevealService> desktop =
        RevealService::desktop(RevealService::Means{false, {m_dir.makeDir("no-tools")}});
    view->setRevealService(*desktop);
    view->show();   // the message is laid over the window it shows in
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_scan.started() == 1; }, 10'000));
    m_scan.answer({});
    view->findChild<CapsuleButton*>(QStringLiteral("openFolder"))->click();
    EXPECT_EQ(RevealService::shownMessage(view.get()), localized(QStringLiteral("comp.noFileManager")));
}

// ---- the real engine over a fixture home and system ----

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(SpeedScreenEndToEnd, SwitchesWriteOnlyTheUsersFilesAndFinishAfterTheScreenIsGone)
{
    FixtureHome home;
    TempDir system;
    StartupItems::Sources sources;
    sources.userAutostart = home.configHome() / "autostart";
    sources.systemAutostart = system / "etc/xdg/autostart";
    sources.systemRoot = system.path();
    sources.toolRoot = system / "tools";
    sources.currentDesktops = {QStringLiteral("GNOME")};
    sources.user = ::getuid();
    sources.toolTimeout = 10;   // the fixture tools answer at once; a loaded machine is slow

    // The user's "plain" stands in for the system's entry of that name, as the desktop reads it.
    const std::string plain = "[Desktop Entry]\nType=Application\nName=Plain\nExec=/usr/bin/plain-tool\n";
    const fs::path plainFile = home.text(".config/autostart/plain.desktop", plain);
    home.text(".config/autostart/quiet.desktop",
              "[Desktop Entry]\nType=Application\nName=Quiet\nExec=quiet\nX-GNOME-Autostart-enabled=false\n");
    const std::vector<fs::path> systemFiles = {
        system.writeText("etc/xdg/autostart/plain.desktop", "[Desktop Entry]\nType=Application\nName=System plain\nExec=sp\n"),
        system.writeText("etc/xdg/autostart/applet.desktop", "[Desktop Entry]\nType=Application\nName=Applet\nExec=applet\n"),
        system.writeText("lib/systemd/system/ssh.service",
                         "[Unit]\nDescription=Secure shell\n[Service]\nExecStart=/usr/sbin/sshd -D\n"),
    };
    fs::create_directories(system / "etc/systemd/system/multi-user.target.wants");
    fs::create_symlink("/lib/systemd/system/ssh.service", system / "etc/systemd/system/multi-user.target.wants/ssh.service");
    const fs::path systemctl = system.writeText("tools/usr/bin/systemctl", "#!/bin/sh\nprintf 'ssh.service enabled enabled\\n'\n");
    ::chmod(systemctl.c_str(), 0755);
    std::vector<std::string> systemBytes;
    for (const fs::path& file : systemFiles)
        systemBytes.push_back(readAll(file));
    const auto systemUntouched = [&] {
        for (std::size_t i = 0; i < systemFiles.size(); ++i)
            EXPECT_EQ(readAll(systemFiles[i]), systemBytes[i]) << systemFiles[i];
    };

    const auto listed = [&](SpeedView& view) {
        view.resize(820, 1000);
        view.show();
        return QTest::qWaitFor([&] { return !view.viewModel().isLoading() && !view.viewModel().items().empty(); }, 20'000);
    };
    const auto find = [](SpeedView& view, const char* label) {
        for (const StartupItem& item : view.viewModel().items())
            if (item.label == QLatin1String(label))
                return item;
        return StartupItem{};
    };
    const auto settled = [](SpeedView& view) {
        return QTest::qWaitFor([&] { return view.viewModel().busyIDs().isEmpty() && !view.viewModel().isLoading(); }, 20'000);
    };

    int enabledBefore = 0;
    {
        SpeedView view(sources);
        ASSERT_TRUE(listed(view));
        EXPECT_EQ(sections(view), (std::vector<std::string>{"userAgent Quiet", "globalAgent Applet Plain",
                                                            "globalDaemon+note Secure shell"}));
        enabledBefore = view.viewModel().enabledCount();
        ToggleSwitch* toggle = switchOf(view, find(view, "plain"));
        ASSERT_TRUE(toggle);
        EXPECT_TRUE(toggle->isChecked());
        toggle->click();
        EXPECT_EQ(view.viewModel().busyIDs().size(), 1);
    }   // gone at once: the write the user asked for still finishes
    drainPool();
    QCoreApplication::processEvents();
    EXPECT_EQ(readAll(plainFile), plain + "Hidden=true\n");
    systemUntouched();

    SpeedView again(sources);
    ASSERT_TRUE(listed(again));
    EXPECT_FALSE(switchOf(again, find(again, "plain"))->isChecked());
    EXPECT_EQ(again.viewModel().enabledCount(), enabledBefore - 1);

    // A system entry without a file of the user's: off makes a hiding copy, on lets the
    // session start the system's entry again.
    const fs::path appletCopy = sources.userAutostart / "applet.desktop";
    switchOf(again, find(again, "applet"))->click();
    ASSERT_TRUE(settled(again));
    EXPECT_FALSE(switchOf(again, find(again, "applet"))->isChecked());
    ASSERT_TRUE(fs::exists(appletCopy));
    EXPECT_NE(readAll(appletCopy).find("Hidden=true"), std::string::npos);
    switchOf(again, find(again, "applet"))->click();
    ASSERT_TRUE(settled(again));
    EXPECT_TRUE(switchOf(again, find(again, "applet"))->isChecked());
    if (fs::exists(appletCopy)) {
        const std::string bytes = readAll(appletCopy);
        const auto entry = StartupItems::readAutostartEntry(QByteArray::fromStdString(bytes), sources);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->startsHere());
    }
    EXPECT_EQ(again.viewModel().enabledCount(), enabledBefore - 1);
    EXPECT_FALSE(again.viewModel().errorMessage().has_value());
    systemUntouched();
}

} // namespace
} // namespace speedviewtest

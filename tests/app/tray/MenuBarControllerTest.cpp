/*
 * Runs a controller against a fake tray backend and checks what reaches the tray as settings
 * change and samples arrive. The fake writes what it is told into a log the fixture owns, and the
 * tests compare that log with the view model's running state. Settings go in through the fake
 * services, while clicks and quits go in through the callbacks the controller handed over when it
 * showed its item. Reactions and samples may arrive through the event loop, so a test pumps events
 * before it reads such a result.
 */
#include "app/tray/MenuBarController.h"

#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarPanel.h"
#include "app/tray/TrayTestSupport.h"
#include "common/LocalizationManager.h"
#include "platform/PreferredLanguages.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace menubarcontrollertest {
namespace {

using traytest::processUntil;

// Records what the controller asks of the tray.
struct TrayLog {
    int shows = 0;
    int hides = 0;
    bool shown = false;
    QString title;
    QString toolTip;
    QString cellValue;
    QString cellLabel;
    double fontSize = 0;
    bool showsIcon = false;
    // Kept from the last show, so a test can play a click or a quit by calling them.
    StatusItemBackend::Actions actions;
};

// The controller takes ownership of its backend, so the record lives outside in a TrayLog that has
// to outlive this object.
class FakeBackend final : public StatusItemBackend {
public:
    explicit FakeBackend(TrayLog& log) : m_log(log) {}
    bool isHostAvailable() const override { return true; }
    // Follows the last show or hide, so the controller sees an item that is embedded exactly while
    // it is shown.
    TrayPlacement placement() const override { return m_log.shown ? TrayPlacement::embedded : TrayPlacement::nowhere; }
    void setTrayChangedHandler(std::function<void()>) override {}
    void show(Actions actions) override
    {
        ++m_log.shows;
        m_log.shown = true;
        m_log.actions = std::move(actions);
    }
    void hide() override
    {
        ++m_log.hides;
        m_log.shown = false;
    }
    void setTitle(const QString& title) override { m_log.title = title; }
    void setFontSize(double points) override { m_log.fontSize = points; }
    void setShowsIcon(bool shows) override { m_log.showsIcon = shows; }
    void setToolTip(const QString& text) override { m_log.toolTip = text; }
    void setCellValue(const QString& value, const QString& label) override
    {
        m_log.cellValue = value;
        m_log.cellLabel = label;
    }
    void retranslate() override {}
    // An invalid rectangle, which the panel's placement takes as unknown icon geometry.
    QRect geometry() const override { return {}; }

private:
    TrayLog& m_log;
};

// Member order matters: the controller is built last from references to the others and destroyed
// first, while the log, view model and settings still exist. The language list is fixed to
// English, so the expected texts do not depend on the machine.
struct ControllerFixture : ::testing::Test {
    ControllerFixture()
        : localization(fakes.defaults, [] { return QStringList{QStringLiteral("en")}; })
        , vm(fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor,
             std::make_shared<traytest::FakeNetwork>())
        , controller(vm, fakes.settings(), localization, std::make_unique<FakeBackend>(log))
    {
    }

    // Lets queued reactions and the first sample run.
    void settle()
    {
        // One reaction may queue another, hence several passes. This does not wait for a
        // condition; tests that need a sample use processUntil.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    traytest::TrayServices fakes;
    LocalizationManager localization;
    TrayLog log;
    MenuBarMonitorViewModel vm;
    MenuBarController controller;
};

TEST_F(ControllerFixture, FollowsTheMonitorSettingWithOneItem)
{
    controller.followMonitorSetting();
    EXPECT_FALSE(controller.isInstalled());   // off at launch: no item, no sampling
    EXPECT_FALSE(vm.isRunning());

    fakes.settings().setMenuBarMonitor(true);
    // Storing the same value again must not show a second item, so the count below stays at 1.
    fakes.settings().setMenuBarMonitor(true);
    EXPECT_EQ(log.shows, 1);
    EXPECT_TRUE(vm.isRunning());

    fakes.settings().setMenuBarMonitor(false);
    EXPECT_FALSE(log.shown);
    EXPECT_FALSE(vm.isRunning());
    controller.remove();   // twice is harmless
    // Switching the setting off already hid the item, so the extra remove adds no second hide.
    EXPECT_EQ(log.hides, 1);

    fakes.settings().setMenuBarMonitor(true);
    EXPECT_EQ(log.shows, 2);
    EXPECT_TRUE(vm.isRunning());
}

TEST_F(ControllerFixture, TitleAndToolTipFollowSamplesAndIcon)
{
    controller.install();
    // Before the first sample each metric shows a dash. The leading space is there while the icon
    // is shown; the title without the icon, further down, has none.
    EXPECT_EQ(log.title, QStringLiteral(" CPU —  RAM —  TEMP —"));
    // The placeholder title holds no percent sign, so the first one marks the arrival of a sample.
    ASSERT_TRUE(processUntil([&] { return log.title.contains(u'%'); }));
    EXPECT_EQ(log.title, QStringLiteral(" CPU 42%  RAM 75%  TEMP —"));
    EXPECT_EQ(log.toolTip, QStringLiteral("Fernsby · CPU 42%  RAM 75%  TEMP —"));
    EXPECT_TRUE(log.showsIcon);
    // A square cell gets the first metric's value alone.
    EXPECT_EQ(log.cellValue, QStringLiteral("42%"));
    EXPECT_EQ(log.cellLabel, QStringLiteral("CPU"));

    fakes.settings().setMenuBarShowIcon(false);
    fakes.settings().setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
    settle();
    EXPECT_FALSE(log.showsIcon);
    EXPECT_EQ(log.title, QStringLiteral("C 42%  M 75%  T —"));
    fakes.settings().setMenuBarMetrics({MenuBarMetric::memory, MenuBarMetric::cpu});
    settle();
    // Memory now leads the list, so the cell changes from 42% to 75% although no reading changed.
    EXPECT_EQ(log.cellValue, QStringLiteral("75%"));
    EXPECT_EQ(log.cellLabel, QStringLiteral("M")) << "the cell's caption is the display style's label";
}

TEST_F(ControllerFixture, FontSizeIsClampedToElevenToThirteen)
{
    // 10 is raised to 11, 14 is lowered to 13 and 12.5 passes unchanged. NaN is neither below 11
    // nor above 13, yet it must still come out as 11.
    const std::pair<double, double> cases[] = {{10, 11}, {14, 13}, {12.5, 12.5}, {qQNaN(), 11}};
    controller.install();
    for (auto [stored, shown] : cases) {
        fakes.settings().setMenuBarFontSize(stored);
        settle();
        EXPECT_EQ(log.fontSize, shown) << stored;
    }
}

TEST_F(ControllerFixture, SamplingRestartsOnlyForSettingsThatChangeIt)
{
    controller.install();
    ASSERT_TRUE(processUntil([&] { return vm.snapshot().hasSample; }));
    settle();
    // Attached only after the first sample has been published and settled, so the count starts
    // from zero.
    QSignalSpy published(&vm, &MenuBarMonitorViewModel::snapshotChanged);

    // Style and icon only re-render: no new sample comes before the 2.5 s sleep ends.
    fakes.settings().setMenuBarDisplayStyle(MenuBarDisplayStyle::valuesOnly);
    fakes.settings().setMenuBarShowIcon(false);
    settle();
    EXPECT_EQ(published.count(), 0);

    // Each of these samples again at once.
    const std::function<void()> changes[] = {
        [&] { fakes.settings().setMenuBarRefreshRate(MenuBarRefreshRate::relaxed); },
        [&] { fakes.settings().setTemperatureSource(TemperatureSource::max); },
        [&] { fakes.settings().setMenuBarSensorID(QStringLiteral("coretemp:temp1")); },
        [&] { fakes.settings().setMenuBarMetrics({MenuBarMetric::cpu}); },
    };
    // The spy's count is cumulative: the refresh rate waits for publication 1, the temperature
    // source for 2, the sensor for 3 and the metric list for 4.
    int expected = 0;
    for (const auto& change : changes) {
        change();
        ++expected;
        ASSERT_TRUE(processUntil([&] { return published.count() >= expected; })) << expected;
    }
}

TEST_F(ControllerFixture, QuitStopsSamplingBeforeTheApplicationQuits)
{
    // Starts as true so the test also fails if the quit action is never called.
    bool quitWhileSampling = true;
    // Reads the state at the moment of the call, which is what proves the order; a check after
    // quitting could not tell which came first.
    controller.setQuitAction([&] { quitWhileSampling = vm.isRunning(); });
    controller.install();
    ASSERT_TRUE(log.actions.quit);
    log.actions.quit();
    EXPECT_FALSE(quitWhileSampling);
    EXPECT_FALSE(controller.isInstalled());
}

TEST_F(ControllerFixture, ClickTogglesThePanel)
{
    controller.install();
    ASSERT_TRUE(log.actions.activated);
    log.actions.activated();
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.panel()->isVisible());
    // Hidden directly, to stand for the panel closing before the tray reports the click. The next
    // activation must then leave it closed instead of toggling it open.
    controller.panel()->hide();
    EXPECT_TRUE(controller.panel()->closedJustNow());
    log.actions.activated();   // the click that closed it does not reopen it
    EXPECT_FALSE(controller.panel()->isVisible());
}

} // namespace
} // namespace menubarcontrollertest

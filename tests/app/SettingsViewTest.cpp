/*
 * Exercises the menu bar section of the settings and the settings screen as a whole, using real
 * widgets found by object name. Each fixture builds the widget over fake services and replaces the
 * sensor reader, and the settings fixture also replaces the folder probe, so results do not depend
 * on the machine. Tests change either the store or a control and then look at the other side,
 * since both must agree. Some effects arrive through the event loop or from a worker, so those
 * tests process events or wait for a signal before checking.
 */
#include "app/tray/MenuBarPreferences.h"
#include "app/SettingsView.h"
#include "app/tray/TrayStatus.h"

#include "app/tray/TrayTestSupport.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "ui/Appearance.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace settingsviewtest {
namespace {

using M = MenuBarMetric;
using traytest::processUntil;

// One reading for each kind of row: an identifier without an index, an identifier with one, a name
// without an identifier, and an identifier under "hid:session:", which is not offered as a choice.
std::vector<TemperatureReading> readings()
{
    return {{QStringLiteral("Package id 0"), 55, QStringLiteral("coretemp:temp1"), std::nullopt},
            {QStringLiteral("Core"), 50, QStringLiteral("coretemp:temp3"), 3},
            {QStringLiteral("acpitz"), 40, QString(), std::nullopt},
            {QStringLiteral("Virtual"), 30, QStringLiteral("hid:session:42"), std::nullopt}};
}

// Rows are compared in order, with label and stored value together, so a change in either fails
// the test.
TEST(MenuBarPreferences, SensorRowsLeaveOutOneRunIdentifiersAndKeepTheStoredChoice)
{
    using Row = MenuBarPreferences::SensorRow;
    // The default row stores an empty string, not an identifier.
    const Row standard{localized(QStringLiteral("menubar.sourceDefault")), QString()};
    const Row missing{localized(QStringLiteral("menubar.sensorMissing")), QStringLiteral("hid:session:42")};
    // The reading with index 3 is labelled "Core · 3", while one without an index keeps its bare
    // name. The sensor without an identifier stores its name, which is how it is found again
    // later.
    const std::vector<Row> offered{standard,
                                   {QStringLiteral("Package id 0"), QStringLiteral("coretemp:temp1")},
                                   {QStringLiteral("Core · 3"), QStringLiteral("coretemp:temp3")},
                                   {QStringLiteral("acpitz"), QStringLiteral("acpitz")}};

    EXPECT_EQ(MenuBarPreferences::sensorRows(readings(), QString()), offered);
    EXPECT_EQ(MenuBarPreferences::sensorRows(readings(), QStringLiteral("acpitz")), offered);
    // The session sensor is among the readings yet still gets the "missing" row when it is the
    // stored choice. The row goes last, so the offered rows keep their positions.
    std::vector<Row> withMissing = offered;
    withMissing.push_back(missing);
    EXPECT_EQ(MenuBarPreferences::sensorRows(readings(), QStringLiteral("hid:session:42")), withMissing);
    // Before the first load: the default row and the stored choice only.
    EXPECT_EQ(MenuBarPreferences::sensorRows({}, QStringLiteral("hid:session:42")), (std::vector<Row>{standard, missing}));
}

// Owns the fakes, the tray state and the section. The section is declared last and so destroyed
// first, while the store and tray it was given still exist.
struct PreferencesFixture : ::testing::Test {
    // Starts with the tray on the bus and a panel present, so tests not about the missing tray
    // note begin without it.
    PreferencesFixture() { tray.update(TrayPlacement::bus, true); }
    // Settings and tray state are given to the section when it is built, so a test that cares
    // about the starting state sets it before calling this. A second call replaces the earlier
    // section, and pointers to its children are then dangling.
    MenuBarPreferences& make()
    {
        prefs = std::make_unique<MenuBarPreferences>(fakes.settings(), &tray, [] { return readings(); });
        return *prefs;
    }
    // Gives null when no child has that name and type. It searches the current section on each
    // call, which matters after rows have been rebuilt.
    template <typename T>
    T* child(const QString& name) const
    {
        return prefs->findChild<T*>(name);
    }
    QString preview() const { return child<QLabel>(QStringLiteral("preview"))->text(); }
    // More than one pass, so that events posted while handling an earlier pass are handled too.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    traytest::TrayServices fakes;
    TrayStatus tray;
    std::unique_ptr<MenuBarPreferences> prefs;
};

// The list must hold from one to four metrics: the last one cannot be removed, and a full list
// takes no more.
TEST_F(PreferencesFixture, ButtonsAtOneAndFourMetrics)
{
    fakes.settings().setMenuBarMetrics({M::memory});
    make();
    // A single row is both first and last, so neither move is possible.
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("moveUp-memory"))->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("moveDown-memory"))->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("remove-memory"))->isEnabled());
    EXPECT_TRUE(child<QToolButton>(QStringLiteral("addMetric"))->isEnabled());

    // The change is made in the store with no event processing before the checks, so the buttons
    // must be up to date when the setter returns.
    fakes.settings().setMenuBarMetrics({M::cpu, M::memory, M::temperature, M::battery});
    EXPECT_FALSE(child<QToolButton>(QStringLiteral("addMetric"))->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("moveUp-cpu"))->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("moveDown-cpu"))->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("moveUp-battery"))->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("moveDown-battery"))->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("remove-battery"))->isEnabled());
    EXPECT_EQ(child<QLabel>(QStringLiteral("metricCount"))->text(),
              localizedFormat(QStringLiteral("menubar.metricCount"), {4, 4}));
}

// Each click is checked in the store, not in the widgets, because the store is what the tray's
// line is built from.
TEST_F(PreferencesFixture, AddingAndMovingGoThroughTheStore)
{
    make();
    // The action is looked up and triggered directly, so the menu never has to open and block the
    // test.
    QAction* add = child<QToolButton>(QStringLiteral("addMetric"))->menu()->findChild<QAction*>(QStringLiteral("add-networkUp"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    settle();
    // A new metric goes to the end, after the three that the store holds by default.
    EXPECT_EQ(fakes.settings().menuBarMetrics(), (QList<M>{M::cpu, M::memory, M::temperature, M::networkUp}));

    // Moving up swaps with the row above: from fourth place to third, ahead of temperature.
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("moveUp-networkUp")), Qt::LeftButton);
    settle();
    EXPECT_EQ(fakes.settings().menuBarMetrics(), (QList<M>{M::cpu, M::memory, M::networkUp, M::temperature}));
    // Removing closes the gap and keeps the order of the rest.
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("remove-cpu")), Qt::LeftButton);
    settle();
    EXPECT_EQ(fakes.settings().menuBarMetrics(), (QList<M>{M::memory, M::networkUp, M::temperature}));
}

// A metric's button pressed by the keyboard leaves the keyboard where the next Space drops
// nothing: after Remove on Add metric, never on the next row's Remove; after a move on the same
// button of the metric it moved, or on its other move once that one is off (moved to the top of
// a full list); after a metric added by the keyboard on Add metric, or on the new metric's Move up
// once the list is full. Never on the section, where no ring shows and Tab starts over.
TEST_F(PreferencesFixture, TheKeyboardStaysWhereTheNextKeyDropsNoMetric)
{
    // One key press: the list before it, the list it must produce and the object name of the
    // widget that must hold the focus afterwards.
    struct Case {
        const char* press;   // a button, or "add-…" for a metric added from Add metric
        QList<M> before;
        QList<M> after;
        const char* focused;
    };
    Appearance::shared().setMode(AppearanceMode::light);   // the kit's style, as the program draws
    const QList<M> three{M::cpu, M::memory, M::temperature};
    const QList<M> four{M::cpu, M::memory, M::temperature, M::battery};
    // For example, moving memory up from second place makes it first, where its Move up is off, so
    // the focus goes to its Move down. Adding a fourth metric turns Add metric off, so the focus
    // goes to the new row's Move up.
    for (const Case& c : {Case{"remove-cpu", three, {M::memory, M::temperature}, "addMetric"},
                          Case{"remove-memory", three, {M::cpu, M::temperature}, "addMetric"},
                          Case{"moveDown-cpu", three, {M::memory, M::cpu, M::temperature}, "moveDown-cpu"},
                          Case{"moveUp-memory", four, {M::memory, M::cpu, M::temperature, M::battery}, "moveDown-memory"},
                          Case{"moveUp-memory", three, {M::memory, M::cpu, M::temperature}, "moveDown-memory"},
                          Case{"add-networkUp", {M::cpu, M::memory}, {M::cpu, M::memory, M::networkUp}, "addMetric"},
                          Case{"add-networkUp", three, {M::cpu, M::memory, M::temperature, M::networkUp},
                               "moveUp-networkUp"}}) {
        SCOPED_TRACE(c.press);
        fakes.settings().setMenuBarMetrics(c.before);
        // A fresh section for each case, so no focus is left over from the one before.
        make();
        prefs->show();
        prefs->activateWindow();
        // Without an active window the application reports no focus widget, and the checks below
        // would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(prefs.get()));
        const QString press = QString::fromLatin1(c.press);
        if (press.startsWith(QLatin1String("add-"))) {
            // The menu's choice, with the keyboard on the button that opened it.
            auto* add = child<QToolButton>(QStringLiteral("addMetric"));
            // Triggering the action from code does not move the focus, so it is put on the button
            // first.
            add->setFocus(Qt::TabFocusReason);
            QAction* action = add->menu()->findChild<QAction*>(press);
            ASSERT_NE(action, nullptr);
            action->trigger();
        } else {
            auto* button = child<QAbstractButton>(press);
            // The tab reason stands for a user who came here by keyboard; a mouse reason could be
            // treated differently.
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        }
        // The focus is read after the events are done, since rebuilding the rows may move it.
        settle();
        EXPECT_EQ(fakes.settings().menuBarMetrics(), c.after);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.focused));
        // Where it rests, the ring shows it.
        const QImage ringed = focused->grab().toImage();
        // The same widget is drawn again without focus. Identical pictures would mean that nothing
        // marks the focus. This comes last because it gives up the focus under test.
        focused->clearFocus();
        EXPECT_NE(ringed, focused->grab().toImage()) << "no ring on " << c.focused;
    }
}

TEST_F(PreferencesFixture, PreviewFollowsTheFormats)
{
    make();
    EXPECT_EQ(preview(), QStringLiteral("CPU 24%  RAM 58%  TEMP 47 °C"));
    // The two settings change together and the preview is read once, after both have taken effect:
    // 47 °C becomes 116.6, shown as 117 °F.
    fakes.settings().setMenuBarFahrenheit(true);
    fakes.settings().setMenuBarSeparators(true);
    settle();
    EXPECT_EQ(preview(), QStringLiteral("CPU 24%  |  RAM 58%  |  TEMP 117 °F"));
    // Compared with the size before the change, not with 13, because the preview need not draw at
    // exactly the stored size.
    const int before = child<QLabel>(QStringLiteral("preview"))->font().pixelSize();
    fakes.settings().setMenuBarFontSize(13);
    settle();
    EXPECT_GT(child<QLabel>(QStringLiteral("preview"))->font().pixelSize(), before);
}

TEST_F(PreferencesFixture, PreviewBoxHoldsItsLineAndTheAddMenuFollowsTheScheme)
{
    make();
    // The section is given a size and shown so that its layout has run before a height is read.
    prefs->resize(600, 900);
    prefs->show();
    auto* line = child<QLabel>(QStringLiteral("preview"));
    // The box two levels above the label must be exactly as tall as the text wants: less would
    // clip it, more would leave a gap.
    EXPECT_EQ(line->parentWidget()->parentWidget()->height(), line->sizeHint().height());

    // The add menu's symbols are drawn in the shown scheme's secondary text colour.
    const auto symbolColor = [&] {
        // The action and its icon are fetched on each call, so the colour is that of the current
        // scheme and not of an icon kept from before.
        QAction* add = child<QToolButton>(QStringLiteral("addMetric"))->menu()->actions().value(0);
        const QImage image = add->icon().pixmap(16).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y)).rgb();
        // Reached when no pixel is fully opaque. Zero has no alpha, whereas a colour's rgb() is
        // always opaque, so it can never match the expected colour. Half-transparent edge pixels
        // are skipped above because their colour may be off.
        return QRgb(0);
    };
    // Both schemes are tried in turn, so at least one step is a real change whatever was set
    // before.
    for (AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        Appearance::shared().setMode(mode);
        QCoreApplication::processEvents();   // the new palette reaches widgets through the event loop
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(symbolColor(), Theme::textSecondary().resolve(scheme).rgb());
    }
}

TEST_F(PreferencesFixture, SensorsLoadWhenShownAndTheDefaultRowStoresEmpty)
{
    // Stored before the section is built, to check that loading the sensors keeps the user's
    // choice.
    fakes.settings().setMenuBarSensorID(QStringLiteral("coretemp:temp3"));
    MenuBarPreferences& p = make();
    // The spy is attached before showing, because showing is what starts the load.
    QSignalSpy loaded(&p, &MenuBarPreferences::sensorsLoaded);
    p.show();
    ASSERT_TRUE(processUntil([&] { return loaded.count() == 1; }));
    auto* picker = child<QComboBox>(QStringLiteral("sensorPicker"));
    // The default row and the three sensors that can be stored. The stored choice is among them,
    // so no "missing" row is added.
    EXPECT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("coretemp:temp3"));
    // Picking the default row must clear the stored sensor, so that the temperature source decides
    // again.
    picker->setCurrentIndex(0);
    EXPECT_EQ(fakes.settings().menuBarSensorID(), QString());
}

// The preview shows a fixed sample, not a reading: its 47 °C whether the machine has sensors or
// none, before and after they are read.
TEST_F(PreferencesFixture, PreviewShowsTheSampleWithOrWithoutSensors)
{
    for (const bool sensors : {false, true}) {
        // Built here and not through make(), since the reader differs in each round. It captures
        // the flag by value, as it may run after this statement has ended.
        prefs = std::make_unique<MenuBarPreferences>(fakes.settings(), &tray, [sensors] {
            return sensors ? readings() : std::vector<TemperatureReading>{};
        });
        EXPECT_EQ(preview(), QStringLiteral("CPU 24%  RAM 58%  TEMP 47 °C")) << sensors;
        QSignalSpy loaded(prefs.get(), &MenuBarPreferences::sensorsLoaded);
        prefs->loadSensors();
        ASSERT_TRUE(processUntil([&] { return loaded.count() == 1; }));
        settle();
        EXPECT_EQ(preview(), QStringLiteral("CPU 24%  RAM 58%  TEMP 47 °C")) << sensors;
    }
}

// Two sections read the sensors at once and one goes before the answers come: the one that
// stays shows them; the gone one's answer is dropped with it (its watcher dies with it, so
// nothing is called into freed memory, which the sanitizer build would catch).
TEST_F(PreferencesFixture, LoadArrivingAfterTheSectionIsGoneIsDropped)
{
    // Both readers wait on this gate, which lets the test decide that the section is destroyed
    // before any answer exists.
    std::promise<void> open;
    const std::shared_future<void> gate = open.get_future().share();
    // Shared ownership keeps the counter alive for as long as a reader holds it, and it is atomic
    // because the two reads may finish on different threads.
    auto finished = std::make_shared<std::atomic<int>>(0);
    const auto reader = [gate, finished] {
        gate.wait();
        ++*finished;
        return readings();
    };
    MenuBarPreferences kept(fakes.settings(), &tray, reader);
    prefs = std::make_unique<MenuBarPreferences>(fakes.settings(), &tray, reader);
    QSignalSpy keptLoaded(&kept, &MenuBarPreferences::sensorsLoaded);
    QSignalSpy goneLoaded(prefs.get(), &MenuBarPreferences::sensorsLoaded);
    kept.loadSensors();
    prefs->loadSensors();
    // The order matters: destroyed while its read is still waiting. Opening the gate first could
    // let the answer arrive in time. A destructor that waited for the read would hang here, as the
    // gate is still closed.
    prefs.reset();
    open.set_value();
    // Waits for the reads themselves; their answers still have to be delivered through the event
    // loop, which the next steps do.
    WorkPools::waitForDone();
    ASSERT_EQ(*finished, 2) << "both reads ran to their end";
    ASSERT_TRUE(processUntil([&] { return keptLoaded.count() == 1; }));
    // Another pass gives a stray answer for the destroyed section the chance to show up before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(goneLoaded.count(), 0);
    // The surviving section has all four readings; the session sensor is left out of the rows, not
    // of the readings.
    EXPECT_EQ(kept.sensors().size(), readings().size());
}

// The note follows the tray while the screen is open: a panel started or quit later changes it.
TEST_F(PreferencesFixture, NoTrayIsSaidWhileThereIsNoneAndNothingIsDisabled)
{
    tray.update(TrayPlacement::nowhere, false);
    make();
    // Asks isHidden() and not isVisible(): the section is never shown in this test, so isVisible()
    // would be false for every child.
    const auto noteShown = [&] {
        const QLabel* note = child<QLabel>(QStringLiteral("noTrayHost"));
        return note && !note->isHidden();
    };
    EXPECT_TRUE(noteShown());
    // Even with the monitor switched off and no tray present, the choices must remain editable.
    fakes.settings().setMenuBarMonitor(false);
    for (QWidget* w : prefs->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
            // Move and Remove buttons are exempt because their state depends on the row's place
            // and the number of rows, not on the tray.
            EXPECT_TRUE(w->isEnabled() || w->objectName().startsWith(QStringLiteral("move")) ||
                        w->objectName().startsWith(QStringLiteral("remove")))
                << w->objectName().toStdString();
        }
    }
    // The note depends on whether a panel is present, not on where the item is placed: the
    // placement stays "nowhere" while the note goes away and comes back.
    tray.update(TrayPlacement::nowhere, true);   // a panel started, the item not shown
    EXPECT_FALSE(noteShown());
    tray.update(TrayPlacement::nowhere, false);
    EXPECT_TRUE(noteShown());
    // Destroyed before the tray changes, so the new section has to read the state when it is built
    // and cannot have learnt it from a change signal.
    prefs.reset();
    tray.update(TrayPlacement::bus, true);
    make();
    EXPECT_FALSE(noteShown());
}

// Builds the whole settings screen over fakes. The order of members matters: the counter is
// initialised before the permission manager whose probe uses it, and the view is destroyed before
// everything it refers to.
struct SettingsFixture : ::testing::Test {
    // The system language is fixed to English, so the wording does not follow the machine's
    // locale. The probe answers with an error number: EACCES for the folder named Desktop and 0,
    // meaning access, for the others. It also counts its calls.
    SettingsFixture()
        : localization(fakes.defaults, [] { return QStringList{QStringLiteral("en")}; })
        , permissions(fakes.home.path(), [this](const std::filesystem::path& folder) {
            ++probes;
            return folder.filename() == "Desktop" ? EACCES : 0;
        })
    {
    }
    SettingsView& make()
    {
        // The sensor reader returns nothing, as no test on this fixture needs a temperature list.
        view = std::make_unique<SettingsView>(fakes.settings(), permissions, localization, nullptr,
                                              [] { return std::vector<TemperatureReading>{}; });
        return *view;
    }
    template <typename T>
    T* child(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    traytest::TrayServices fakes;
    LocalizationManager localization;
    int probes = 0;
    PermissionManager permissions;
    std::unique_ptr<SettingsView> view;
};

// The permanent mode is tied to advanced mode: leaving that mode must put the stored value back to
// trash, but merely repeating the current state must not touch it.
TEST_F(SettingsFixture, LeavingAdvancedModeWritesTrashOnlyOnAChange)
{
    make();
    auto* modes = child<QComboBox>(QStringLiteral("removalMode"));
    EXPECT_EQ(modes->count(), 1);   // Trash only while advanced mode is off

    fakes.settings().setAdvancedMode(true);
    // The list of modes grows as soon as the setting changes, without processing events.
    ASSERT_EQ(modes->count(), 2);
    modes->setCurrentIndex(1);
    // Reads the raw stored value, to show that the control wrote it and to fix the exact text used
    // on disk.
    EXPECT_EQ(fakes.defaults.value(QStringLiteral("removalMode")).toString(), QStringLiteral("permanentDelete"));

    // The same value again is no change: the permanent mode stays.
    fakes.settings().setAdvancedMode(true);
    EXPECT_EQ(fakes.settings().removalMode(), RemovalMode::permanentDelete);

    fakes.settings().setAdvancedMode(false);
    EXPECT_EQ(fakes.defaults.value(QStringLiteral("removalMode")).toString(), QStringLiteral("trash"));
    EXPECT_EQ(modes->count(), 1);

    // Already off: turning it off again writes nothing.
    fakes.defaults.setValue(QStringLiteral("removalMode"), QStringLiteral("permanentDelete"));
    // The permanent value was written straight into the defaults above, past the store's setter.
    // It must survive, which shows that the reset hangs on the change from on to off and not on
    // the value off.
    fakes.settings().setAdvancedMode(false);
    EXPECT_EQ(fakes.defaults.value(QStringLiteral("removalMode")).toString(), QStringLiteral("permanentDelete"));
}

// A setting changed elsewhere (the tray's panel, another window) shows here at once, and showing
// it writes nothing back.
TEST_F(SettingsFixture, EveryControlFollowsAChangeMadeElsewhere)
{
    make();
    // The opposite of the current value is used, so the change is real whatever the default is.
    const bool risky = fakes.settings().showRiskyItems();
    fakes.settings().setShowRiskyItems(!risky);
    EXPECT_EQ(child<QCheckBox>(QStringLiteral("set.showRiskyItems"))->isChecked(), !risky);
    fakes.settings().setAutoScanOnLaunch(true);
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("set.autoScanOnLaunch"))->isChecked());
    fakes.settings().setAdvancedMode(true);
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("set.advancedMode"))->isChecked());
    fakes.settings().setAppearance(AppearanceMode::dark);
    // The entry's data holds the enumeration value as an integer, so the check does not depend on
    // the order or the language of the entries.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("appearance"))->currentData().toInt(), int(AppearanceMode::dark));
    fakes.settings().setTemperatureSource(TemperatureSource::max);
    EXPECT_EQ(child<QComboBox>(QStringLiteral("temperatureSource"))->currentData().toInt(), int(TemperatureSource::max));
    fakes.settings().setDownloadsThresholdMB(120);
    EXPECT_EQ(child<QSpinBox>(QStringLiteral("threshold"))->value(), 120);
    EXPECT_EQ(child<QLabel>(QStringLiteral("thresholdLabel"))->text(),
              localizedFormat(QStringLiteral("set.largeFileThreshold"), {120LL}));
    fakes.settings().setAppearance(AppearanceMode::system);
}

// The threshold runs from 10 to 5000 in steps of 10, and the bounds hold for the arrows while
// typed values must also lie on a step.
TEST_F(SettingsFixture, ThresholdStepsByTenWithinBoundsAndRefusesOffStepValues)
{
    make();
    auto* spin = child<QSpinBox>(QStringLiteral("threshold"));
    // At the lower bound a step down must stay at 10 instead of going to 0.
    spin->setValue(10);
    spin->stepDown();
    EXPECT_EQ(spin->value(), 10);
    // At the upper bound a step up would give 5010; the stored value must remain 5000.
    spin->setValue(5000);
    spin->stepUp();
    EXPECT_EQ(fakes.settings().downloadsThresholdMB(), 5000);
    spin->setValue(100);
    // An ordinary step from 100 to 110, which must reach both the store and the label. The 110 is
    // also the value the typed part below starts from.
    spin->stepUp();
    EXPECT_EQ(fakes.settings().downloadsThresholdMB(), 110);
    EXPECT_EQ(child<QLabel>(QStringLiteral("thresholdLabel"))->text(),
              localizedFormat(QStringLiteral("set.largeFileThreshold"), {110}));

    // Typed: 155 is not on the step, so the field keeps 110 when it is left.
    auto* field = spin->findChild<QLineEdit*>();
    // Selecting everything makes the typed digits replace the old text instead of being added to
    // it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("155"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fakes.settings().downloadsThresholdMB(), 110);
    field->selectAll();
    // 150 is a multiple of ten, so the same typing is accepted; this shows that 155 was refused
    // for its value and not because typing is ignored.
    QTest::keyClicks(field, QStringLiteral("150"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fakes.settings().downloadsThresholdMB(), 150);
}

// Probing is left to the user's click, so opening the settings touches none of the folders.
TEST_F(SettingsFixture, PermissionRowsShowTheLastProbeAndOnlyRefreshProbes)
{
    make();
    // Asks for the themed label type because the tests need its colour as well as its text.
    auto text = [&](const char* name) { return child<ThemedLabel>(QString::fromLatin1(name)); };
    // Building the screen has not called the probe, so the row says "unknown" in the secondary
    // colour and not "denied".
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(text("access-desktop")->text(), localized(QStringLiteral("set.accessUnknown")));
    EXPECT_EQ(text("access-desktop")->color(), Theme::textSecondary());
    // No privacy pane to open on this desktop: only the refresh button.
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        EXPECT_NE(button->text(), localized(QStringLiteral("set.openPermissionSettings")));
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("refreshPermissions")), Qt::LeftButton);
    // One click runs the probe three times. Its answer of 0 for Downloads shows as granted, and
    // EACCES for Desktop as denied in the danger colour.
    EXPECT_EQ(probes, 3);
    EXPECT_EQ(text("access-downloads")->text(), localized(QStringLiteral("set.accessGranted")));
    EXPECT_EQ(text("access-desktop")->text(), localized(QStringLiteral("set.accessDenied")));
    EXPECT_EQ(text("access-desktop")->color(), Theme::danger());
}

TEST_F(SettingsFixture, LanguagesByNativeNameAndVersionFallback)
{
    make();
    auto* language = child<QComboBox>(QStringLiteral("language"));
    // The system entry comes first, followed by ten languages. The count has to be updated here
    // when a language is added.
    ASSERT_EQ(language->count(), 11);
    EXPECT_EQ(language->itemText(0), localized(QStringLiteral("set.lang.system")));
    // A language is listed under its own name, so users can find theirs whatever language the
    // screen is in. The place in the list is checked too.
    EXPECT_EQ(language->itemText(8), QStringLiteral("Deutsch"));
    // Without a version the text falls back to "1.0"; a given version is shown unchanged.
    EXPECT_EQ(SettingsView::versionText(QString()), QStringLiteral("1.0"));
    EXPECT_EQ(SettingsView::versionText(QStringLiteral("0.1")), QStringLiteral("0.1"));
}

} // namespace
} // namespace settingsviewtest

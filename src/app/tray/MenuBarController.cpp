/*
 * Ties the tray item, the sampler and the settings together. Installing shows the item through the
 * backend, starts the sampler and opens a set of subscriptions; removing undoes all three. Each
 * published sample comes back as a queued refreshTitle, which turns the snapshot and settings into
 * the title, tool tip and cell value. A settings change either redraws what is already known or
 * restarts the sampler, depending on whether it affects the reading itself. m_installed gates this
 * work, because queued steps can still arrive after the item has been taken away.
 */
#include "app/tray/MenuBarController.h"

#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarPanel.h"
#include "app/tray/MenuBarStatusText.h"
#include "app/tray/TrayIconFace.h"
#include "common/LocalizationManager.h"
#include "common/SettingsStore.h"

#include <QCoreApplication>

#include <cmath>

MenuBarController::MenuBarController(MenuBarMonitorViewModel& vm, SettingsStore& settings,
                                     LocalizationManager& localization, std::unique_ptr<StatusItemBackend> backend,
                                     QObject* parent)
    : QObject(parent)
    , m_vm(vm)
    , m_settings(settings)
    , m_localization(localization)
    , m_backend(std::move(backend))
{
    // Connected for the controller's whole life rather than kept in m_subscriptions, hence the
    // check that an item is installed.
    connect(&m_localization, &LocalizationManager::languageChanged, this, [this] {
        if (m_installed)
            m_backend->retranslate();
    });
    m_backend->setTrayChangedHandler([this] { reportTray(); });
}

MenuBarController::~MenuBarController()
{
    // The view model is only referenced here and can outlive the controller, so its loop would go
    // on sampling without this.
    remove();
}

void MenuBarController::followMonitorSetting()
{
    auto apply = [this](bool on) {
        if (on)
            install();
        else
            remove();
    };
    // The same step serves the present value and later changes. A repeated "on" is harmless
    // because install returns early.
    apply(m_settings.menuBarMonitor());
    connect(&m_settings, &SettingsStore::menuBarMonitorChanged, this, apply);
}

void MenuBarController::reportTrayTo(TrayStatus& status)
{
    // Held through a QPointer: once the status object is destroyed the pointer turns null and
    // reportTray does nothing.
    m_trayStatus = &status;
    reportTray();
}

void MenuBarController::reportTray()
{
    if (m_trayStatus)
        m_trayStatus->update(m_backend->placement(), m_backend->isHostAvailable());
}

double MenuBarController::clampedFontSize(double points)
{
    // NaN needs its own test: both comparisons are false for it, so it would otherwise be returned
    // unchanged. 9 gives 11, 12.5 stays 12.5 and 20 gives 13.
    if (std::isnan(points) || points < 11)
        return 11;
    return points > 13 ? 13 : points;
}

void MenuBarController::install()
{
    if (m_installed)
        return;
    // Set before anything below runs, since applyAppearance and refreshTitle return at once while
    // it is false.
    m_installed = true;
    // Each installation gets a new panel, built when it is first opened: most runs never open
    // it, and none should pay for it before the window's first paint.
    m_panel.reset();
    m_backend->show({[this] { togglePanel(); },
                     [this] {
                         if (m_open)
                             m_open();
                     },
                     [this] { quit(); }});
    m_vm.start();

    // Reactions that read the store run a turn later, once every change of the moment is in;
    // the restarts run at once, and the new loop reads the settings when it samples.
    auto later = [this](auto signal, void (MenuBarController::*step)()) {
        m_subscriptions << connect(&m_settings, signal, this, [this, step] {
            QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
        });
    };
    auto restart = [this](auto signal) {
        m_subscriptions << connect(&m_settings, signal, &m_vm, [vm = &m_vm] { vm->restart(); });
    };
    m_subscriptions << connect(&m_vm, &MenuBarMonitorViewModel::snapshotChanged, this,
                               &MenuBarController::refreshTitle, Qt::QueuedConnection);
    later(&SettingsStore::menuBarMetricsChanged, &MenuBarController::metricsChanged);
    later(&SettingsStore::menuBarDisplayStyleChanged, &MenuBarController::applyAppearance);
    later(&SettingsStore::menuBarShowIconChanged, &MenuBarController::applyAppearance);
    restart(&SettingsStore::menuBarRefreshRateChanged);
    restart(&SettingsStore::temperatureSourceChanged);
    later(&SettingsStore::aboutToChange, &MenuBarController::applyAppearance);
    restart(&SettingsStore::menuBarSensorIDChanged);
    // Needed even though the sampler has started: with only disk or network metrics listed, the
    // first sample is published inside start(), before snapshotChanged was connected above.
    applyAppearance();
}

void MenuBarController::remove()
{
    for (const QMetaObject::Connection& c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    // Hidden, not destroyed: quit reaches this from the panel's own button, which must survive its
    // click. The next install drops the panel.
    if (m_panel)
        m_panel->hide();
    m_vm.stop();
    if (m_installed) {
        m_backend->hide();
        m_installed = false;
    }
}

void MenuBarController::refreshTitle()
{
    if (!m_installed)
        return;
    const QString text = menuBarDisplayText(m_vm.snapshot(), m_settings);
    m_backend->setTitle(m_settings.menuBarShowIcon() ? u' ' + text : text);
    m_backend->setToolTip(menuBarToolTipText(m_vm.snapshot(), m_settings));
    const TrayReading reading = trayReading(m_vm.snapshot(), m_settings);
    m_backend->setCellValue(reading.value, reading.caption);
}

void MenuBarController::applyAppearance()
{
    if (!m_installed)
        return;
    m_backend->setFontSize(clampedFontSize(m_settings.menuBarFontSize()));
    m_backend->setShowsIcon(m_settings.menuBarShowIcon());
    refreshTitle();
}

void MenuBarController::metricsChanged()
{
    // The new list is drawn first from the values at hand, then the restart samples newly listed
    // metrics without waiting out the current sleep.
    applyAppearance();
    m_vm.restart();
}

void MenuBarController::togglePanel()
{
    if (!m_installed)
        return;
    if (!m_panel) {
        // The actions are set after construction; the panel's buttons look them up when clicked,
        // so this order works.
        m_panel = std::make_unique<MenuBarPanel>(m_vm, m_settings, m_localization, true);
        m_panel->setOpenAction([this] {
            if (m_open)
                m_open();
        });
        m_panel->setQuitAction([this] { quit(); });
    }
    if (m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    // The click on the item that just closed the panel (as any click outside does) must not
    // open it again.
    if (m_panel->closedJustNow())
        return;
    m_panel->popUp(m_backend->geometry());
}

void MenuBarController::quit()
{
    // Sampling ends first; the application then waits for confirmed removals before it exits.
    remove();
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
}

#pragma once

#include "app/tray/StatusItemBackend.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "app/tray/TrayStatus.h"

#include <functional>
#include <memory>

class LocalizationManager;
class MenuBarMonitorViewModel;
class MenuBarPanel;
class SettingsStore;

// Owns the menu-bar monitor's status item: shows and removes it, keeps its text, tool tip, font
// and symbol in step with the settings and the latest sample, restarts the sampler when a setting
// that changes what or how it samples changes, and opens the panel from a click. Main thread.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    MenuBarController(MenuBarMonitorViewModel& vm, SettingsStore& settings, LocalizationManager& localization,
                      std::unique_ptr<StatusItemBackend> backend, QObject* parent = nullptr);
    ~MenuBarController() override;

    // What the panel's and the menu's Open and Quit do; the application brings its window back,
    // and quits after the removal queue has drained.
    void setOpenAction(std::function<void()> open) { m_open = std::move(open); }
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    // Installs or removes the item now by the monitor setting, and again on every change of it.
    void followMonitorSetting();

    // Keeps `status` in step with where the item is and whether a tray runs, from now on.
    void reportTrayTo(TrayStatus& status);

    // Shows the item and starts sampling; does nothing while installed.
    void install();
    // Stops sampling and takes the item away; safe when nothing is installed.
    void remove();
    bool isInstalled() const { return m_installed; }

    // A click on the item: opens the panel (built at the first click after installing), or
    // closes it when it is open.
    void togglePanel();
    // The panel once it has been opened; none before.
    MenuBarPanel* panel() const { return m_panel.get(); }

    // The title's font size: 11 to 13 points, 11 for a value that is not a number.
    static double clampedFontSize(double points);

    // Internal steps, run from the subscriptions.
    void refreshTitle();
    void applyAppearance();
    void metricsChanged();

private:
    void quit();
    void reportTray();

    MenuBarMonitorViewModel& m_vm;
    SettingsStore& m_settings;
    LocalizationManager& m_localization;
    std::unique_ptr<StatusItemBackend> m_backend;
    std::unique_ptr<MenuBarPanel> m_panel;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_installed = false;
    std::function<void()> m_open;
    std::function<void()> m_quit;
    QPointer<TrayStatus> m_trayStatus;
};

#pragma once

#include "app/QtTranslations.h"
#include "app/ScreenFactory.h"
#include "app/tray/TrayStatus.h"

#include <QObject>
#include <QTimer>

#include <chrono>

#include <functional>
#include <memory>

class AppServices;
class LocalizationManager;
class MainWindow;
class NavigationModel;

// The running application around its one window: the navigation (starting at the dashboard),
// the window, the language it speaks (Qt's own texts and the fonts included) and the appearance
// it is drawn in, and the life-cycle rules. Closing the
// last window quits unless the status item is in a tray (then the process stays with it, as the
// way back to the window) or awaits a panel's answer; when that tray goes while the window is
// closed, or the window closes while the item is only awaited, the window opens again after a
// grace in which a restarting or late panel may take the item; quitting from anywhere waits for
// the removal batches already confirmed.
class ApplicationShell : public QObject {
    Q_OBJECT
public:
    ApplicationShell(AppServices& services, LocalizationManager& localization,
                     ScreenFactory factory = &makeScreen, QObject* parent = nullptr);
    ~ApplicationShell() override;

    NavigationModel& navigation() const { return *m_navigation; }
    MainWindow& window() const { return *m_window; }

    // Shows the window, restoring it from the minimized state, and brings it to the front as the
    // active window. A second launch of the program ends up here.
    void showWindow();

    // Ends the window (and with it every sampler and screen), then waits until the removal
    // queue has run every batch submitted so far. Called once the event loop has ended.
    void shutdown();

    // Where the status item is and whether a tray runs, kept up to date by the item's owner; the
    // quit rule and the settings screen follow it. Nothing reports into it until then: no item.
    TrayStatus& trayStatus() { return m_trayStatus; }

    // How long a closed window waits for a tray to take the item back before it opens again.
    void setTrayReturnGrace(std::chrono::milliseconds grace) { m_reopen.setInterval(grace); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguage();
    void applyClosePolicy();
    void followTray();
    void reopenIfUnreachable();

    AppServices& m_services;
    LocalizationManager& m_localization;
    std::unique_ptr<NavigationModel> m_navigation;
    TrayStatus m_trayStatus;
    TrayPlacement m_lastPlacement = TrayPlacement::nowhere;
    QTimer m_reopen;
    std::unique_ptr<MainWindow> m_window;
    QtTranslations m_qtTranslations;
};

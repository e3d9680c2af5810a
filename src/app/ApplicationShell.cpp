#include "app/ApplicationShell.h"

#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/SettingsStore.h"
#include "services/AppServices.h"
#include "services/RemovalQueue.h"
#include "ui/Appearance.h"
#include "ui/LanguageFonts.h"

#include <QApplication>

#include <utility>

ApplicationShell::ApplicationShell(AppServices& services, LocalizationManager& localization, ScreenFactory factory,
                                   QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_localization(localization)
    , m_navigation(std::make_unique<NavigationModel>())
{
    applyLanguage();
    // Light, dark or the desktop's choice, from the appearance setting, before the first paint.
    Appearance::shared().follow(*m_services.settings);
    m_window = std::make_unique<MainWindow>(
        ScreenContext{m_services, *m_navigation, m_localization, true, &m_trayStatus}, std::move(factory));
    connect(&m_localization, &LocalizationManager::languageChanged, this, &ApplicationShell::applyLanguage);
    connect(&m_trayStatus, &TrayStatus::changed, this, &ApplicationShell::applyClosePolicy);
    connect(&m_trayStatus, &TrayStatus::changed, this, &ApplicationShell::followTray);
    applyClosePolicy();
    // Long enough for a panel that restarts to take the item back.
    m_reopen.setSingleShot(true);
    m_reopen.setInterval(std::chrono::seconds(10));
    connect(&m_reopen, &QTimer::timeout, this, &ApplicationShell::reopenIfUnreachable);
}

ApplicationShell::~ApplicationShell() = default;

void ApplicationShell::showWindow()
{
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ApplicationShell::shutdown()
{
    m_window.reset();
    // A confirmed batch is never cut short by quitting.
    RemovalQueue::shared().drain();
}

void ApplicationShell::applyLanguage()
{
    // Application-wide, so menus, dialogs and message boxes follow as well as the window.
    QApplication::setLayoutDirection(m_localization.layoutDirection());
    QLocale::setDefault(m_localization.locale());
    const Lang lang = LanguageState::shared().value();
    m_qtTranslations.apply(lang);
    LanguageFonts::apply(lang);
}

void ApplicationShell::applyClosePolicy()
{
    // The status item in a tray is the way back to the window; without it (the monitor off, or
    // no tray to show it in, or none yet) a process with no window would be unreachable.
    QApplication::setQuitOnLastWindowClosed(m_trayStatus.placement() == TrayPlacement::nowhere);
}

void ApplicationShell::followTray()
{
    // The quit rule is read only when a window closes: a tray that goes while the window is
    // already closed would leave the process with no way back to it.
    const TrayPlacement placement = m_trayStatus.placement();
    const TrayPlacement before = std::exchange(m_lastPlacement, placement);
    if (placement != TrayPlacement::nowhere)
        m_reopen.stop();
    else if (before != TrayPlacement::nowhere && m_window && !m_window->isVisible())
        m_reopen.start();
}

void ApplicationShell::reopenIfUnreachable()
{
    if (m_trayStatus.placement() == TrayPlacement::nowhere && m_window && !m_window->isVisible())
        showWindow();
}

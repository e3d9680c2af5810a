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
    m_window->installEventFilter(this);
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

namespace {

// The item is where a tray shows it: the way back to a closed window.
bool inSight(TrayPlacement placement)
{
    return placement == TrayPlacement::bus || placement == TrayPlacement::embedded;
}

} // namespace

void ApplicationShell::applyClosePolicy()
{
    // The status item in a tray is the way back to the window; without it (the monitor off, or
    // no tray to show it in) a process with no window would be unreachable. While a panel has
    // still to answer, the window closes without quitting: the item may yet be shown, and the
    // window comes back if it is not.
    QApplication::setQuitOnLastWindowClosed(m_trayStatus.placement() == TrayPlacement::nowhere);
}

void ApplicationShell::followTray()
{
    // The quit rule is read only when a window closes: a tray that goes while the window is
    // already closed would leave the process with no way back to it.
    const TrayPlacement placement = m_trayStatus.placement();
    const bool wasInSight = inSight(std::exchange(m_lastPlacement, placement));
    if (inSight(placement))
        m_reopen.stop();
    else if (m_window && !m_window->isVisible()
             && (wasInSight || (placement == TrayPlacement::awaited && !m_reopen.isActive())))
        m_reopen.start();
}

bool ApplicationShell::eventFilter(QObject* watched, QEvent* event)
{
    // Closed while the item is only awaited: the same grace as for a tray that went.
    if (m_window && watched == m_window.get() && event->type() == QEvent::Hide && !event->spontaneous()
        && m_trayStatus.placement() == TrayPlacement::awaited && !m_reopen.isActive())
        m_reopen.start();
    return QObject::eventFilter(watched, event);
}

void ApplicationShell::reopenIfUnreachable()
{
    if (!inSight(m_trayStatus.placement()) && m_window && !m_window->isVisible())
        showWindow();
}

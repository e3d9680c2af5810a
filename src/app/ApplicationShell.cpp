#include "app/ApplicationShell.h"

#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "app/SystemTrayBackend.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/SettingsStore.h"
#include "services/AppServices.h"
#include "services/RemovalQueue.h"
#include "ui/Appearance.h"
#include "ui/LanguageFonts.h"

#include <QApplication>

ApplicationShell::ApplicationShell(AppServices& services, LocalizationManager& localization, ScreenFactory factory,
                                   QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_localization(localization)
    , m_navigation(std::make_unique<NavigationModel>())
    , m_trayHostAvailable(&SystemTrayBackend::systemTrayAvailable)
{
    applyLanguage();
    // Light, dark or the desktop's choice, from the appearance setting, before the first paint.
    Appearance::shared().follow(*m_services.settings);
    m_window = std::make_unique<MainWindow>(
        ScreenContext{m_services, *m_navigation, m_localization, true}, std::move(factory));
    connect(&m_localization, &LocalizationManager::languageChanged, this, &ApplicationShell::applyLanguage);
    connect(m_services.settings.get(), &SettingsStore::menuBarMonitorChanged, this,
            &ApplicationShell::applyClosePolicy);
    applyClosePolicy();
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

void ApplicationShell::setTrayHostCheck(std::function<bool()> check)
{
    m_trayHostAvailable = std::move(check);
    applyClosePolicy();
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
    // With the monitor on, the status item is the way back to the window; without it (or on a
    // desktop with no tray to show it in), a process with no window would be unreachable.
    const bool trayItemShown = m_services.settings->menuBarMonitor() && m_trayHostAvailable();
    QApplication::setQuitOnLastWindowClosed(!trayItemShown);
}

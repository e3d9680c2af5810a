#pragma once

#include "app/ScreenFactory.h"
#include "models/NavItem.h"

#include <QMainWindow>
#include <QPointer>

class AboutDialog;
class ScreenHeader;
class QVBoxLayout;
class Sidebar;

// The one main window: the sidebar beside the detail column, which shows the navigation's
// destination under the common screen header. Each navigation builds the destination's screen
// (and so its view model) anew and discards the one it replaces; a change of language rebuilds
// the shown screen and retitles everything else. Its menu offers About (the kit's About window)
// and Quit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 1080;
    static constexpr int kMinimumHeight = 720;
    // The size it opens at.
    static constexpr int kDefaultWidth = kMinimumWidth + 120;
    static constexpr int kDefaultHeight = kMinimumHeight + 60;

    explicit MainWindow(ScreenContext context, ScreenFactory factory = &makeScreen, QWidget* parent = nullptr);
    ~MainWindow() override;

    Sidebar* sidebar() const { return m_sidebar; }
    ScreenHeader* header() const { return m_header; }
    // The screen shown now, and its destination.
    QWidget* screen() const { return m_screen; }
    NavItem shownDestination() const { return m_shown; }
    // The About window while it is open.
    AboutDialog* aboutDialog() const;
    void showAbout();

signals:
    // The screen of the destination has been built and put in place.
    void screenChanged(NavItem item);

protected:
    // Tab and Shift+Tab follow the window as it reads: the sidebar, then the header, the screen
    // from top to bottom and its bottom bar, in either direction of writing.
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenu();
    void showDestination(bool rebuild);
    void applyLanguage();

    ScreenContext m_context;
    ScreenFactory m_factory;
    Sidebar* m_sidebar = nullptr;
    QWidget* m_detail = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    ScreenHeader* m_header = nullptr;
    QPointer<QWidget> m_screen;
    NavItem m_shown = NavItem::dashboard;
    QMenu* m_appMenu = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_quitAction = nullptr;
    QPointer<AboutDialog> m_about;
};

#pragma once

#include "models/NavItem.h"

#include <QWidget>

#include <map>

class AppServices;
class NavigationModel;
class SidebarBrand;
class SidebarSectionHeader;
class SidebarDiskCard;
class SidebarRow;
class SidebarStatusBar;
class QBoxLayout;
class QScrollArea;

// The window's leading column: the brand header, the destinations in their five groups, and at
// the foot the disk card, the settings row and the status strip. Its rows show the navigation's
// destination and set the navigation when clicked; its live widgets run whatever is selected.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 230;
    static constexpr int kIdealWidth = 244;
    static constexpr int kMaximumWidth = 320;

    Sidebar(AppServices& services, NavigationModel& navigation, QWidget* parent = nullptr);

    // The row of a destination; settings' row is the one in the footer.
    SidebarRow* row(NavItem item) const;
    SidebarDiskCard* diskCard() const { return m_diskCard; }
    SidebarStatusBar* statusBar() const { return m_statusBar; }

    // Texts again in the current language.
    void retranslate();

    // Whether the rows are drawn tighter: only when the roomy list does not fit the height.
    bool isCompact() const { return m_compact; }
    // The height everything takes without scrolling, in either density.
    int naturalHeight(bool compact) const;
    // The list scrolls only while it does not fit.
    bool listScrolls() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showSelection();
    void updateDensity();

    NavigationModel& m_navigation;
    std::map<NavItem, SidebarRow*> m_rows;
    SidebarBrand* m_brand = nullptr;
    std::vector<SidebarSectionHeader*> m_sectionHeaders;
    SidebarDiskCard* m_diskCard = nullptr;
    SidebarStatusBar* m_statusBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QBoxLayout* m_listLayout = nullptr;
    QBoxLayout* m_footerLayout = nullptr;
    bool m_compact = false;
    int m_rowHeight = 0;
};

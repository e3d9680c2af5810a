#pragma once

#include "models/NavItem.h"

#include <QAbstractButton>

// One destination in the sidebar: its symbol and title on one line, drawn selected (checked)
// while the window shows that destination. Clicking it asks for the destination; the window
// decides the checked state from the navigation.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarRow(NavItem item, QWidget* parent = nullptr);

    NavItem item() const { return m_item; }
    // Takes the title again in the current language.
    void retranslate();
    // Tighter above and below the title, for windows too short for the roomy list: `height` if
    // given (the sidebar shares out what is left), else the compact height.
    void setCompact(bool compact, int height = 0);
    bool isCompact() const { return m_compact; }
    // The row's height in either density.
    int heightFor(bool compact) const;
    // The least a compact row may be.
    static constexpr int kLeastHeight = 22;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}   // the navigation, not the click, checks a row

private:
    NavItem m_item;
    bool m_compact = false;
    int m_compactHeight = 0;
};

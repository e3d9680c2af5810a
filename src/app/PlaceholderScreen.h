#pragma once

#include "models/NavItem.h"

#include <QWidget>

// Stands in for a destination whose screen is not built yet: its symbol and an empty state
// under the window's header.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(NavItem item, QWidget* parent = nullptr);

    NavItem item() const { return m_item; }

private:
    NavItem m_item;
};

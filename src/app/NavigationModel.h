#pragma once

#include "models/NavItem.h"

#include <QObject>

#include <optional>

// The one navigation state of the main window: which destination is selected. Sidebar rows and
// screens (a dashboard tile, for instance) open a destination by setting it. Main thread only.
class NavigationModel : public QObject {
    Q_OBJECT
public:
    explicit NavigationModel(QObject* parent = nullptr);

    // Starts at the dashboard; may be cleared.
    std::optional<NavItem> selection() const { return m_selection; }
    // Notifies on every assignment, also of the value already selected (which the window treats
    // as no change).
    void setSelection(std::optional<NavItem> item);

    // What the window shows: the selection, the dashboard when there is none.
    NavItem destination() const { return destinationOf(m_selection); }
    static NavItem destinationOf(std::optional<NavItem> selection) { return selection.value_or(NavItem::dashboard); }

signals:
    void selectionChanged();

private:
    std::optional<NavItem> m_selection = NavItem::dashboard;
};

#pragma once

#include "models/NavItem.h"
#include "ui/FitLabel.h"

#include <QPointer>
#include <QWidget>

class IconTile;
class QHBoxLayout;
class ThemedLabel;
class CapsuleBadge;

// A screen with buttons of its own (Scan/Stop, Refresh, Add folder) implements this, and the
// window puts them in its header's action slot, so every screen's actions sit in one place.
class HeaderActions {
public:
    virtual ~HeaderActions() = default;
    // Built once by the screen; the header takes it over and deletes it with the screen.
    virtual QWidget* headerActions() = 0;
};

// The strip at the top of the detail column: the destination's symbol on a tile, its title,
// the common subtitle, the shown screen's actions and a "local mode" badge at the trailing end,
// over a translucent band with a hairline at its foot. The texts are looked up again by
// `retranslate`.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(NavItem item, QWidget* parent = nullptr);

    NavItem item() const { return m_item; }
    void setItem(NavItem item);
    void retranslate();

    QString title() const;
    // The title as drawn at the current width: a title that does not fit wraps onto as many lines
    // as it needs, and a word wider than the line shrinks the title (to 60 %) before it is broken.
    FitLabel::Lines shownTitle() const;
    QString subtitle() const;
    QString badgeText() const;

    // Shows `actions` in the trailing slot, before the badge, in place of the ones shown. The
    // header owns them from now on; they go when `screen` is destroyed or others replace them.
    // Null clears the slot.
    void setActions(QWidget* actions, QObject* screen = nullptr);
    QWidget* actions() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    NavItem m_item;
    IconTile* m_tile = nullptr;
    FitLabel* m_title = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    CapsuleBadge* m_badge = nullptr;
    QHBoxLayout* m_actionSlot = nullptr;
    QPointer<QWidget> m_actions;
};

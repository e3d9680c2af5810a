#pragma once

#include "models/NavItem.h"

#include <QWidget>

class IconTile;
class ThemedLabel;
class CapsuleBadge;

// The strip at the top of the detail column: the destination's symbol on a tile, its title,
// the common subtitle and a "local mode" badge at the trailing end, over a translucent band
// with a hairline at its foot. The texts are looked up again by `retranslate`.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(NavItem item, QWidget* parent = nullptr);

    NavItem item() const { return m_item; }
    void setItem(NavItem item);
    void retranslate();

    QString title() const;
    QString subtitle() const;
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    NavItem m_item;
    IconTile* m_tile = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    CapsuleBadge* m_badge = nullptr;
};

#pragma once

#include "models/SpaceNode.h"
#include "ui/FolderStyle.h"

#include <QWidget>

#include <functional>

class FitLabel;
class GradientBar;
class RevealService;
class RoundIconButton;
class SymbolView;
class ThemedLabel;

// One entry of the space map's largest-entries list: its folder tile, name and size, a bar of
// its share of the folder, the space emptying it would give back, a button that shows it in
// the file manager and, for a folder, a chevron. A click (or Return) opens a folder; anything
// else opens only through the reveal button or the context menu.
class SpaceListRow : public QWidget {
    Q_OBJECT
public:
    // `total` is the denominator of the share (at least 1 is used).
    SpaceListRow(const SpaceNode& node, qint64 total, std::function<void()> onOpen, RevealService& reveal,
                 const UserFolderNames& userFolders, QWidget* parent = nullptr);

    // Shows another entry in the same row (the list follows a growing listing in place).
    void setNode(const SpaceNode& node, qint64 total, std::function<void()> onOpen);
    const SpaceNode& node() const { return m_node; }

    // The name as drawn in the row now: one line, its middle elided when it does not fit.
    QString shownName() const;

    // The share as drawn: bytes over the total (at least 1), limited to 0…1.
    static double share(qint64 bytes, qint64 total);
    double share() const;
    bool isHovering() const { return m_hovering; }
    // Empty when the entry gives nothing back.
    QString reclaimableText() const;
    RoundIconButton* revealButton() const { return m_reveal; }
    // What the context menu offers, in order.
    QStringList menuActions() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void open();
    void revealEntry();
    void setHovering(bool hovering);

    SpaceNode m_node;
    qint64 m_total = 1;
    std::function<void()> m_onOpen;
    RevealService& m_revealService;
    UserFolderNames m_userFolders;
    bool m_hovering = false;
    QWidget* m_tile = nullptr;   // the folder style's tile, painted
    FitLabel* m_name = nullptr;
    ThemedLabel* m_size = nullptr;
    GradientBar* m_bar = nullptr;
    ThemedLabel* m_reclaimable = nullptr;
    RoundIconButton* m_reveal = nullptr;
    SymbolView* m_chevron = nullptr;
};

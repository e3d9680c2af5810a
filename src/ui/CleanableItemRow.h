#pragma once

#include "models/CleanableItem.h"

#include <QPersistentModelIndex>
#include <QRectF>
#include <QStyledItemDelegate>

class QAbstractItemView;
class RevealService;

// The selectable row of one removable item, as a delegate of any list whose model gives the
// item through CleanableItemModel::ItemRole and takes Qt::CheckStateRole: checkbox, kind
// icon, name over path (and detail), size over age, compact safety badge and a reveal button.
// A click on the checkbox or anywhere on the name block toggles the item; the size, the badge
// and the space between do not. The reveal button asks the file manager to show the item and
// leaves the selection alone. Space toggles the focused row of a list given its keys by
// handleKeysOf, which tells of its reveal button too.
class CleanableItemRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CleanableItemRow(RevealService& reveal, QObject* parent = nullptr);

    // Where each part of a row lies within `row`, mirrored for right-to-left layouts.
    struct Geometry {
        QRectF checkbox;
        QRectF icon;
        QRectF nameBlock;
        QRectF name;
        QRectF path;
        QRectF detail;        // empty without a detail
        QRectF sizeBlock;
        QRectF badge;
        QRectF reveal;
    };
    static Geometry geometry(const QRectF& row, const CleanableItem& item, Qt::LayoutDirection direction);
    // The row's height for a width; a detail wraps onto as many lines as it needs.
    static qreal heightFor(const CleanableItem& item, qreal width);
    // "Modified <relative age>", with "—" for an item without a date.
    static QString ageText(const CleanableItem& item, const QDateTime& now);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Lets the keyboard reach the reveal button of `view`'s current row: Right (Left in a
    // right-to-left layout) moves the focus ring from the tick to it, the other way back, and
    // there Space and Return reveal the item. On the tick Space toggles it, and Return is left
    // to the screen (its main button). Both act on a clean stroke, as a button does (see
    // KeyboardAccess::actOnRelease).
    void handleKeysOf(QAbstractItemView& view);
    // Whether the ring is on the reveal button of the row at `index`.
    bool isRevealFocused(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RevealService& m_reveal;
    QPersistentModelIndex m_revealFocused;
};

#pragma once

#include "models/CleanableItem.h"

#include <QRectF>
#include <QStyledItemDelegate>

class RevealService;

// The selectable row of one removable item, as a delegate of any list whose model gives the
// item through CleanableItemModel::ItemRole and takes Qt::CheckStateRole: checkbox, kind
// icon, name over path (and detail), size over age, compact safety badge and a reveal button.
// A click on the checkbox or anywhere on the name block toggles the item; the size, the badge
// and the space between do not. The reveal button asks the file manager to show the item and
// leaves the selection alone. Space toggles the focused row.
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
    // The row's height for a width; a detail wraps onto at most three lines.
    static qreal heightFor(const CleanableItem& item, qreal width);
    // "Modified <relative age>", with "—" for an item without a date.
    static QString ageText(const CleanableItem& item, const QDateTime& now);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    RevealService& m_reveal;
};

#pragma once

#include "ui/CheckListView.h"
#include "ui/CleanableItemRow.h"

#include <QHash>

// One large file in the list: the kit's item row, then a line indented under its name with
// the "1 GB+" badge for a file of a decimal gigabyte or more and when it was last used, and a
// faint divider under every row but the last.
class LargeFileRow : public CleanableItemRow {
    Q_OBJECT
public:
    using CleanableItemRow::CleanableItemRow;

    // A file of 1,000,000,000 bytes or more carries the badge.
    static bool showsBigBadge(qint64 bytes) { return bytes >= 1'000'000'000; }
    // "Last used <relative age>", "—" for a file without an access date.
    static QString accessedText(const CleanableItem& item, const QDateTime& now);
    // The whole row's height for a width.
    static int heightFor(const CleanableItem& item, int width);
    // The same, remembered per width for rows alike (the same safety and detail): most large
    // files share one height, so a list of hundreds measures text a few times, not per row.
    int rowHeight(const CleanableItem& item, int width) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    mutable QHash<QString, int> m_heights;
    mutable int m_heightsWidth = -1;
};

// The list of every row at once, as tall as its rows, so the page around it scrolls rather
// than the list. A tick repaints its row without laying the list out again.
class LargeFileList : public CheckListView {
    Q_OBJECT
public:
    explicit LargeFileList(QWidget* parent = nullptr);
    // Takes the rows' heights for the current width again (after the model changed).
    void fitToRows();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The page scrolls, not the list: the row the keyboard moves to is brought into its view.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int m_fittedWidth = -1;
};

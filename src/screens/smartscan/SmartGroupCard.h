#pragma once

#include "screens/smartscan/SmartScanViewModel.h"
#include "ui/Card.h"
#include "ui/ThemeColor.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QListView;
class QVariantAnimation;
class ThemedLabel;

// The colour a group's tint token stands for.
ThemeColor resolveTint(SmartTint tint);

// The entries of one group, read live from the model by group id, so an edit or a new scan
// never leaves the list holding a stale reference. EntryRole gives the entry.
class SmartEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int EntryRole = Qt::UserRole + 1;   // const SmartEntry*
    static constexpr int IsLastRole = Qt::UserRole + 2;  // bool

    SmartEntryModel(const SmartScanViewModel& model, QString groupId, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Every entry has a tick, so assistive technology hears it as checkable, ticked or not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const SmartEntry* entry(int row) const;
    // Re-reads the group: a reset when its entries changed, else one change notice.
    void refresh();

private:
    const SmartScanViewModel& m_model;
    QString m_groupId;
    int m_rows = 0;
};

// One entry line: checkbox, name over detail, size, compact safety badge; a running browser's
// rows dimmed with their checkbox disabled; a faint divider below every row but the last.
// Clicking the checkbox or the name asks `toggle` with the entry's id.
class SmartEntryRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The least height; the fonts of the moment (a taller face in Arabic or Japanese) make rows
    // taller so the name and its detail line stay inside their row.
    static constexpr int kMinimumHeight = 46;
    static int rowHeight();

    struct Geometry {
        QRectF checkbox;
        QRectF name;
        QRectF detail;   // empty without a detail
        QRectF size;
        QRectF badge;
    };
    static Geometry geometry(const QRectF& row, const SmartEntry& entry, Qt::LayoutDirection direction);

    explicit SmartEntryRow(std::function<void(const QUuid&)> toggle, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void(const QUuid&)> m_toggle;
};

// The card of one group: select-all, the group's tile, title and chosen count, its total and an
// expand chevron; when expanded, its entries. Every read goes to the model by group id and
// every edit goes back through the model's id-keyed operations.
class SmartGroupCard : public Card {
    Q_OBJECT
public:
    SmartGroupCard(SmartScanViewModel& model, QString groupId, QWidget* parent = nullptr);

    const QString& groupId() const { return m_groupId; }
    // Re-reads the group after the model changed it.
    void refresh();

    QCheckBox* selectAll() const { return m_selectAll; }
    QAbstractButton* expandButton() const { return m_expand; }
    QListView* list() const { return m_list; }
    SmartEntryModel* entries() const { return m_entries; }
    QString countText() const;
    QString totalText() const;
    // The rows' opening or closing: ease-in-out over 0.18 s, none while motion is reduced or
    // the card is not on screen. Null before the first change.
    QVariantAnimation* expandAnimation() const { return m_expandAnimation; }

private:
    void fitList();
    // Shows or hides the divider and the rows, in one step or through the animation.
    void showBody(bool expanded);

    SmartScanViewModel& m_model;
    QString m_groupId;
    QCheckBox* m_selectAll = nullptr;
    ThemedLabel* m_count = nullptr;
    ThemedLabel* m_total = nullptr;
    QAbstractButton* m_expand = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_body = nullptr;   // the divider and the rows, clipped while they open or close
    QVariantAnimation* m_expandAnimation = nullptr;
    bool m_bodyShown = true;
    QListView* m_list = nullptr;
    SmartEntryModel* m_entries = nullptr;
};

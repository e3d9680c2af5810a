#pragma once

#include "models/CategoryScanResult.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"

#include <functional>

class CleanableItemModel;
class QAbstractButton;
class CleanableItemRow;
class EmptyStateView;
class PrimaryGradientButton;
class QCheckBox;
class QListView;

class RevealService;
class ThemedLabel;

// The findings of one cleaning category, item by item, before they are cleaned: select-all,
// the selected count, the space the selection frees, and Clean and Close handed back to the
// caller. Every tick is written straight into the caller's result, which must outlive the
// sheet. The sheet removes nothing and never closes itself: Escape, the window's close button
// and Close call `onClose`; the caller ends it with done() or by deleting it.
class CategoryReviewSheet : public Sheet {
    Q_OBJECT
public:
    CategoryReviewSheet(CategoryScanResult& result, std::function<void()> onClean, std::function<void()> onClose,
                        RevealService& reveal, QWidget* parent = nullptr);
    CategoryReviewSheet(CategoryScanResult& result, std::function<void()> onClean, std::function<void()> onClose,
                        QWidget* parent = nullptr);

    // Present only with items.
    QCheckBox* selectAll() const { return m_selectAll; }
    QListView* itemList() const { return m_list; }
    // Present only without items.
    EmptyStateView* emptyState() const { return m_empty; }
    // The selected items' sizes added up; a negative size counts as nothing and the sum stops
    // at the largest count rather than wrapping.
    static qint64 freedBytes(const CategoryScanResult& result);
    QString countText() const;
    QString freedText() const;
    QAbstractButton* cleanButton() const;
    SoftCapsuleButton* closeButton() const { return m_close; }
    CleanableItemModel* model() const { return m_model; }

private:
    void refresh();

    CategoryScanResult& m_result;
    std::function<void()> m_onClean;
    CleanableItemModel* m_model = nullptr;
    QCheckBox* m_selectAll = nullptr;
    ThemedLabel* m_count = nullptr;
    QListView* m_list = nullptr;
    EmptyStateView* m_empty = nullptr;
    ThemedLabel* m_freed = nullptr;
    SoftCapsuleButton* m_close = nullptr;
    PrimaryGradientButton* m_clean = nullptr;
};

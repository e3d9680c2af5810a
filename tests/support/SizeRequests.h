#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPointer>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace support {

// Counts how often a list asks its rows for their size while handing every request to the
// list's own rows: laying the list out asks every row, painting only the rows in view.
class SizeRequests : public QStyledItemDelegate {
public:
    explicit SizeRequests(QAbstractItemView& view) : QStyledItemDelegate(&view), m_rows(view.itemDelegate())
    {
        view.setItemDelegate(this);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        return m_rows ? m_rows->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_rows)
            m_rows->paint(painter, option, index);
    }

    mutable int asked = 0;

private:
    QPointer<QAbstractItemDelegate> m_rows;
};

// A change made to a list's model, and whether it should lay every row out again.
struct ListChange {
    const char* what;
    std::function<void()> change;
    bool laidOut;
};

// Lets queued layouts and paints run.
inline void settleLayouts()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Makes each change in turn and expects the list laid out again (every one of its rows asked
// for its size) exactly for the changes marked so.
inline void expectLayouts(SizeRequests& counted, const std::vector<ListChange>& changes, int rows)
{
    for (const ListChange& change : changes) {
        counted.asked = 0;
        change.change();
        settleLayouts();
        EXPECT_EQ(counted.asked >= rows, change.laidOut) << change.what << ": " << counted.asked << " asked";
    }
}

} // namespace support

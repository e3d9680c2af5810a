#pragma once

#include "ui/SettledLayout.h"

#include <QLayout>

#include <vector>

// Items in as many equal columns as fit the width, each column at least `minimumColumnWidth`
// wide, filled row by row from the leading edge; a row is as tall as its tallest item, and every
// item fills its cell. Narrower than one column, it keeps one column. A change inside an item that
// leaves what the item asks for alone goes no further than the item (see Settled).
class AdaptiveGridLayout : public QLayout {
    Q_OBJECT
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns a width holds.
    static int columnCount(int width, int minimumColumnWidth, int columnSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    // Lays the items out in `rect` (and places them when `apply`); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    LayoutHints m_hints;
    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
};

#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive choices in one rounded track; the chosen one sits on a raised
// segment. Clicking a segment or pressing the arrow keys chooses; `currentChanged` follows.
// Assistive technology reads the chosen segment as the control's name when the owner gives it no
// label, else after the label.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QStringList titles, QWidget* parent = nullptr);

    void setTitles(QStringList titles);
    QStringList titles() const { return m_titles; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // Where segment `index` lies, for the widget's direction.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void announceChosen();

    QStringList m_titles;
    int m_current = 0;
};

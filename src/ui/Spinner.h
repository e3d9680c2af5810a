#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>

class QTimer;

// A small indeterminate progress indicator: an arc turning while the spinner is visible. With
// motion reduced it stands still, still showing that work is running.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal diameter = 14, QWidget* parent = nullptr);

    bool isTurning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_diameter;
    int m_angle = 0;
    QTimer* m_timer = nullptr;
};

#pragma once

#include <QWidget>

// The faint rounded box a sheet's list scrolls in: the secondary text colour at a low opacity,
// corners of radius 10, in either scheme. Holds whatever layout it is given.
class FaintBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

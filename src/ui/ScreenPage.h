#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// Gives a screen its page: a vertical scroll area filling the screen, over the window's
// backdrop, holding one column with 28 points of padding and 24 between its elements. Returns
// the column for the screen's cards.
QVBoxLayout* screenPage(QWidget* screen);

// Scrolls the page that `widget` lies on until it is in sight, once the page has made room for
// it: a widget just shown or grown is measured where it will stand, not where it stood.
void scrollIntoView(QWidget* widget);

// Brings `widget` into sight on its page as scrollIntoView does, then keeps it there while the
// page changes around it (a card above it regrowing after a refresh, a list beside it shrinking),
// until the person scrolls, clicks or types in its window, or the hold is deleted. Each time it
// scrolls, a keyboard focus on the page that lies out of sight goes to `focusPlace` (in sight
// with the widget, where keys do nothing), so the next key never acts on a control no one sees.
class SightHold : public QObject {
public:
    SightHold(QWidget* widget, QWidget* focusPlace, QObject* parent = nullptr);
    ~SightHold() override;

    // False once the person has acted, or when the widget has gone.
    bool isHolding() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void bring();
    void release();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_focusPlace;
    QPointer<QScrollArea> m_area;
    QMetaObject::Connection m_rangeChanged;
    bool m_holding = false;
    bool m_scheduled = false;
};

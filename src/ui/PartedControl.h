#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

// A control drawn in one widget that holds several actionable parts: a duplicate's tick, its
// "Keep this copy" and its reveal button; a folder chip's remove. It is one tab stop. Left and
// Right move the focus between its parts in the reading direction, Space and Return act on the
// focused part (on the key's release, never on an auto-repeat), the kit's focus ring shows
// around that part, and assistive technology sees each part as a control of its own, with its
// own name. Up and Down move to the previous or next control of the same kind in its list.
//
// A subclass lists its parts as they are now (parts) and acts on one (activatePart); it calls
// paintFocusRing at the end of its paintEvent.
class PartedControl : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QRectF rect;            // in the widget
        QString name;           // for assistive technology
        QAccessible::Role role = QAccessible::Button;
        bool checked = false;   // for a check box
        bool enabled = true;    // a disabled part is skipped by the keys
        qreal ringRadius = 4;
        QString description;    // what tells it from the same part of the next row (its path)
    };

    explicit PartedControl(QWidget* parent = nullptr);

    // The parts in reading order; empty rects are never shown.
    virtual std::vector<Part> parts() const = 0;
    // The focused part's index, kept within the parts there are now; -1 without any enabled.
    int focusedPart() const;
    void setFocusedPart(int index);
    // Acts on the part at `index` as a click on it would.
    virtual void activatePart(int index) = 0;

protected:
    // The ring around the focused part while the widget has the keyboard focus.
    void paintFocusRing(QPainter& painter) const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int step(int from, int direction) const;
    void notifyFocus();

    int m_focused = 0;
    int m_pressedKey = 0;
};

#pragma once

#include <QList>

class QWidget;

// The keyboard walks a window as it reads: row by row from the top, each row from its leading
// edge (the right one in right-to-left layouts), and a group's own stops before whatever follows
// it. Worked out from where the widgets stand when a key is pressed, so a button that a screen
// builds late, shows or moves takes its place without anyone rewiring a chain.
namespace ReadingOrder {

// The widgets under `root` that Tab stops at (shown, enabled, taking focus by Tab, no focus
// proxy), in reading order. Positions inside a scrolled area count as they are laid out in it,
// not as scrolled.
QList<QWidget*> stops(QWidget* root);

// The stop after (`forward`) or before `from` in `root`, wrapping at either end; `from` may also
// lie inside a stop, or be a container around stops, which Tab enters at its first. Null when
// `root` has no stop or `from` neither belongs to one nor holds one.
QWidget* next(QWidget* root, QWidget* from, bool forward);

// Gives `to` the focus for Tab (or Shift+Tab) and scrolls every area it lies in so it is seen.
void focus(QWidget* to, bool forward);

} // namespace ReadingOrder

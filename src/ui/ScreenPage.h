#pragma once

class QVBoxLayout;
class QWidget;

// Gives a screen its page: a vertical scroll area filling the screen, over the window's
// backdrop, holding one column with 28 points of padding and 24 between its elements. Returns
// the column for the screen's cards.
QVBoxLayout* screenPage(QWidget* screen);

// Scrolls the page that `widget` lies on until it is in sight, once the page has made room for
// it: a widget just shown or grown is measured where it will stand, not where it stood.
void scrollIntoView(QWidget* widget);

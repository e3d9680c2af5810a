#pragma once

#include "ui/ColorScheme.h"

#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

// What every control does for the keyboard, kept in one place: the ring it draws while it has
// the focus, Return acting on the focused control, and the arrow keys moving through a list of
// rows made of widgets.
namespace KeyboardAccess {

constexpr qreal kRingWidth = 2;

// The focus ring around `shape`: the accent, kRingWidth wide, drawn on the shape's edge, so it
// reads on any fill in either scheme. Controls and the parts of painted rows all draw this one.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, ColorScheme scheme);
// The same around a rounded rectangle, inset so the whole ring stays inside `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);

// Return or Enter (the keypad's as well), with no modifier but the keypad's.
bool isActivationKey(const QKeyEvent& event);

// Return, Enter or Space, with no modifier but the keypad's: the keys that press a button.
bool isPressKey(const QKeyEvent& event);

// What a key would press on a control where its focus is now (the control itself, a row, a
// bubble, the button a row paints), or nullopt when the key is not the control's there.
using PressTarget = std::function<std::optional<QVariant>(const QKeyEvent& key)>;

// Lets `control` (a card, a row, a painted list or chart) take its keys as a button does: the
// key's press is taken and remembered with what it would press, and `act` runs with that at the
// release of the same key, once, provided the press was no repeat, no other key went down between
// and the focus never left the control, and the key would still press the same thing. A held key
// never gets here (see KeyHolds). The keys the control takes are claimed ahead of the screen's
// shortcuts, as a focused button claims them.
void actOnRelease(QWidget& control, PressTarget target, std::function<void(const QVariant& pressed)> act);

// Lets `button` answer Return and Enter as it answers Space: down on the key's press, clicked on
// its release. Auto-repeats are ignored, a held key reaches no button (see KeyHolds), and a
// release the button did not see pressed does nothing, so a held key, or the press that moved
// the focus here (opening or closing a sheet), never clicks it. The button claims the keys ahead
// of its screen's shortcuts (a screen's Return for its main button). In a sheet the sheet's own
// Return handling decides, and the button is left alone.
void activateOnReturn(QAbstractButton& button);

// Keeps the keyboard on `button` through its own work. When the button is disabled or hidden
// while it holds the focus (it starts something and waits for it, or gives way to what shows its
// progress), the window would hand the focus along to the next control, where the next key acts:
// a button that removes, drops or leaves. The focus waits on the nearest container that is shown
// and enabled instead, where keys do nothing, moving out when that container is hidden in turn,
// and comes back to the button once it can be pressed again at the end of the program's turn
// (one enabled only between two pieces of work is not visited), unless the person moved it
// meanwhile. A sheet the button opened gives the keyboard back to the same place when it closes.
void keepFocusThroughWork(QAbstractButton& button);

// Rests the keyboard on the nearest container of `widget` that is shown and enabled, where no
// control takes the keys and no ring shows: for a control that goes (hidden, disabled or removed by its own
// work) while it has the keyboard, instead of the next control of the window, where the next key
// would act unseen. Never outside the widget's window, and never on a container that hands its
// focus to a control of its own. The container, or null when there is none.
QWidget* restOutside(QWidget& widget);
// The same on `place` itself when it can hold the keyboard, else on the nearest container around it.
QWidget* restOn(QWidget& place);

// From now on, for the whole program: when the control that holds a window's keyboard is deleted,
// alone or with the part of the screen around it (a section rebuilt, a list filled afresh), the
// keyboard rests on the nearest container that stays, as restOutside does. Seen or not: a window
// behind a sheet, or behind another program, hands its keyboard back to that place when it is
// active again, instead of to the first stop of its chain (a sidebar row, where the next key
// leaves the screen). Made once; later calls do nothing.
void keepFocusThroughDeletion();

// The target of `control` changed under it (a "Quit…" that now names another process): when it
// holds its window's keyboard, seen or not, the keyboard rests outside it (see restOutside), so
// the next key acts on nothing the person did not choose.
void targetChanged(QWidget& control);

// Scrolls every page `widget` stands in, the innermost first, until the whole of it is seen, with
// some room around it where the page has it; one taller than a page that is partly seen there is
// left as it is.
void scrollIntoSight(QWidget& widget);

// Gives `widget` the keyboard and scrolls the page it stands in to show it, as Tab does: for the
// focus the program moves. A control only just built is shown once its page has laid it out.
void focusInView(QWidget& widget);

// From now on, for the whole program: wherever Tab, Shift+Tab, a shortcut or the program itself
// puts the keyboard, the page it lies on scrolls to show it, once more after the layouts still
// pending have run (a sample that grew a list above it moves it down). A place that is taller
// than the page and already partly seen is left where it is. Made once; later calls do nothing.
void keepFocusInSight();

// Up and Down (and Home and End) on `row` move the focus to the previous or next row of its
// list: the visible siblings of the same class that take Tab (themselves or through their focus
// proxy), in their order from top to bottom. True when the key was one of those and was used.
bool moveFocusInList(QWidget& row, const QKeyEvent& event);

} // namespace KeyboardAccess

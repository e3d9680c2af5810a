#pragma once

#include <QAccessible>

class QString;
class QWidget;

// What a screen reader hears where the program rests the keyboard on a container (a section,
// a card, a page) after its own work: the name of the place around it. From the first call on,
// for the whole program, a plain container that holds its window's keyboard, or has held it, is
// named by the nearest of itself and its containers that has a name of its own (a page, a sheet,
// a banner) or a section title over it: one that heads the container, or, in the container around
// it, the last one laid out before it (a title heads what follows it, never what stands above it).
// It is heard as a group. A container the
// keyboard never rested on stays as it was, so moving through the window names nothing twice.
namespace AccessiblePlace {

// Installs the naming; later calls do nothing.
void install();

// Presents the plain container `container` as `role` (a list of pages), whatever holds it.
void setRole(QWidget& container, QAccessible::Role role);

// The name the keyboard resting in `container` (or in a container inside it that has no name of
// its own) goes by, where the container itself is no group to be named: a header strip, named
// after its page.
void setPlaceName(QWidget& container, const QString& name);

// The name the place around `widget` goes by, as above; empty when nothing around it has one.
QString nameAround(const QWidget& widget);

} // namespace AccessiblePlace

#pragma once

struct QMetaObject;

// Hides every widget of `type` (and of the types derived from it) from assistive technology:
// for pictures whose meaning the texts around them already say. Such a widget is announced as
// neither visible nor showing, names nothing and has nothing under it, so a screen reader passes
// it by. Called from the type's constructor; registering a type again changes nothing.
void hideFromAccessibility(const QMetaObject& type);

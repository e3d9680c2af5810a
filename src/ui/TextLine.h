#pragma once

#include <QFont>

// The height one line of text needs so that all of its ink shows. Some fixed-width faces at small
// pixel sizes state a descent shorter than their own underscore, so a line only as tall as the
// font's height loses every "_" of a path.
int textLineHeight(const QFont& font);

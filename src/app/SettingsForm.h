#pragma once

#include <QString>

class QFormLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class ThemeColor;

// Pieces of the settings screen's grouped form: a titled card per section, rows of a label and a
// control, and lines of a symbol and a text.
namespace settingsform {

// Adds a section (its header, when given, above a card) to `page`; returns the card's column.
QVBoxLayout* addSection(QVBoxLayout* page, const QString& header);
// A row: the label at the leading edge, the control at the trailing one.
QWidget* row(const QString& label, QWidget* control);
// A line of a symbol and a text, both in `color`.
QWidget* symbolLine(const QString& symbol, const QString& text, const ThemeColor& color);
// A secondary caption that wraps.
QWidget* caption(const QString& text);

} // namespace settingsform

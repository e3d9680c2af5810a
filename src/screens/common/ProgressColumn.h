#pragma once

#include <QString>

class QWidget;

// The spinner over a line of text, in the middle of a column at least 200 high: what a screen
// shows in place of its list while the list is first read. Named "listProgress".
QWidget* progressColumn(const QString& text);

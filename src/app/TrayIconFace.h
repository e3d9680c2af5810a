#pragma once

#include "ui/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// What a tray that gives the item one square cell (the older embedding trays) shows in it: the
// first metric's value, as large as the cell allows, in the ink of the panel behind it. Pure:
// the face is a function of the value text, the cell's size and the panel's scheme, so the test
// and the gallery see exactly what the tray gets.
struct TrayCellFace {
    QString figure;        // the number as drawn ("24", "2.3", "٤٧"); empty: draw the app's icon
    QString unit;          // the short unit drawn after it ("%", "°"), empty when it does not fit
    QColor ink;            // dark on a light panel, light on a dark one
    int pixelSize = 0;     // of the figure and unit
    QFont font;            // the face they are drawn in, at pixelSize
    qreal digitAdvance = 0;   // every digit takes this width, so changing values do not jitter
    qreal squeeze = 1;     // horizontal scale, below 1 only when the figure fits no other way
    qreal width = 0;       // of the whole text as drawn, squeeze included
    QString label;         // the metric's short label drawn under the figure; empty when it does not fit
    QFont labelFont;

    bool showsValue() const { return !figure.isEmpty(); }
};

// The smallest text size drawn in a cell of that many pixels: below it a figure is no longer
// read at a glance, so a longer figure loses its unit, then its decimals, rather than shrinking.
int trayMinimumPixelSize(int cellSize);

// The ink that reads on a panel of the scheme.
QColor trayInk(ColorScheme panelScheme);

// The face for a metric's value text as the status line formats it ("24%", "47°C", "384 GB",
// "2.3 MB/s", "—" before the first sample). The metric's short label ("CPU", "TEMP") goes under
// the figure where the cell is tall enough for both to stay legible; the tooltip keeps the rest.
TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme panelScheme,
                          const QString& label = {});

// The cell drawn: the face centred, or the application's icon when the face shows no value.
QPixmap renderTrayCell(const TrayCellFace& face, int cellSize, qreal devicePixelRatio);

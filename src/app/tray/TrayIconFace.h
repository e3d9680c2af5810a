#pragma once

#include "app/tray/MenuBarMonitorSnapshot.h"
#include "ui/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include <span>

class SettingsStore;

// The tray item's square picture: the value of one metric as large as the square allows, its unit
// letter or sign, and the metric's caption under it. Trays give the item a square of the panel's
// size, or draw a larger picture shrunk to it, so every length in it is a share of the square.
// No tray says what colour its panel is, whatever the desktop's scheme: the picture brings a plate
// of its own in the opposite ink, which vanishes into a panel of its colour and carries the figure
// on one of the other, so the picture reads on a light panel and a dark one alike. Pure: the
// face is a function of its texts, the square's size, the scheme and the style, so the tests and
// the gallery see exactly what a tray gets.

// What the settings ask of the picture.
struct TrayFaceStyle {
    double fontPoints = 12;    // the status font's size, 11 to 13: the figure's size in the square
    bool showsSymbol = true;   // the gauge symbol before the caption
};

struct TrayCellFace {
    QString figure;        // the number as drawn ("24", "1.1", "٤٧"); empty: draw the app's icon
    QString unit;          // drawn after it: an amount's unit letter ("G", "M", "W"), or "%" or "°"
    QColor ink;            // of the figure, unit, caption and symbol: the desktop's text colour
    QColor plate;          // the opposite ink, a rounded square behind everything inked
    int pixelSize = 0;     // of the figure
    QFont font;            // the face the figure is drawn in, at pixelSize
    QFont unitFont;
    qreal digitAdvance = 0;   // every digit takes this width, so changing values do not jitter
    qreal squeeze = 1;     // horizontal scale, below 1 only when the figure fits no other way
    qreal width = 0;       // of the figure and unit as drawn, squeeze included
    QString caption;       // the metric's label ("CPU"), or its letter ("C"); empty when none fits
    QFont captionFont;
    qreal captionSqueeze = 1;
    bool symbol = false;   // the gauge symbol stands before the caption
    qreal symbolPixelSize = 0;
    qreal gap = 0;         // clear space between the figure and the caption's row

    bool showsValue() const { return !figure.isEmpty(); }
};

// The smallest figure drawn in a square of that many pixels: below it a figure is no longer read
// at a glance, so a longer figure loses its decimals, then is narrowed, rather than shrinking.
int trayMinimumPixelSize(int cellSize);

// The text colour of the desktop's scheme, and the plate that sets it off any panel.
QColor trayInk(ColorScheme desktopScheme);
QColor trayPlate(ColorScheme desktopScheme);

// The face for a metric's value text as the status line formats it ("24%", "47 °C", "78.75 GB",
// "2.3 MB/s", "—" before the first sample) and the metric's label in the detailed style ("CPU",
// "TEMP", "↓"). A figure keeps at most one decimal, and none from ten up ("79G", "1.1G"); an
// amount always keeps its unit letter, a percentage or temperature its sign where there is room.
// The label goes under the figure, or its one-letter form where the label does not fit.
TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme desktopScheme,
                          const QString& caption = {}, const TrayFaceStyle& style = {});

// The picture drawn: the face centred on its plate, or the application's icon when the face
// shows no value.
QPixmap renderTrayCell(const TrayCellFace& face, int cellSize, qreal devicePixelRatio);

// The sizes published to the hosts that pick a picture by size (panels of 16 to 32 pixels, at one
// or two device pixels to the pixel), each drawn at its own size, and the pictures at them.
std::span<const int> trayPictureSizes();
QList<QImage> trayPictures(const QString& valueText, const QString& caption, ColorScheme desktopScheme,
                           const TrayFaceStyle& style);

// What the picture shows for a sample: the value and label of the first listed metric that has a
// reading, so a metric the machine cannot read (no sensor, no battery) gives way to the next one;
// the first metric's when none has. Empty texts for an empty list.
struct TrayReading {
    QString value;
    QString caption;
};
TrayReading trayReading(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

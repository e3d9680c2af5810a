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
    double fontPoints = 12;    // the status font's size, 11 to 13: the figure's height in a captioned square
    bool showsSymbol = true;   // the gauge symbol before the caption
};

struct TrayCellFace {
    QString figure;        // the number as drawn ("24", "1.1", "٤٧"); empty: draw the app's icon
    QString unit;          // an amount's unit letter ("G", "M", "W"), or "%" or "°"
    bool unitFirst = false;   // the letter or sign stands before (left of) the figure, as right-to-left text sets it
    QColor ink;            // of the figure, unit, caption and symbol: the desktop's text colour
    QColor plate;          // the opposite ink, a rounded square behind everything inked
    int pixelSize = 0;     // of the figure
    QFont font;            // the face the figure is drawn in, at pixelSize
    QFont unitFont;
    qreal figureStroke = 0;   // outline thickening the figure and unit in a picture a host draws shrunk
    qreal digitAdvance = 0;   // every digit takes this width, so changing values do not jitter
    qreal squeeze = 1;     // horizontal scale, below 1 only when the figure fits no other way
    qreal unitGap = 0;     // room kept clear between the figure and the unit, not narrowed
    qreal width = 0;       // of the figure and unit as drawn, squeeze and unit gap included
    QString caption;       // the metric's label in the display style ("CPU", "C"); empty in the smallest square
    QFont captionFont;
    qreal captionSqueeze = 1;
    qreal captionStroke = 0;   // outline thickening the caption and symbol in a larger square (not letters on dark)
    bool symbol = false;   // the gauge symbol stands before the caption
    qreal symbolPixelSize = 0;
    qreal gap = 0;         // clear space between the figure and the caption's row

    bool showsValue() const { return !figure.isEmpty(); }
};

// The smallest figure drawn in a square of that many pixels: below it a figure is no longer read
// at a glance, so a longer figure is narrowed, then drawn smaller down to it, and only then loses
// its decimal.
int trayMinimumPixelSize(int cellSize);

// The text colour of the desktop's scheme, and the plate that sets it off any panel.
QColor trayInk(ColorScheme desktopScheme);
QColor trayPlate(ColorScheme desktopScheme);

// The face for a metric's value text ("24%", "47 °C", "1.9 GB", "2.3 MB/s", "—" before the first
// sample) and its caption, the metric's label in the display style ("CPU", "C", none). A figure
// keeps at most one decimal, none from ten up and no decimal zero ("79G", "1.1G", "2G"); an amount
// always keeps its unit letter; a percentage or temperature keeps its sign from 22 px up; either
// stands on the left where the value text runs right to left. From 22 px up the caption stands under the figure,
// the gauge symbol before it from 32 px up; the font size sets the figure's height there, the
// largest filling the room. A smaller square shows the figure alone, as large as fits.
TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme desktopScheme,
                          const QString& caption = {}, const TrayFaceStyle& style = {});

// The picture drawn: the face centred on its plate, or the application's icon when the face
// shows no value.
QPixmap renderTrayCell(const TrayCellFace& face, int cellSize, qreal devicePixelRatio);

// The sizes published to the hosts that pick a picture by size and draw it whole (panels of 16 to
// 32 pixels; 48 and 64 where a panel scales its icons to fit), each laid out at its own size with
// its caption, in the interface's pixels.
std::span<const int> trayPictureSizes();
// The size of the picture published last, larger than any a host draws whole: some hosts draw the
// largest picture at every size, shrunk to theirs, so it shows the figure alone, in strokes that
// still read at 16 px, for no caption, symbol or sign would (an amount keeps its letter).
int trayShrunkPictureSize();
// The published pictures: one at each of trayPictureSizes() and then the shrunk one, drawn at
// the screen's device pixel ratio (a picture of 22 px is 44 device pixels at a ratio of 2).
QList<QImage> trayPictures(const QString& valueText, const QString& caption, ColorScheme desktopScheme,
                           const TrayFaceStyle& style, qreal devicePixelRatio = 1);

// What the picture shows for a sample: the value and label of the first listed metric that has a
// reading, so a metric the machine cannot read (no sensor, no battery) gives way to the next one;
// the first metric's when none has. Empty texts for an empty list. The value is written for the
// picture: an amount's unit in the Latin letters every language keeps for it, with the language's
// digits and every digit it has, for the picture to round once; a percentage without the marks of
// its format; either led by a right-to-left mark where the language's size text sets its unit, or
// its percent format its sign, left of the figure.
struct TrayReading {
    QString value;
    QString caption;
};
TrayReading trayReading(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

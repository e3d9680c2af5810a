#pragma once

#include "ui/ThemeColor.h"

#include <QString>
#include <Qt>

class FitLabel;
class IconTile;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class Spinner;
class ThemedLabel;

// What the storage and developer cards have in common: a column holding a header (icon tile, a
// title that wraps once, a one-line subtitle) and a size row (a spinner and "Scanning…" while a
// scan runs, the size figure after). Each card adds its own widgets to the rows and below them.
struct CategoryCardFrame {
    QVBoxLayout* column = nullptr;
    QHBoxLayout* header = nullptr;
    QHBoxLayout* sizeRow = nullptr;
    IconTile* tile = nullptr;
    FitLabel* title = nullptr;
    FitLabel* subtitle = nullptr;
    Spinner* spinner = nullptr;
    ThemedLabel* scanning = nullptr;
    FitLabel* size = nullptr;

    static CategoryCardFrame build(QWidget* card, const QString& icon, const ThemeColor& tint,
                                   Qt::Alignment sizeAlignment = {});

    void setScanning(bool isScanning) const;
};

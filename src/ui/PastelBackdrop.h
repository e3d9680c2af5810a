#pragma once

#include "ui/ColorScheme.h"

#include <QImage>
#include <QWidget>

// The decorative layer behind a screen: the background colour with three soft glows
// (lavender at the upper trailing side, pink at the lower leading corner, blue at the lower
// trailing corner). The glows are shaped like blurred circles, worked out once per size and
// scheme in floating point and dithered down to 8 bits a channel, so their slow ramps show no
// bands; nothing is blurred while painting. Takes no pointer events.
class PastelBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PastelBackdrop(QWidget* parent = nullptr);

    // The backdrop as an image, for painting it behind other content directly.
    static QImage render(QSize size, ColorScheme scheme, Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_cache;
    QSize m_cacheSize;
    ColorScheme m_cacheScheme = ColorScheme::light;
    Qt::LayoutDirection m_cacheDirection = Qt::LeftToRight;
};

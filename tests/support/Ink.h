#pragma once

#include <QImage>
#include <QWidget>

namespace support {

// How many pixels of a widget's picture differ from its top-left corner: the ink it drew there.
inline int inkPixels(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    if (image.isNull())
        return 0;
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

} // namespace support

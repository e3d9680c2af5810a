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

// How wide the ink in `area` of `image` is: from the first to the last column holding a pixel
// unlike `background`; 0 without ink.
inline int inkWidth(const QImage& image, const QRect& area, QRgb background)
{
    const QRect within = area & image.rect();
    int first = -1;
    int last = -1;
    for (int x = within.left(); x <= within.right(); ++x)
        for (int y = within.top(); y <= within.bottom(); ++y)
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The same over a widget's whole picture, against its top-left corner.
inline int inkWidth(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.isNull() ? 0 : inkWidth(image, image.rect(), image.pixel(0, 0));
}

} // namespace support

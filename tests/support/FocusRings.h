#pragma once

// Whether each stop of a window shows that the keyboard is on it, told from the pixels: the
// window drawn with the focus on the stop must differ, around the stop, from the window drawn
// with no focus at all.

#include "ui/ReadingOrder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QWidget>

#include <string>
#include <vector>

namespace support {

inline std::string stopName(const QWidget& stop)
{
    return (stop.metaObject()->className() + (" " + stop.accessibleName())).toStdString();
}

// The window as drawn around `stop`, with a few pixels beyond its edges, where a ring may lie.
inline QImage drawnAround(QWidget& window, const QWidget& stop)
{
    const QRect box(stop.mapTo(&window, QPoint()), stop.size());
    return window.grab(box.adjusted(-3, -3, 3, 3) & window.rect()).toImage();
}

// The names of the `stops` of the active `window` that look the same with the focus as without.
// Each is focused as Tab focuses it, the page scrolled to it, and drawn at once, so no sample or
// animation comes between the two pictures. A sample that came before may have resized a card
// whose section a busy machine has not laid out again yet: the layouts settle first, else the
// stop may lie outside its section's clip and both pictures show what is around it.
inline std::vector<std::string> stopsShowingNoFocus(QWidget& window, const QList<QWidget*>& stops)
{
    std::vector<std::string> unseen;
    for (QWidget* stop : stops) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ReadingOrder::focus(stop, true);
        if (window.focusWidget() != stop) {
            unseen.push_back(stopName(*stop) + " (refuses the focus)");
            continue;
        }
        const QImage focused = drawnAround(window, *stop);
        stop->clearFocus();
        if (focused == drawnAround(window, *stop))
            unseen.push_back(stopName(*stop));
    }
    return unseen;
}

inline std::vector<std::string> stopsShowingNoFocus(QWidget& window)
{
    return stopsShowingNoFocus(window, ReadingOrder::stops(&window));
}

} // namespace support

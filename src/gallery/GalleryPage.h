#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

// One picture of the gallery: a component in one state. `build` makes it fresh for every
// scheme and language, after both are set; the gallery frames it on the screen background.
// `width` fixes the frame's inner width for components that take what they are offered
// (0: the widget's own size hint); `height` likewise. Pages show fixed sample data: they never
// read or write the user's settings or files, since the gallery also runs as a test.
struct GalleryPage {
    QString name;   // file name stem: lower case words joined by '-', e.g. "card-elevated"
    std::function<QWidget*()> build;
    int width = 0;
    int height = 0;
    // The object name of the one control shown with the keyboard's focus ring, as Tab leaves
    // it; empty: the page shows everything at rest.
    QString focus = {};
};

// Adds pages to the gallery. Each page file registers its pages from a static initialiser:
//     namespace { const bool registered = registerGalleryPages({{"card", [] { … }, 360}}); }
bool registerGalleryPages(std::initializer_list<GalleryPage> pages);

// Every registered page, sorted by name.
std::vector<GalleryPage> galleryPages();

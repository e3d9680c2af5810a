/*
 * Collects the registered pages in one list and hands out sorted copies of it.
 */
#include "gallery/GalleryPage.h"

#include <algorithm>

namespace {

std::vector<GalleryPage>& registry()
{
    // Created on first use, so static initialisers in other files may register in any order.
    static std::vector<GalleryPage> pages;
    return pages;
}

} // namespace

bool registerGalleryPages(std::initializer_list<GalleryPage> pages)
{
    registry().insert(registry().end(), pages.begin(), pages.end());
    return true;
}

std::vector<GalleryPage> galleryPages()
{
    std::vector<GalleryPage> pages = registry();
    // Pages with equal names keep their registration order.
    std::stable_sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.name < b.name; });
    return pages;
}

// The screen header and the section title.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "ui/ScreenHeader.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"

#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace headerpages {
namespace {

QWidget* sectionTitles()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SectionTitle(localized(QStringLiteral("stor.categories")),
                                       new SoftCapsuleButton(localized(QStringLiteral("common.refresh")), u"arrow.clockwise"_sym)));
    column->addWidget(new SectionTitle(localized(QStringLiteral("dev.tools"))));
    return box;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("screen-header"), [] { return new ScreenHeader(NavItem::spaceMap); }, 760},
    {QStringLiteral("screen-header-narrow"), [] { return new ScreenHeader(NavItem::applications); }, 360},
    {QStringLiteral("section-title"), sectionTitles, 560},
});

} // namespace
} // namespace headerpages

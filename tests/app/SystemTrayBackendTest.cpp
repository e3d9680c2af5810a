#include "app/SystemTrayBackend.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace systemtraybackendtest {
namespace {

bool hasInk(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(SystemTrayBackend, TextWidensTheIconOnlyWhereWideIconsAreTaken)
{
    const QString title = QStringLiteral(" CPU 24%  RAM 58%");
    const QPixmap wide = SystemTrayBackend::renderIcon(title, 12, true, true, Qt::white, 22, 1);
    const QPixmap narrow = SystemTrayBackend::renderIcon(title, 12, true, false, Qt::white, 22, 1);
    const QPixmap textOnly = SystemTrayBackend::renderIcon(title, 12, false, true, Qt::white, 22, 1);
    EXPECT_GT(wide.width(), 4 * wide.height());
    EXPECT_EQ(narrow.size(), QSize(22, 22));
    EXPECT_LT(textOnly.width(), wide.width());   // no symbol in front
    // Nothing to show would leave nothing to click: the symbol stays.
    const QPixmap empty = SystemTrayBackend::renderIcon(QString(), 12, false, true, Qt::white, 22, 1);
    EXPECT_EQ(empty.size(), QSize(22, 22));
    EXPECT_TRUE(hasInk(empty));
}

} // namespace
} // namespace systemtraybackendtest

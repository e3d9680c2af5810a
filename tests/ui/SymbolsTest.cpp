#include "models/CleanCategory.h"
#include "models/NavItem.h"
#include "ui/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace symbolstest {
namespace {

QString sourceDir()
{
    const QByteArray dir = qgetenv("FERNSBY_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(FERNSBY_SOURCE_DIR_FALLBACK) : QString::fromLocal8Bit(dir);
}

// Every symbol name the program can ask for: the _sym literals of the sources and the names
// the records carry.
QStringList namesInUse()
{
    QStringList names;
    static const QRegularExpression literal(QStringLiteral(R"re(u?"([^"\\]+)"_sym)re"));
    // Names handed straight to the drawing calls without the suffix count too.
    static const QRegularExpression drawn(QStringLiteral(R"re(Symbols::(?:draw|pixmap|icon)\([^;]*?u?"([a-z0-9.]+)")re"));
    QDirIterator it(sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression* pattern : {&literal, &drawn})
            for (auto match = pattern->globalMatch(text); match.hasNext();)
                names << match.next().captured(1);
    }
    for (NavItem item : allNavItems())
        names << icon(item);
    for (const CleanCategory& category : CleanCategory::catalogue())
        names << category.systemImage;
    names << CleanCategory::lookup(CleanCategoryID::updateLeftovers).systemImage;
    return names;
}

TEST(Symbols, EveryNameInUseIsInTheTable)
{
    const QStringList names = namesInUse();
    EXPECT_GT(names.size(), 20);
    for (const QString& name : names)
        EXPECT_TRUE(Symbols::codepoint(name).has_value()) << name.toStdString();
}

TEST(Symbols, EveryGlyphExistsInTheBundledFont)
{
    const QRawFont raw = QRawFont::fromFont(Symbols::font(24));
    ASSERT_TRUE(raw.isValid());
    ASSERT_EQ(raw.familyName(), Symbols::familyName());
    for (const Symbols::Entry& entry : Symbols::table())
        EXPECT_TRUE(raw.supportsCharacter(uint(entry.codepoint))) << QString::fromUtf16(entry.name).toStdString();
    EXPECT_TRUE(raw.supportsCharacter(uint(Symbols::fallbackGlyph())));
}

TEST(Symbols, UnknownNameFallsBackToTheNeutralGlyph)
{
    EXPECT_EQ(Symbols::codepoint(u"no.such.symbol"), std::nullopt);
    EXPECT_EQ(Symbols::glyph(u"no.such.symbol"), Symbols::fallbackGlyph());
    EXPECT_NE(Symbols::glyph(u"trash.fill"_sym), Symbols::fallbackGlyph());
}

int inkColumnsLeftOfCentre(const QImage& image)
{
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                (x < image.width() / 2 ? left : right) += 1;
    return left - right;
}

TEST(Symbols, DrawsTintedAndMirrorsArrowsInRightToLeft)
{
    const QImage ltr = Symbols::pixmap(u"chevron.right"_sym, Qt::red, 48).toImage();
    const QImage rtl = Symbols::pixmap(u"chevron.right"_sym, Qt::red, 48, 1.0, Qt::RightToLeft).toImage();
    // A chevron pointing right has its ink on the left of the point, and the mirror is opposite.
    EXPECT_NE(inkColumnsLeftOfCentre(ltr) > 0, inkColumnsLeftOfCentre(rtl) > 0);
    bool tinted = false;
    for (int y = 0; y < ltr.height(); ++y)
        for (int x = 0; x < ltr.width(); ++x)
            tinted |= qAlpha(ltr.pixel(x, y)) == 255 && QColor(ltr.pixel(x, y)) == QColor(Qt::red);
    EXPECT_TRUE(tinted);
    // A symbol that has no direction is drawn the same both ways.
    EXPECT_EQ(Symbols::pixmap(u"trash.fill"_sym, Qt::red, 48).toImage(),
              Symbols::pixmap(u"trash.fill"_sym, Qt::red, 48, 1.0, Qt::RightToLeft).toImage());
}

} // namespace
} // namespace symbolstest

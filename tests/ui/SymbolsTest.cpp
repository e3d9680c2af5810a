#include "models/CleanCategory.h"
#include "models/NavItem.h"
#include "ui/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

// The resource is registered by name, outside any namespace.
static QByteArray bundledSymbolFontData()
{
    Q_INIT_RESOURCE(fonts);
    QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace symbolstest {

// Every font match the toolkit asks fontconfig for: it asks one for each face it sets up.
std::atomic<int> fontconfigMatches = 0;

} // namespace symbolstest

// Stands in for fontconfig's own, which it calls, to count the toolkit's requests.
extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    ++symbolstest::fontconfigMatches;
    using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
    static const auto next = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return next(config, pattern, result);
}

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
    const QRawFont raw(bundledSymbolFontData(), 24);
    ASSERT_TRUE(raw.isValid());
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

// The bundled font with an em twice as large: the same family and glyphs, each drawn half as
// large.
QByteArray withDoubleEm(QByteArray font)
{
    const auto* bytes = reinterpret_cast<const uchar*>(font.constData());
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables; ++i) {
        const uchar* record = bytes + 12 + 16 * i;
        if (QByteArrayView(record, 4) != "head")
            continue;
        uchar* unitsPerEm = reinterpret_cast<uchar*>(font.data()) + qFromBigEndian<quint32>(record + 8) + 18;
        qToBigEndian<quint16>(quint16(2 * qFromBigEndian<quint16>(unitsPerEm)), unitsPerEm);
    }
    return font;
}

// The smallest rectangle holding every pixel with any ink.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Another font of the family, known to the toolkit as it would be when installed on the system,
// does not change the symbols: they come from the file the table was made for.
TEST(Symbols, AreDrawnFromTheBundledFileWhenAnotherFontHasItsFamily)
{
    constexpr int kSide = 48;
    const QByteArray bundled = bundledSymbolFontData();
    const QRawFont reference(bundled, kSide, QFont::PreferNoHinting);
    ASSERT_TRUE(reference.isValid());
    const QList<quint32> trash = reference.glyphIndexesForString(QString(QChar(char16_t(Symbols::glyph(u"trash.fill"_sym)))));
    // The glyph box centred in the square, its baseline at the font's ascent.
    const QPointF baseline((kSide - reference.advancesForGlyphIndexes(trash).value(0).x()) / 2,
                           (kSide - reference.ascent() - reference.descent()) / 2 + reference.ascent());
    const QRectF expected = reference.pathForGlyph(trash.value(0)).boundingRect().translated(baseline);

    Symbols::pixmap(u"trash.fill"_sym, Qt::black, kSide);   // as in a running program: set up already
    const int impostor = QFontDatabase::addApplicationFontFromData(withDoubleEm(bundled));
    ASSERT_NE(impostor, -1);
    const QRect drawn = inkBox(Symbols::pixmap(u"trash.fill"_sym, Qt::black, kSide).toImage());
    QFontDatabase::removeApplicationFont(impostor);

    EXPECT_NEAR(drawn.left(), std::floor(expected.left()), 1);
    EXPECT_NEAR(drawn.top(), std::floor(expected.top()), 1);
    EXPECT_NEAR(drawn.right() + 1, std::ceil(expected.right()), 1);
    EXPECT_NEAR(drawn.bottom() + 1, std::ceil(expected.bottom()), 1);
}

// Draws symbols at several new sizes, both ways and at two pixel ratios, and ends this process:
// status 0 when no font joined the font database and no face was set up for a new size.
[[noreturn]] void drawAtNewSizesAndExit()
{
    int databaseChanges = 0;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [&databaseChanges] { ++databaseChanges; });
    // The toolkit's own requests reach the count: a text face at a size nothing else uses.
    const int beforeText = fontconfigMatches;
    QFont text;
    text.setPixelSize(77);
    (void)QFontMetricsF(text).height();
    const bool counting = fontconfigMatches > beforeText;

    Symbols::pixmap(u"trash.fill"_sym, Qt::black, 24);
    const int afterFirst = fontconfigMatches;
    for (int size : {11, 13, 14, 16, 18, 21})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
            for (qreal ratio : {1.0, 2.0})
                Symbols::pixmap(u"chevron.right"_sym, Qt::black, size, ratio, direction);
    const int newSizeMatches = fontconfigMatches - afterFirst;
    std::fprintf(stderr, "counting %d, font database changes %d, matches for new sizes %d\n", int(counting),
                 databaseChanges, newSizeMatches);
    std::_Exit(counting && databaseChanges == 0 && newSizeMatches == 0 ? 0 : 1);
}

// Each symbol size used to be a face of its own, looked up and set up at its first use, and the
// bundled font joined the font database, which empties the toolkit's cache of faces. Run in a
// fresh copy of this program, where no earlier test has drawn a symbol yet.
TEST(Symbols, DrawingAtNewSizesAddsNoFontAndSetsUpNoFace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawAtNewSizesAndExit(), ::testing::ExitedWithCode(0), "");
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

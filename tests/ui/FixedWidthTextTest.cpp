#include "ui/FixedWidthText.h"
#include "ui/KitStyle.h"
#include "ui/LanguageFonts.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace fixedwidthtexttest {
namespace {

// Figures as the interface writes them: Arabic unit words and Arabic-Indic digits beside Western
// digits, Latin units and signs, and a Han word where the Chinese interface has one.
const QString kSample = QStringLiteral("CPU ٢٤٪ ↓ ١٢٫٥ غ.ب 12 KB ٠ بايت/ث 3%");
const QString kHanSample = QStringLiteral("12 MB 已用 ٣ ميغابايت");

bool isArabicLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Arabic;
}

// The family of the face each character of `text` is drawn from, laid out as the views lay it out.
QStringList facesOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    FixedWidthText::layOut(layout, Qt::RightToLeft);
    QStringList faces;
    for (int i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        faces << (runs.isEmpty() ? QString() : runs.first().rawFont().familyName());
    }
    return faces;
}

class FixedWidthFaces : public ::testing::TestWithParam<Lang> {
protected:
    void SetUp() override
    {
        LanguageFonts::apply(GetParam());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        LanguageFonts::apply(Lang::en);
        QCoreApplication::processEvents();
    }
};

// Arabic letters come from a face that joins them; digits of both kinds, Latin letters and signs
// stay in the fixed-width face, and no language's own face (Arabic or CJK) takes them over.
TEST_P(FixedWidthFaces, ArabicLettersJoinWhileFiguresStayFixedWidth)
{
    const QFont font = Theme::monospaceFont(12, QFont::Medium);
    const QString fixed = Theme::monospaceFamily();
    for (const QString& text : {kSample, kHanSample}) {
        const QStringList faces = facesOf(text, font);
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isSpace())
                continue;
            const std::string what = QString(c).toStdString() + " in " + text.toStdString();
            if (isArabicLetter(c))
                EXPECT_EQ(faces[i], QStringLiteral("Noto Sans Arabic")) << what;
            else if (c.script() == QChar::Script_Han)   // the language's CJK face, or the desktop's fixed-width one
                EXPECT_TRUE(faces[i].startsWith(QStringLiteral("Noto Sans CJK")) || faces[i].startsWith(QStringLiteral("Noto Sans Mono CJK")))
                    << what << ": " << faces[i].toStdString();
            else
                EXPECT_EQ(faces[i], fixed) << what;
        }
    }
}

// Digits keep one width in mixed text, so a changing figure does not shift its unit.
TEST_P(FixedWidthFaces, DigitsStayTabularBesideArabicWords)
{
    const QFont font = Theme::monospaceFont(12);
    EXPECT_DOUBLE_EQ(FixedWidthText::advance(font, QStringLiteral("١١١ غ.ب")),
                     FixedWidthText::advance(font, QStringLiteral("٨٨٨ غ.ب")));
    EXPECT_DOUBLE_EQ(FixedWidthText::advance(font, QStringLiteral("111 بايت/ث")),
                     FixedWidthText::advance(font, QStringLiteral("888 بايت/ث")));
}

INSTANTIATE_TEST_SUITE_P(Languages, FixedWidthFaces, ::testing::Values(Lang::ar, Lang::zhHans, Lang::en),
                         [](const auto& info) {
                             return rawValue(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

// A label in the fixed-width face asks for the room its joined words take, not their loose width
// (the label's own padding aside, within two pixels of rounding).
TEST(FixedWidthText, LabelAsksForTheJoinedWidth)
{
    const QFont font = Theme::monospaceFont(12);
    const QFontMetricsF metrics(font);
    ThemedLabel plain(QStringLiteral("3 kB"), font, Theme::textPrimary());
    const qreal padding = plain.sizeHint().width() - metrics.horizontalAdvance(plain.text());
    for (const QString& text : {QStringLiteral("٣ ك.ب"), QStringLiteral("٣ ميغابايت")}) {
        ThemedLabel label(text, font, Theme::textPrimary());
        const qreal joined = FixedWidthText::advance(font, text);
        ASSERT_GT(std::abs(joined - metrics.horizontalAdvance(text)), 4) << "the sample must tell the widths apart";
        EXPECT_NEAR(label.sizeHint().width(), joined + padding, 2) << text.toStdString();
    }
}

// The style draws a label's Arabic words joined: the inked width is the joined one, well short
// of the loose letters' width.
TEST(FixedWidthText, LabelsDrawTheirWordsJoined)
{
    KitStyle style;
    const QFont font = Theme::monospaceFont(12);
    const QString text = QStringLiteral("٣ ميغابايت");
    ThemedLabel label(text, font, Theme::textPrimary());
    label.setStyle(&style);
    label.resize(label.sizeHint() + QSize(40, 0));
    QImage drawn(label.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    label.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    int left = drawn.width(), right = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "nothing drawn";
    const qreal joined = FixedWidthText::advance(font, text);
    ASSERT_GT(QFontMetricsF(font).horizontalAdvance(text) - joined, 8) << "the sample must tell the widths apart";
    EXPECT_NEAR(right - left + 1, joined, 3);
}

} // namespace
} // namespace fixedwidthtexttest

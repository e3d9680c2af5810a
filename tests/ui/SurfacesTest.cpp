#include "common/Localized.h"
#include "platform/ResourcesFolder.h"
#include "support/TempDir.h"
#include "ui/Appearance.h"
#include "ui/Card.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/PastelBackdrop.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ScreenHeader.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace surfacestest {
namespace {

QImage renderOf(QWidget& widget)
{
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class ReducedMotion : public ::testing::Test {
protected:
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override { Appearance::setReduceMotion(false); }
};

// The page scrolls over the window's backdrop: neither its body nor the viewport paints a box of
// the palette's colour over the glows (the scroll area turns its widget's fill on).
TEST(Surfaces, AScreenPageLetsTheBackdropShowThrough)
{
    QWidget screen;
    screenPage(&screen);
    auto* area = screen.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->widget()->autoFillBackground());
    EXPECT_FALSE(area->viewport()->autoFillBackground());
}

TEST(Surfaces, CardShadowBySchemeAndElevation)
{
    const ShadowSpec dark = Card::shadowSpec(ColorScheme::dark, true);
    EXPECT_EQ(dark.color.alpha(), 0);
    const ShadowSpec plain = Card::shadowSpec(ColorScheme::light, false);
    const ShadowSpec elevated = Card::shadowSpec(ColorScheme::light, true);
    EXPECT_NEAR(plain.color.alphaF(), 0.05, 0.005);
    EXPECT_NEAR(elevated.color.alphaF(), 0.1, 0.005);
    EXPECT_EQ(plain.offset, QPointF(0, 6));
    EXPECT_EQ(elevated.offset, QPointF(0, 10));
    EXPECT_EQ(plain.blurRadius, 14);
    EXPECT_EQ(elevated.blurRadius, 22);
}

TEST(Surfaces, ShadowMaskIsCachedAndSoft)
{
    const QImage mask = blurredShadowMask(QSize(100, 60), 18, 14, 1.0);
    EXPECT_EQ(mask.size(), QSize(128, 88));
    // Solid in the middle, fading towards the padding, nothing at the far corner.
    EXPECT_GT(qAlpha(mask.pixel(64, 44)), 250);
    const int edge = qAlpha(mask.pixel(14, 44));
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    EXPECT_EQ(blurredShadowMask(QSize(100, 60), 18, 14, 1.0).constBits(), mask.constBits());
}

TEST(Surfaces, SlicedShadowMatchesTheWholeBlur)
{
    const ShadowSpec spec{QColor(0, 0, 0, 255), 22, QPointF(0, 10), 18};
    const QRectF shape(30, 30, 300, 160);
    QImage sliced(360, 240, QImage::Format_ARGB32_Premultiplied);
    sliced.fill(Qt::transparent);
    {
        QPainter p(&sliced);
        paintSoftShadow(p, shape, spec, 1.0);
    }
    QImage whole(sliced.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        p.drawImage(shape.topLeft() + spec.offset - QPointF(22, 22), blurredShadowMask(QSize(300, 160), 18, 22, 1.0));
    }
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            worst = std::max(worst, std::abs(qAlpha(whole.pixel(x, y)) - qAlpha(sliced.pixel(x, y))));
    EXPECT_LE(worst, 2);
}

TEST_F(ReducedMotion, HoverLiftShowsTheOutlineAtOnce)
{
    Card card;
    card.setHoverLift(true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    EXPECT_DOUBLE_EQ(card.hoverOutlineOpacity(), 0.4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_DOUBLE_EQ(card.hoverOutlineOpacity(), 0.0);
}

TEST(Surfaces, HoverLiftFadesWhenMotionIsAllowed)
{
    Card card;
    card.setHoverLift(true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    EXPECT_LT(card.hoverOutlineOpacity(), 0.4);
    // Without the lift, hovering changes nothing.
    Card still;
    QCoreApplication::sendEvent(&still, &enter);
    EXPECT_DOUBLE_EQ(still.hoverOutlineOpacity(), 0.0);
}

// A point inside the capsule's leading end, left of the label.
int capsuleAlpha(const QImage& image)
{
    return qAlpha(image.pixel(5, image.height() / 2));
}

TEST_F(ReducedMotion, PrimaryButtonDimsWhenDisabledAndPressed)
{
    PrimaryGradientButton button(QStringLiteral("Clean"));
    EXPECT_EQ(capsuleAlpha(renderOf(button)), 255);
    button.setEnabled(false);
    EXPECT_NEAR(capsuleAlpha(renderOf(button)), 0.45 * 255, 2);
    button.setEnabled(true);
    button.resize(button.sizeHint());
    QTest::mousePress(&button, Qt::LeftButton);
    const QImage pressed = renderOf(button);
    EXPECT_NEAR(capsuleAlpha(pressed), 0.88 * 255, 2);
    // No shrinking under reduced motion: the capsule still reaches the edge.
    EXPECT_GT(qAlpha(pressed.pixel(pressed.width() / 2, 1)), 100);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(capsuleAlpha(renderOf(button)), 255);
}

TEST(Surfaces, PrimaryButtonShrinksWhilePressed)
{
    PrimaryGradientButton button(QStringLiteral("Clean"));
    const int resting = qAlpha(renderOf(button).pixel(button.width() / 2, 0));
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.pressProgress() == 1.0; }, 5000));
    const QImage pressed = renderOf(button);
    // 97 % about the centre: the top row is left partly uncovered.
    EXPECT_LT(qAlpha(pressed.pixel(pressed.width() / 2, 0)), resting - 60);
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST(Surfaces, SoftButtonDimsWhenDisabled)
{
    SoftCapsuleButton button(QStringLiteral("Refresh"), {}, true);
    const int enabled = capsuleAlpha(renderOf(button));
    button.setEnabled(false);
    EXPECT_NEAR(capsuleAlpha(renderOf(button)), 0.45 * enabled, 3);
}

TEST(Surfaces, IconTileWithColoursIgnoresTheTint)
{
    IconTile red(u"trash.fill"_sym, QColor(Qt::red), 40, Theme::gradientBlue());
    IconTile green(u"trash.fill"_sym, QColor(Qt::green), 40, Theme::gradientBlue());
    EXPECT_EQ(renderOf(red), renderOf(green));
    // Without colours the fill is the tint at 12 %.
    IconTile tinted(u"trash.fill"_sym, QColor(Qt::red), 40);
    const QImage image = renderOf(tinted);
    EXPECT_NEAR(qAlpha(image.pixel(4, 20)), 0.12 * 255, 2);
}

// The glows ramp over hundreds of pixels through a few 8-bit steps: rounded plainly they would
// show as bands of flat colour, so they are dithered: where the glow changes, a flat block of
// 8 × 8 pixels is then rare.
TEST(Surfaces, BackdropGlowsAreDitheredNotBanded)
{
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const QImage image = PastelBackdrop::render(QSize(480, 320), scheme, Qt::LeftToRight);
        ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        int blocks = 0, mixed = 0;
        // The band under the lavender glow at the upper trailing side.
        for (int by = 0; by + 8 <= 160; by += 8)
            for (int bx = 240; bx + 8 <= 480; bx += 8) {
                ++blocks;
                const QRgb first = image.pixel(bx, by);
                bool differs = false;
                for (int y = by; y < by + 8 && !differs; ++y)
                    for (int x = bx; x < bx + 8 && !differs; ++x)
                        differs = image.pixel(x, y) != first;
                mixed += differs;
            }
        EXPECT_GT(mixed * 2, blocks) << (scheme == ColorScheme::dark ? "dark" : "light");
    }
}

TEST(Surfaces, EyebrowShowsUpperCase)
{
    StatusEyebrow eyebrow(QStringLiteral("all clear"), Theme::danger());
    EXPECT_EQ(eyebrow.shownText(), QStringLiteral("ALL CLEAR"));
}

TEST(Surfaces, HeaderNamesTheDestination)
{
    ScreenHeader header(NavItem::spaceMap);
    EXPECT_EQ(header.title(), localized(QStringLiteral("nav.spaceMap")));
    EXPECT_EQ(header.subtitle(), localized(QStringLiteral("ui.subtitle")));
    EXPECT_EQ(header.badgeText(), localized(QStringLiteral("sidebar.localMode")));
    header.setItem(NavItem::cpu);
    EXPECT_EQ(header.title(), localized(QStringLiteral("nav.cpu")));
    EXPECT_EQ(header.subtitle(), localized(QStringLiteral("ui.subtitle")));
}

// The drawn title is the whole title: a word too wide for the room shrinks it (one word here,
// "Applications"), a longer title wraps, and neither is cut; the badge keeps its distance.
struct HeaderCase {
    const char* name;
    NavItem item;
    int width;
    bool shrinks;
    int lines;
};

class HeaderTitleFits : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTitleFits, DrawsTheWholeTitleAndKeepsTheBadgeApart)
{
    const HeaderCase& c = GetParam();
    ScreenHeader header(c.item);
    header.resize(c.width, header.heightForWidth(c.width) > 0 ? header.heightForWidth(c.width) : 120);
    header.show();
    QWidget* title = nullptr;
    QWidget* badge = nullptr;
    for (QWidget* child : header.findChildren<QWidget*>()) {
        if (child->metaObject()->className() == QByteArray("CapsuleBadge"))
            badge = child;
        if (child->metaObject()->className() == QByteArray("FitLabel"))
            title = child;
    }
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_GE(badge->geometry().left() - title->geometry().right(), 12);

    const FitLabel::Lines shown = header.shownTitle();
    EXPECT_EQ(shown.lines.join(QLatin1Char(' ')), header.title()) << "cut or elided";
    EXPECT_EQ(shown.pixelSize < 24, c.shrinks) << shown.pixelSize << " in " << title->width();
    EXPECT_EQ(shown.lines.size(), c.lines) << title->width();
    QFont font = Theme::font(shown.pixelSize, QFont::ExtraBold);
    for (const QString& line : shown.lines)
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), title->width()) << line.toStdString();
    // Every line has room in height too.
    EXPECT_GE(title->height(), int(QFontMetricsF(font).lineSpacing() * shown.lines.size()));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, HeaderTitleFits, ::testing::Values(
    HeaderCase{"Roomy", NavItem::applications, 760, false, 1},
    HeaderCase{"OneLongWord", NavItem::applications, 350, true, 1},
    HeaderCase{"WordsWrap", NavItem::largeFiles, 330, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A title of many words takes as many lines as it needs, never cut or elided after a few, and
// the header grows with it: in the detail column it is always as tall as its lines.
TEST(Surfaces, ALongTitleTakesEveryLineItNeedsAndTheHeaderGrows)
{
    TempDir dir;
    const QString title = QStringLiteral("Files of every kind that are larger than most others in the home folder");
    dir.writeText("res/en.lproj/Localizable.strings",
                  "\"nav.largeFiles\" = \"" + title.toStdString() + "\";\n"
                  "\"ui.subtitle\" = \"Local\";\n\"sidebar.localMode\" = \"Local mode\";\n");
    platform::setResourcesFolderOverride(dir / "res");
    rebuildLocalizationTables();
    const auto restore = qScopeGuard([] {
        platform::setResourcesFolderOverride(std::nullopt);
        rebuildLocalizationTables();
    });

    // The detail column: the header over a screen that takes the rest.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ScreenHeader(NavItem::largeFiles);
    layout->addWidget(header);
    layout->addWidget(new QWidget, 1);
    column.show();
    ASSERT_EQ(header->title(), title);

    qsizetype previousLines = 0;
    int previousHeight = 0;
    for (int width : {1000, 700, 520, 440, 400}) {
        column.resize(width, 800);
        QCoreApplication::processEvents();
        const FitLabel::Lines shown = header->shownTitle();
        EXPECT_EQ(shown.lines.join(QLatin1Char(' ')).toStdString(), title.toStdString()) << width;
        EXPECT_GE(shown.lines.size(), previousLines) << width;
        QFont font = Theme::font(shown.pixelSize, QFont::ExtraBold);
        const int titleHeight = int(QFontMetricsF(font).lineSpacing() * qreal(shown.lines.size()));
        // The margins above and below and the subtitle line come on top of the title's lines.
        EXPECT_GE(header->height(), 18 + titleHeight + 3 + QFontMetrics(Theme::fontCallout()).height() + 12) << width;
        EXPECT_GE(header->height(), previousHeight) << width;
        previousLines = shown.lines.size();
        previousHeight = header->height();
    }
    EXPECT_GT(previousLines, 3);
}

TEST(Surfaces, SectionTitleKeepsTheTitleAtTheLeadingEdge)
{
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SectionTitle title(QStringLiteral("Categories"));
        title.setLayoutDirection(direction);
        title.resize(400, 40);
        title.show();
        QWidget* label = title.findChild<QWidget*>();
        ASSERT_NE(label, nullptr);
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(label->geometry().left(), 0);
        else
            EXPECT_EQ(label->geometry().right(), 399);
    }
}

// In a column with room to spare, the heading keeps its own height, with or without a trailing
// widget, and leaves the rest to what it heads.
TEST(Surfaces, SectionTitleTakesOnlyItsOwnHeight)
{
    for (const bool withTrailing : {false, true}) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* title = new SectionTitle(QStringLiteral("Related files"),
                                       withTrailing ? new ThemedLabel(QStringLiteral("12 items"), Theme::fontCaption(),
                                                                      Theme::textSecondary())
                                                    : nullptr);
        auto* rows = new QLabel(QStringLiteral("rows"));
        column->addWidget(title);
        column->addWidget(rows);
        page.resize(400, 300);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(title->height(), title->sizeHint().height()) << withTrailing;
        EXPECT_EQ(rows->geometry().top(), title->geometry().bottom() + 1 + column->spacing()) << withTrailing;
    }
}

// The lowest row of `image` inside `area` with ink on it.
int lowestInk(const QImage& image, const QRect& area)
{
    for (int y = std::min(area.bottom(), image.height() - 1); y >= std::max(0, area.top()); --y)
        for (int x = std::max(0, area.left()); x <= std::min(area.right(), image.width() - 1); ++x)
            if (qAlpha(image.pixel(x, y)) > 96)
                return y;
    return -1;
}

// The title and a trailing text of a smaller face stand on one baseline: letters without
// descenders end on the same row, in each direction.
TEST(Surfaces, SectionTitleStandsItsTitleAndTrailingOnOneBaseline)
{
    for (const QFont& small : {Theme::fontCallout(), Theme::fontCaption(), Theme::fontBody()})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            auto* trailing = new ThemedLabel(QStringLiteral("Clear all"), small, Theme::textSecondary());
            SectionTitle title(QStringLiteral("Results"), trailing);
            title.setLayoutDirection(direction);
            title.resize(400, title.sizeHint().height());
            title.show();
            QApplication::processEvents();
            QImage ink(title.size(), QImage::Format_ARGB32_Premultiplied);
            ink.fill(Qt::transparent);
            title.render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
            const QWidget* label = title.findChild<QWidget*>();
            const int titleLine = lowestInk(ink, label->geometry());
            const int trailingLine = lowestInk(ink, trailing->geometry());
            ASSERT_GE(titleLine, 0);
            ASSERT_GE(trailingLine, 0);
            EXPECT_LE(std::abs(titleLine - trailingLine), 1) << small.pixelSize() << " " << int(direction);
        }
}

} // namespace
} // namespace surfacestest

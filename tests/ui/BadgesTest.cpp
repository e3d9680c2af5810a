/*
 * Checks the small capsule badges for trend, risk and safety through what they expose: style,
 * text, symbol, tooltip and size. Expected colours and wording come from Theme and the SafetyLevel
 * functions, so the tests hold the badges to those sources rather than to copies. The last test
 * compares pixels, holding the safety badge's static paint() to what the widget draws.
 */
#include "ui/RiskBadge.h"
#include "ui/SafetyBadge.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/TrendChip.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace badgestest {
namespace {

struct TrendCase {
    bool up;
    bool positiveWhenDown;
    const char16_t* arrow;
    const ThemeColor* color;
};

// The arrow follows `up` alone, while the colour is success only when `up` and `positiveWhenDown`
// differ. A fall with positiveWhenDown set is good news and gets success; a rise with it set gets
// the secondary text colour.
TEST(Badges, TrendChipTruthTable)
{
    const TrendCase cases[] = {
        {true, false, u"arrow.up.right", &Theme::success()},
        {false, false, u"arrow.down.right", &Theme::textSecondary()},
        {true, true, u"arrow.up.right", &Theme::textSecondary()},
        {false, true, u"arrow.down.right", &Theme::success()},
    };
    for (const TrendCase& c : cases) {
        TrendChip chip(c.up, QStringLiteral("+3%"), c.positiveWhenDown);
        EXPECT_EQ(chip.symbol(), QString::fromUtf16(c.arrow));
        EXPECT_EQ(chip.style().foreground, *c.color) << c.up << c.positiveWhenDown;
        EXPECT_EQ(chip.text(), QStringLiteral("+3%"));
    }
    // An empty text leaves the arrow alone in the capsule.
    TrendChip bare(true, QString(), false);
    // Only the glyph and 12 px around it remain, with no room kept for text. The sum is rounded up
    // because a size hint holds whole pixels.
    EXPECT_EQ(bare.sizeHint().width(), qCeil(Symbols::glyphSizeForText(11) + 12));
}

TEST(Badges, RiskBadgeTakesTheLevelColourAndExplains)
{
    RiskBadge badge(SafetyLevel::risky);
    EXPECT_EQ(badge.style().foreground, Theme::danger());
    EXPECT_DOUBLE_EQ(badge.style().fillOpacity, 0.14);
    EXPECT_EQ(badge.text(), title(SafetyLevel::risky));
    EXPECT_EQ(badge.toolTip(), explanation(SafetyLevel::risky));
}

TEST(Badges, SafetyBadgeCompactShowsOnlyTheSymbol)
{
    for (SafetyLevel level : allSafetyLevels()) {
        SafetyBadge regular(level, false);
        SafetyBadge compact(level, true);
        EXPECT_TRUE(compact.text().isEmpty());
        EXPECT_EQ(regular.text(), title(level));
        EXPECT_EQ(compact.toolTip(), regular.toolTip());
        EXPECT_EQ(compact.style().fill, regular.style().fill);
        EXPECT_EQ(compact.style().horizontalPadding, 5);
        EXPECT_EQ(regular.style().horizontalPadding, 8);
        EXPECT_DOUBLE_EQ(compact.style().fillOpacity, 0.15);
        const qreal glyph = Symbols::glyphSizeForText(11);
        // The compact padding of 5 on both sides gives the 10 added to the glyph.
        EXPECT_DOUBLE_EQ(SafetyBadge::sizeFor(level, true).width(), glyph + 10);
        // Holds only if the widget's hint is at least the rounded static size in both directions.
        // With a static size of 70x18, a hint of 72x18 passes, while 68x18 is expanded to 70x18
        // and no longer equals itself.
        EXPECT_EQ(regular.sizeHint(), SafetyBadge::sizeFor(level, false).toSize().expandedTo(regular.sizeHint()));
    }
    EXPECT_EQ(SafetyBadge(SafetyLevel::caution, true).style().foreground, Theme::warning());
    EXPECT_EQ(SafetyBadge::symbolFor(SafetyLevel::safe), QStringLiteral("checkmark.shield.fill"));
}

TEST(Badges, StaticPaintMatchesTheWidget)
{
    SafetyBadge badge(SafetyLevel::caution, false);
    badge.resize(badge.sizeHint());
    QImage fromWidget(badge.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so both images are cleared before drawing. Rendering
    // with DrawChildren alone leaves out the window background, which the static paint would not
    // have.
    fromWidget.fill(Qt::transparent);
    badge.render(&fromWidget, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage painted(badge.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is compared.
        QPainter p(&painted);
        const QSizeF size = SafetyBadge::sizeFor(SafetyLevel::caution, false);
        // The hint is in whole pixels and may exceed the fractional static size, so the capsule is
        // centred: a width of 70.4 in 71 px starts at 0.3. The scheme comes from the badge itself,
        // so both drawings use the same colours.
        SafetyBadge::paint(p, QRectF(QPointF((badge.width() - size.width()) / 2, (badge.height() - size.height()) / 2), size),
                           SafetyLevel::caution, false, schemeOf(badge), Qt::LeftToRight);
    }
    EXPECT_EQ(fromWidget, painted);
}

} // namespace
} // namespace badgestest

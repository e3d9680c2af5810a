/*
 * Tests the card widgets and the label that fits text into them. Tables of cases drive the static
 * functions that choose a footnote or a graph, and the widget tests fill a Fields struct, hand it
 * to a card, change it and pass it again through setFields(). What matters after such an update is
 * often which child widgets survived, so QPointer guards are combined with a flush of the deferred
 * deletions. Where looks count, a widget is rendered into a transparent image and its pixels are
 * examined. The cards are mostly never shown, so those tests ask isHidden() or the card's own
 * accessors instead of isVisible().
 */
#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/DeveloperToolCard.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/GlanceTile.h"
#include "ui/MetricCard.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Sparkline.h"
#include "ui/StatCard.h"
#include "ui/StorageCategoryCard.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cardstest {
namespace {

TEST(FitLabel, ShrinksToSixtyPercentThenElides)
{
    const QFont font = Theme::font(40, QFont::Black);
    const QString text = QStringLiteral("1234.5 GB");
    // The widths below are fractions of this measured one, so the test holds whatever font the
    // machine provides.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);

    const FitLabel::Fit roomy = FitLabel::fit(text, font, natural + 5, 0.6);
    EXPECT_EQ(roomy.pixelSize, 40);
    EXPECT_EQ(roomy.text, text);

    // Three quarters of the width calls for about 30 pixels, which lies above the floor of 40 *
    // 0.6 = 24: the text shrinks and stays whole.
    const FitLabel::Fit tight = FitLabel::fit(text, font, natural * 0.75, 0.6);
    EXPECT_LT(tight.pixelSize, 40);
    EXPECT_GE(tight.pixelSize, 24);
    EXPECT_EQ(tight.text, text);

    // This width would call for about 12 pixels. The size stops at the floor of 24 and the text is
    // cut instead, ending in the ellipsis character U+2026.
    const FitLabel::Fit cramped = FitLabel::fit(text, font, natural * 0.3, 0.6);
    EXPECT_EQ(cramped.pixelSize, 24);
    EXPECT_TRUE(cramped.text.endsWith(QChar(0x2026)));

    // A minimum scale of 1 forbids shrinking, so the same width that was met by a smaller font
    // above now costs letters.
    const FitLabel::Fit fixed = FitLabel::fit(text, font, natural * 0.75, 1.0);
    EXPECT_EQ(fixed.pixelSize, 40);
    EXPECT_NE(fixed.text, text);

    // Eight words need more than two lines at a width of 60, so the result shows the line limit at
    // work.
    EXPECT_EQ(FitLabel::wrap(QStringLiteral("one two three four five six seven eight"), Theme::font(12), 60, 2).size(), 2);
}

// The flag and the level go in, the symbol and the localization key are expected out. The name
// becomes part of the test's name, where GoogleTest does not accept spaces or punctuation.
struct FootnoteCase {
    const char* name;
    bool displayOnly;
    SafetyLevel level;
    const char* symbol;
    const char* key;
};

class DeveloperFootnote : public ::testing::TestWithParam<FootnoteCase> {};

// The display-only flag is looked at before the safety level: a risky tool that is only displayed
// gets the eye, not the warning triangle.
TEST_P(DeveloperFootnote, FirstMatchWins)
{
    const FootnoteCase& c = GetParam();
    const auto note = DeveloperToolCard::footnote(c.displayOnly, c.level);
    EXPECT_EQ(note.symbol, QString::fromUtf8(c.symbol));
    EXPECT_EQ(note.key, QString::fromUtf8(c.key));
}

INSTANTIATE_TEST_SUITE_P(Cards, DeveloperFootnote, ::testing::Values(
    FootnoteCase{"DisplayOnlySafe",  true,  SafetyLevel::safe,    "eye", "comp.devCard.displayOnly"},
    FootnoteCase{"DisplayOnlyRisky", true,  SafetyLevel::risky,   "eye", "comp.devCard.displayOnly"},
    FootnoteCase{"Caution",          false, SafetyLevel::caution, "exclamationmark.triangle.fill", "comp.devCard.needsReview"},
    FootnoteCase{"Risky",            false, SafetyLevel::risky,   "exclamationmark.triangle.fill", "comp.devCard.needsReview"},
    FootnoteCase{"Safe",             false, SafetyLevel::safe,    "checkmark.shield.fill", "comp.devCard.safeToClean"}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags of the first line and the size are input; shown, enabled and note are expected. Where
// shown is false, enabled is not looked at.
struct ReviewCase {
    const char* name;
    bool displayOnly, hasAction, scanning;
    qint64 size;
    bool shown, enabled, note;
};

class DeveloperReview : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(DeveloperReview, ButtonAndNoteFollowTheFields)
{
    const ReviewCase& c = GetParam();
    int reviewed = 0;
    DeveloperToolCard::Fields fields;
    fields.icon = QStringLiteral("hammer.fill");
    fields.title = QStringLiteral("Gradle");
    fields.sizeBytes = c.size;
    fields.isScanning = c.scanning;
    fields.displayOnly = c.displayOnly;
    // Left unset otherwise, which is how a card learns that there is nothing to review.
    if (c.hasAction)
        fields.onReview = [&] { ++reviewed; };
    DeveloperToolCard card(fields);
    // isHidden() tells whether the button itself was hidden. isVisible() would be false in every
    // case, as the card is never shown.
    EXPECT_EQ(!card.reviewButton()->isHidden(), c.shown);
    EXPECT_EQ(card.showsNote(), c.note);
    EXPECT_EQ(card.showsSpinner(), c.scanning);
    if (c.shown) {
        EXPECT_EQ(card.reviewButton()->isEnabled(), c.enabled);
        // click() does nothing on a disabled button, so the counter also proves that a disabled
        // review cannot be started.
        card.reviewButton()->click();
        EXPECT_EQ(reviewed, c.enabled ? 1 : 0);
    }
}

// The button appears when there is an action and the card is not display-only. To be enabled it
// also needs a finished scan and a size above zero: 5000 bytes still being scanned leave it
// disabled, and so do 0 and -1. The note goes by the display-only flag alone, with or without an
// action.
INSTANTIATE_TEST_SUITE_P(Cards, DeveloperReview, ::testing::Values(
    ReviewCase{"Ready",             false, true,  false, 5000, true,  true,  false},
    ReviewCase{"Scanning",          false, true,  true,  5000, true,  false, false},
    ReviewCase{"Empty",             false, true,  false, 0,    true,  false, false},
    ReviewCase{"Negative",          false, true,  false, -1,   true,  false, false},
    ReviewCase{"NoAction",          false, false, false, 5000, false, false, false},
    ReviewCase{"DisplayOnly",       true,  true,  false, 5000, false, false, true},
    ReviewCase{"DisplayOnlyNoAct",  true,  false, false, 5000, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cards, DeveloperDateOnlyWhenGiven)
{
    // Fields as they come carry no date, and the card then shows an empty text rather than a
    // made-up one.
    DeveloperToolCard::Fields fields;
    DeveloperToolCard card(fields);
    EXPECT_TRUE(card.dateText().isEmpty());
    fields.lastModified = QDateTime::currentDateTime().addDays(-3);
    card.setFields(fields);
    EXPECT_EQ(card.dateText(), formatRelativeDate(fields.lastModified, QDateTime::currentDateTime()));
}

TEST(Cards, StorageCardCountsAndReview)
{
    int reviewed = 0;
    StorageCategoryCard::Fields fields;
    fields.icon = QStringLiteral("externaldrive.fill");
    fields.tint = Theme::accent();
    fields.sizeBytes = 2'000'000;
    // No items means no count text, yet the button stays enabled: it goes by the size, not by the
    // count.
    fields.itemCount = 0;
    fields.onReview = [&] { ++reviewed; };
    StorageCategoryCard card(fields);
    EXPECT_TRUE(card.itemCountText().isEmpty());
    EXPECT_TRUE(card.reviewButton()->isEnabled());
    card.reviewButton()->click();
    EXPECT_EQ(reviewed, 1);

    fields.itemCount = 1;
    card.setFields(fields);
    EXPECT_EQ(card.itemCountText(), localizedFormat(QStringLiteral("comp.storCard.itemCount"), {1}));

    // The count is still 1 in the fields, but a running scan hides it, shows the spinner and
    // disables the button.
    fields.isScanning = true;
    card.setFields(fields);
    EXPECT_TRUE(card.itemCountText().isEmpty());
    EXPECT_TRUE(card.showsSpinner());
    EXPECT_FALSE(card.reviewButton()->isEnabled());

    fields.isScanning = false;
    // A negative size is displayed as zero bytes and leaves nothing to review.
    fields.sizeBytes = -10;
    card.setFields(fields);
    EXPECT_EQ(card.sizeText(), formatBytes(0));
    EXPECT_FALSE(card.reviewButton()->isEnabled());
}

// Both inputs are optional because a missing value differs from an empty or zero one; graph is the
// expected choice.
struct GraphCase {
    const char* name;
    std::optional<std::vector<double>> samples;
    std::optional<double> progress;
    MetricCard::Graph graph;
};

class MetricGraph : public ::testing::TestWithParam<GraphCase> {};

TEST_P(MetricGraph, SparklineForSeveralSamplesElseBarForAProgress)
{
    const GraphCase& c = GetParam();
    EXPECT_EQ(MetricCard::graphFor(c.samples, c.progress), c.graph);
}

// A line needs two samples at least. A single one is passed over, so with a progress of 0.4 beside
// it the bar is chosen, and without one there is no graph. From two samples on the sparkline wins
// over the bar.
INSTANTIATE_TEST_SUITE_P(Cards, MetricGraph, ::testing::Values(
    GraphCase{"Nothing",          std::nullopt,                 std::nullopt, MetricCard::Graph::none},
    GraphCase{"OneSample",        std::vector<double>{1},       std::nullopt, MetricCard::Graph::none},
    GraphCase{"OneSampleAndBar",  std::vector<double>{1},       0.4,          MetricCard::Graph::usageBar},
    GraphCase{"TwoSamples",       std::vector<double>{1, 2},    std::nullopt, MetricCard::Graph::sparkline},
    GraphCase{"SamplesWinOverBar", std::vector<double>{1, 2, 3}, 0.4,         MetricCard::Graph::sparkline},
    GraphCase{"BarOnly",          std::nullopt,                 0.95,         MetricCard::Graph::usageBar}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cards, MetricBarTakesTheStatusColourElseTheTintAndTheStatusHidesTheCaption)
{
    MetricCard::Fields fields;
    fields.tint = Theme::info();
    fields.progress = 0.95;
    MetricCard plain(fields);
    // The cast gives null for any other kind of graph, which the next line catches before the bar
    // is used.
    auto* bar = qobject_cast<UsageBar*>(plain.graph());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->resolvedTint(), Theme::info());   // not the danger colour of a high fraction
    EXPECT_FALSE(plain.showsActionHint());

    // With a status colour set, the bar takes it in place of the card's tint, and the status text
    // pushes the caption out of the foot.
    fields.statusColor = Theme::danger();
    fields.statusText = QStringLiteral("Busy");
    fields.caption = QStringLiteral("ignored");
    EXPECT_EQ(MetricCard::barTint(fields), Theme::danger());
    EXPECT_EQ(MetricCard::footFor(fields), MetricCard::Foot::status);
    // The colour is still set here, so it is the text that decides between the status and the
    // caption.
    fields.statusText.reset();
    EXPECT_EQ(MetricCard::footFor(fields), MetricCard::Foot::caption);

    int pressed = 0;
    fields.action = [&] { ++pressed; };
    MetricCard pressable(fields);
    EXPECT_TRUE(pressable.showsActionHint());
    // The hint is drawn quieter than the secondary text: at most 0.7 of its ink.
    QWidget* hint = pressable.actionHint();
    // Starting from transparent pixels and drawing without the window background leaves the hint's
    // own ink as the sole source of alpha.
    QImage ink(hint->sizeHint(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    hint->resize(hint->sizeHint());
    hint->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    // Edges of letters are blended and therefore fainter, so the strongest alpha found stands for
    // the colour the text was drawn with.
    int densest = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            densest = std::max(densest, qAlpha(ink.pixel(x, y)));
    // The secondary colour may carry an alpha of its own in this colour scheme, so the limits are
    // set relative to it and not to 255.
    const int full = Theme::textSecondary().resolve(schemeOf(*hint)).alpha();
    // Also fails when nothing was drawn at all, which the upper limit alone would let pass.
    EXPECT_GT(densest, full / 2);
    // The 2 allows for rounding: a full alpha of 255 gives a limit of 178 + 2 = 180.
    EXPECT_LE(densest, int(full * 0.7) + 2);
    // Gives the card a known size, so that the point clicked is its middle, away from any
    // button-like spot at the edge.
    pressable.resize(300, 200);
    QTest::mouseClick(&pressable, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(pressed, 1);
}

TEST(Cards, MetricCardUpdatesItsFigureAndGraphInPlace)
{
    MetricCard::Fields fields;
    fields.tint = Theme::accent();
    fields.value = QStringLiteral("10");
    fields.progress = 0.2;
    MetricCard card(fields);
    // Kept to compare addresses after the update; the bar must be reused, since a new one could
    // not ease on from the old fraction.
    QWidget* bar = card.graph();
    fields.value = QStringLiteral("20");
    fields.progress = 0.4;
    card.setFields(fields);
    EXPECT_EQ(card.graph(), bar);   // the same bar, eased to the new fraction
    // The new fraction can be read straight after setFields(), without waiting for the easing to
    // finish.
    EXPECT_DOUBLE_EQ(qobject_cast<UsageBar*>(card.graph())->fraction(), 0.4);
    // The progress is still set, so this turns the bar into a sparkline by the same precedence as
    // in the table above.
    fields.samples = std::vector<double>{1, 2, 3};
    card.setFields(fields);
    EXPECT_NE(qobject_cast<Sparkline*>(card.graph()), nullptr);
    // With both inputs gone graph() returns null, so callers must not keep the earlier pointer.
    fields.samples.reset();
    fields.progress.reset();
    card.setFields(fields);
    EXPECT_EQ(card.graph(), nullptr);
}

// A screen reader hears the card as its title and figure with the unit, and hears the new figure
// once a sample brings one.
TEST(Cards, MetricCardIsNamedByItsTitleAndCurrentFigure)
{
    MetricCard::Fields fields;
    fields.tint = Theme::accent();
    fields.title = QStringLiteral("Memory");
    fields.value = QStringLiteral("6.2");
    fields.unit = QStringLiteral("GB");
    // An action that does nothing is enough here: having one is what makes the card a button to a
    // screen reader.
    fields.action = [] {};
    MetricCard card(fields);
    // Asks for the interface anew at each call, so the name heard is the one valid after the
    // latest setFields().
    const auto heard = [&card] { return QAccessible::queryAccessibleInterface(&card)->text(QAccessible::Name); };
    EXPECT_EQ(heard(), QStringLiteral("Memory 6.2 GB"));
    // Pressed, it opens its details: it is heard as a button; without an action it is not one.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&card)->role(), QAccessible::Button);
    fields.value = QStringLiteral("7.9");
    card.setFields(fields);
    EXPECT_EQ(heard(), QStringLiteral("Memory 7.9 GB"));
    // Taking the action away from an existing card has to change its role too, not just its look.
    fields.action = {};
    card.setFields(fields);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&card)->role(), QAccessible::Button);
}

// A monitor sets new fields every sample: a new figure leaves the header and the foot as they
// are (no widgets built again, nothing laid out again); a new title rebuilds the header.
TEST(Cards, MetricCardKeepsItsHeaderAndFootWhileOnlyTheFigureChanges)
{
    MetricCard::Fields fields;
    fields.tint = Theme::accent();
    fields.title = QStringLiteral("Processor");
    fields.icon = QStringLiteral("cpu");
    fields.value = QStringLiteral("10");
    fields.caption = QStringLiteral("8 cores");
    MetricCard card(fields);
    // Looks the caption up by its ending, so the same search finds "8 cores" before the change and
    // "4 cores" after it. Null when no label matches.
    const auto captionLabel = [&card] {
        for (FitLabel* label : card.findChildren<FitLabel*>())
            if (label->text().endsWith(QLatin1String("cores")))
                return label;
        return static_cast<FitLabel*>(nullptr);
    };
    // Guarded: a widget deleted and built again could reuse the old one's address.
    const QPointer<IconTile> icon = card.findChild<IconTile*>();
    const QPointer<FitLabel> caption = captionLabel();
    ASSERT_FALSE(icon.isNull());
    ASSERT_FALSE(caption.isNull());

    // The title, icon and caption are the same as before, so the header and the foot must both
    // outlive this call.
    fields.value = QStringLiteral("20");
    card.setFields(fields);
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(caption.isNull());

    fields.title = QStringLiteral("CPU");
    fields.caption = QStringLiteral("4 cores");
    card.setFields(fields);
    // Widgets handed to deleteLater() go when this event is delivered, and no event loop runs here
    // to do it. Until then findChildren() would go on listing them beside their successors.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(captionLabel(), nullptr);
    EXPECT_EQ(captionLabel()->text(), QStringLiteral("4 cores"));
    // One tile, not two: the old header must be gone once the new one is built.
    EXPECT_EQ(card.findChildren<IconTile*>().size(), 1);
}

// The processor's status line changes with nearly every sample: the foot takes the new words
// and colour on the widgets it has; only another kind of foot is built anew.
TEST(Cards, MetricCardTakesANewStatusInPlace)
{
    MetricCard::Fields fields;
    fields.tint = Theme::accent();
    fields.value = QStringLiteral("10");
    fields.statusText = QStringLiteral("8 cores, 3 % user");
    fields.statusColor = Theme::success();
    MetricCard card(fields);
    // Finds a foot label by the last word of its text, which stays the same while the figures
    // before it change.
    const auto labelEndingWith = [&card](const char* end) {
        for (FitLabel* label : card.findChildren<FitLabel*>())
            if (label->text().endsWith(QLatin1String(end)))
                return label;
        return static_cast<FitLabel*>(nullptr);
    };
    const QPointer<FitLabel> status = labelEndingWith("user");
    ASSERT_FALSE(status.isNull());

    fields.statusText = QStringLiteral("8 cores, 97 % user");
    fields.statusColor = Theme::danger();
    card.setFields(fields);
    // Flushed before the check, so that a label replaced by a new one would be gone by now and the
    // guard would show it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(status.isNull());
    EXPECT_EQ(status->text(), QStringLiteral("8 cores, 97 % user"));
    // The label found by its text is the guarded one, so the new words were set on the old widget.
    EXPECT_EQ(labelEndingWith("user"), status.data());

    // From a status to a caption is a change of the kind of foot, and here the old label has to be
    // destroyed.
    fields.statusText.reset();
    fields.caption = QStringLiteral("on mains");
    card.setFields(fields);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(status.isNull());
    EXPECT_EQ(labelEndingWith("user"), nullptr);
    EXPECT_NE(labelEndingWith("mains"), nullptr);
}

TEST(Cards, GlanceTileGradientShadowAndHeight)
{
    const QColor a(Qt::red), b(Qt::blue);
    const QRectF rect(0, 0, 200, 100);
    // The gradient runs from the top corner where reading starts to the one diagonally opposite,
    // so the right-to-left case below starts at the top right.
    const QLinearGradient ltr = GlanceTile::background({a, b}, rect, Qt::LeftToRight);
    EXPECT_EQ(ltr.start(), rect.topLeft());
    EXPECT_EQ(ltr.finalStop(), rect.bottomRight());
    EXPECT_EQ(ltr.stops().front().second, a);
    EXPECT_EQ(ltr.stops().back().second, b);
    EXPECT_EQ(GlanceTile::background({a, b}, rect, Qt::RightToLeft).start(), rect.topRight());

    // The shadow takes the last colour of the gradient. rgb() leaves the alpha out, so the opacity
    // of 0.25 needs a check of its own.
    EXPECT_EQ(GlanceTile::shadowSpec({a, b}).color.rgb(), b.rgb());
    EXPECT_NEAR(GlanceTile::shadowSpec({a, b}).color.alphaF(), 0.25, 0.01);
    // Without colours the shadow falls back to black instead of reading the end of an empty list.
    EXPECT_EQ(GlanceTile::shadowSpec({}).color.rgb(), QColor(Qt::black).rgb());

    int performed = 0;
    GlanceTile tile(QStringLiteral("Clean"), QStringLiteral("sparkles"), {a, b}, QStringLiteral("1.2"), QStringLiteral("GB"),
                    QString(QStringLiteral("a caption that runs on ")).repeated(20), QStringLiteral("Go"), [&] { ++performed; });
    // The caption has 460 characters, far more than two lines hold at this width, so the two-line
    // limit is really reached.
    tile.resize(280, tile.sizeHint().height());
    tile.show();
    // The layout is settled by the time the window is exposed; the caption's width and height are
    // read after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    EXPECT_GE(tile.height(), GlanceTile::kMinimumHeight);
    EXPECT_EQ(FitLabel::wrap(tile.captionLabel()->text(), tile.captionLabel()->font(), tile.captionLabel()->width(), 2).size(), 2);
    // Two line heights plus a pixel for rounding: the label must not keep room for the lines that
    // were cut.
    EXPECT_LE(tile.captionLabel()->height(), 2 * QFontMetrics(tile.captionLabel()->font()).lineSpacing() + 1);
    tile.actionButton()->click();
    EXPECT_EQ(performed, 1);
}

TEST(Cards, StatCardPartsAreOptional)
{
    // The symbol and the subtitle default to nothing, and the card then reports neither of them.
    StatCard bare(QStringLiteral("Total"), QStringLiteral("42 %"));
    EXPECT_FALSE(bare.hasSymbol());
    EXPECT_FALSE(bare.hasSubtitle());
    StatCard full(QStringLiteral("Total"), QStringLiteral("42 %"), QStringLiteral("of 8 cores"), QStringLiteral("cpu.fill"),
                  Theme::accent());
    EXPECT_TRUE(full.hasSymbol());
    EXPECT_TRUE(full.hasSubtitle());
}

// The unit drawn beside a figure reads in the layout's direction: "/ 100" beside "75" in a
// right-to-left tile has its slash next to the score, as the same text laid out right to left
// does; left to right nothing changes.
struct UnitCase {
    // Becomes the suffix of the test's name, so letters and digits are all it may hold.
    const char* name;
    bool tile;   // the dashboard's glance tile, else a metric card
    Qt::LayoutDirection direction;
    const char* value;
    const char* unit;
};

class UnitDirection : public ::testing::TestWithParam<UnitCase> {};

// The letters alone, without the background behind them.
QImage inkOf(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty flags replace the default ones, which would paint the window background and the
    // children as well.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST_P(UnitDirection, UnitReadsInTheLayoutsDirection)
{
    const UnitCase& c = GetParam();
    const QString value = QString::fromUtf8(c.value);
    const QString unit = QString::fromUtf8(c.unit);
    QWidget window;
    // Set on the window before the card is added: child widgets inherit the direction unless they
    // set their own.
    window.setLayoutDirection(c.direction);
    auto* layout = new QVBoxLayout(&window);
    if (c.tile) {
        layout->addWidget(new GlanceTile(QStringLiteral("Protection"), QStringLiteral("checkmark.shield.fill"),
                                         {Qt::blue, Qt::darkBlue}, value, unit, QStringLiteral("Score"),
                                         QStringLiteral("Go"), {}));
    } else {
        MetricCard::Fields fields;
        fields.title = QStringLiteral("Battery");
        fields.tint = Theme::accent();
        fields.value = value;
        fields.unit = unit;
        layout->addWidget(new MetricCard(fields));
    }
    window.resize(320, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The widgets offer no accessor for the unit here, so its label is found by the text, which
    // must differ from the other texts in the window.
    FitLabel* shown = nullptr;
    for (FitLabel* label : window.findChildren<FitLabel*>())
        if (label->text() == unit)
            shown = label;
    ASSERT_NE(shown, nullptr);

    // Draws the unit on a separate label with the font, colour, size and layout direction of the
    // real one. The direction of the text is the one thing that varies, so a difference in the
    // images can come from nothing else.
    const auto laidOut = [&](Qt::LayoutDirection reading) {
        FitLabel reference(unit, shown->font(), Theme::textPrimary());
        // The unit's own colour: the tile's is white, a little faded.
        if (c.tile)
            reference.setColor(ThemeColor(QColor(Qt::white)), 0.85);
        else
            reference.setColor(Theme::textSecondary());
        // No shrinking in the reference, so its letters have the full size of the font taken from
        // the real label.
        reference.setMinimumScale(1);
        reference.setAlignment(Qt::AlignLeading | Qt::AlignTop);
        reference.setLayoutDirection(c.direction);
        reference.setTextDirection(reading);
        reference.resize(shown->size());
        return inkOf(reference);
    };
    const QImage drawn = inkOf(*shown);
    // The images are compared pixel for pixel, which works because both labels are drawn by the
    // same code at the same size.
    EXPECT_EQ(drawn, laidOut(c.direction));
    // Proves that the comparison can fail at all: "/ 100" has its slash on the left in one
    // direction and on the right in the other. A unit of right-to-left letters looks alike in both
    // and is left out. Arabic digits are not such letters, so the sample with a slash before them
    // is still checked.
    if (c.direction == Qt::RightToLeft && !unit.isRightToLeft()) {
        EXPECT_NE(drawn, laidOut(Qt::LeftToRight)) << "the sample must tell the directions apart";
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, UnitDirection, ::testing::Values(
    UnitCase{"TileRightToLeft",     true,  Qt::RightToLeft, "75", "/ 100"},
    UnitCase{"TileLeftToRight",     true,  Qt::LeftToRight, "75", "/ 100"},
    UnitCase{"CardRightToLeft",     false, Qt::RightToLeft, "٧٥", "/ ١٠٠"},
    UnitCase{"CardArabicWord",      false, Qt::RightToLeft, "١٤٣", "غ.ب"},
    UnitCase{"CardLeftToRight",     false, Qt::LeftToRight, "143", "GB"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cardstest

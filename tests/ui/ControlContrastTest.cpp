// Every stock control the screens use, drawn by the application's style and palette in both
// schemes: the step from the ground around it to its edge must be at least 3:1, so a person can
// tell where a box to tick, a field or a button is (non-text contrast, WCAG 2.1).
#include "ui/Appearance.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace controlcontrasttest {
namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a test draws: the picture, the ground it was drawn on, and where to cross its edge.
struct Drawn {
    QImage image;
    QColor ground;
    QPoint from;   // on the ground, just outside the edge
    QPoint to;     // inside the control
};

constexpr int kMargin = 6;

// `widget` drawn by itself (no window background) on `ground`, `kMargin` pixels from each side.
QImage drawOn(QWidget& widget, const QColor& ground)
{
    widget.ensurePolished();
    QImage image(widget.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32);
    image.fill(ground);
    widget.render(&image, QPoint(kMargin, kMargin), QRegion(), QWidget::DrawChildren);
    return image;
}

// Across the leading edge of `widget`, through its vertical middle.
Drawn acrossLeadingEdge(QWidget& widget, const QColor& ground, QSize size)
{
    widget.resize(size);
    const int y = kMargin + size.height() / 2;
    return {drawOn(widget, ground), ground, QPoint(kMargin - 3, y), QPoint(kMargin + 4, y)};
}

// The strongest contrast against the ground met on the way from outside the edge inwards: the
// outline, or the fill where the fill is what marks the control out.
double edgeContrast(const Drawn& drawn)
{
    double strongest = 1;
    const QPoint step((drawn.to.x() > drawn.from.x()) - (drawn.to.x() < drawn.from.x()),
                      (drawn.to.y() > drawn.from.y()) - (drawn.to.y() < drawn.from.y()));
    for (QPoint at = drawn.from;; at += step) {
        strongest = std::max(strongest, contrast(drawn.image.pixelColor(at), drawn.ground));
        if (at == drawn.to)
            break;
    }
    return strongest;
}

QColor surface(ColorScheme scheme) { return Theme::surface().resolve(scheme); }
QColor background(ColorScheme scheme) { return Theme::background().resolve(scheme); }

Drawn checkBox(ColorScheme scheme, bool checked)
{
    QCheckBox box(QStringLiteral("Scan at launch"));
    box.setChecked(checked);
    box.resize(box.sizeHint());
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const int y = kMargin + indicator.center().y();
    return {drawOn(box, surface(scheme)), surface(scheme), QPoint(kMargin + indicator.left() - 3, y),
            QPoint(kMargin + indicator.center().x(), y)};
}

Drawn radioButton(ColorScheme scheme)
{
    QRadioButton radio(QStringLiteral("Trash"));
    radio.resize(radio.sizeHint());
    QStyleOptionButton option;
    option.initFrom(&radio);
    const QRect indicator = radio.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &radio);
    const int y = kMargin + indicator.center().y();
    return {drawOn(radio, surface(scheme)), surface(scheme), QPoint(kMargin + indicator.left() - 3, y),
            QPoint(kMargin + indicator.center().x(), y)};
}

Drawn pushButton(ColorScheme scheme)
{
    QPushButton button(QStringLiteral("Review"));
    return acrossLeadingEdge(button, surface(scheme), button.sizeHint());
}

Drawn lineEdit(ColorScheme scheme)
{
    QLineEdit field(QStringLiteral("~/Downloads"));
    return acrossLeadingEdge(field, surface(scheme), QSize(200, field.sizeHint().height()));
}

Drawn spinBox(ColorScheme scheme)
{
    QSpinBox spin;
    spin.setRange(10, 5000);
    spin.setValue(500);
    return acrossLeadingEdge(spin, surface(scheme), QSize(120, spin.sizeHint().height()));
}

Drawn comboBox(ColorScheme scheme)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Light"), QStringLiteral("Dark")});
    return acrossLeadingEdge(combo, surface(scheme), QSize(160, combo.sizeHint().height()));
}

Drawn scrollBar(ColorScheme scheme)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 400);
    bar.setPageStep(100);
    bar.setValue(0);
    bar.resize(bar.sizeHint().width(), 200);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = bar.value();
    option.sliderValue = bar.value();
    const QRect handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    // From the empty track below the handle up into it.
    const int x = kMargin + bar.width() / 2;
    return {drawOn(bar, surface(scheme)), surface(scheme), QPoint(x, kMargin + handle.bottom() + 10),
            QPoint(x, kMargin + handle.center().y())};
}

Drawn menu(ColorScheme scheme)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    menu.addAction(QStringLiteral("Quit"));
    // A menu opens over the window's background.
    return acrossLeadingEdge(menu, background(scheme), menu.sizeHint());
}

Drawn toolTip(ColorScheme scheme)
{
    // The style draws the tip's panel with the tool tips' own palette.
    QImage image(160, 40, QImage::Format_ARGB32);
    image.fill(background(scheme));
    QStyleOptionFrame option;
    option.rect = QRect(kMargin, kMargin, 120, 26);
    option.palette = QToolTip::palette();
    option.state = QStyle::State_Enabled;
    QPainter painter(&image);
    QApplication::style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter);
    painter.end();
    const int y = kMargin + 13;
    return {image, background(scheme), QPoint(kMargin - 3, y), QPoint(kMargin + 4, y)};
}

struct ControlCase {
    const char* name;
    std::function<Drawn(ColorScheme)> draw;
};

class ControlContrast : public ::testing::TestWithParam<std::tuple<ControlCase, ColorScheme>> {
protected:
    void TearDown() override { Appearance::shared().setMode(AppearanceMode::light); }
};

TEST_P(ControlContrast, EdgeStandsAtLeastThreeToOneFromTheGround)
{
    const auto& [control, scheme] = GetParam();
    Appearance::shared().setMode(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
    ASSERT_EQ(schemeOf(QApplication::palette()), scheme);
    const Drawn drawn = control.draw(scheme);
    EXPECT_GE(edgeContrast(drawn), 3.0) << control.name;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlContrast,
    ::testing::Combine(::testing::Values(
                           ControlCase{"CheckBox", [](ColorScheme s) { return checkBox(s, false); }},
                           ControlCase{"TickedCheckBox", [](ColorScheme s) { return checkBox(s, true); }},
                           ControlCase{"RadioButton", radioButton},
                           ControlCase{"PushButton", pushButton},
                           ControlCase{"LineEdit", lineEdit},
                           ControlCase{"SpinBox", spinBox},
                           ControlCase{"ComboBox", comboBox},
                           ControlCase{"ScrollBar", scrollBar},
                           ControlCase{"Menu", menu},
                           ControlCase{"ToolTip", toolTip}),
                       ::testing::Values(ColorScheme::light, ColorScheme::dark)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) == ColorScheme::dark ? "Dark" : "Light");
    });

// The chosen segment's title stands 4.5:1 from the accent it sits on, in both schemes.
TEST(ControlContrast, TheChosenSegmentsTitleReadsOnItsFill)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::shared().setMode(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
        SegmentedControl control({QStringLiteral("Move to Trash"), QStringLiteral("Delete")});
        control.setCurrentIndex(0);
        control.resize(control.sizeHint());
        const QImage image = drawOn(control, surface(scheme));
        // Clear of the segment's rounded corners, where the track shows.
        const QRect chosen = control.segmentRect(0).translated(kMargin, kMargin).adjusted(6, 0, -6, 0);
        const QColor fill = image.pixelColor(chosen.left(), chosen.center().y());
        double strongest = 1;
        for (int y = chosen.top(); y <= chosen.bottom(); ++y)
            for (int x = chosen.left(); x <= chosen.right(); ++x)
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), fill));
        EXPECT_GE(strongest, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light");
    }
    Appearance::shared().setMode(AppearanceMode::light);
}

// A main button given a tone (the danger tone of a destructive action, say) keeps its white
// label 4.5:1 from its fill in both schemes, although the dark scheme's tones are pale.
TEST(ControlContrast, ATintedMainButtonsLabelReadsOnItsFill)
{
    const std::vector<std::pair<const char*, const ThemeColor*>> tones{
        {"accent", &Theme::accent()}, {"success", &Theme::success()}, {"warning", &Theme::warning()},
        {"danger", &Theme::danger()}, {"info", &Theme::info()}};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::shared().setMode(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
        for (const auto& [name, tone] : tones) {
            PrimaryGradientButton button(QStringLiteral("Delete"));
            button.setTint(*tone);
            button.resize(button.sizeHint() + QSize(40, 0));
            const QImage image = drawOn(button, surface(scheme));
            // The fill is the colour most of the button is drawn in.
            QHash<QRgb, int> seen;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QRgb rgb = image.pixel(x, y); rgb != surface(scheme).rgb())
                        ++seen[rgb];
            ASSERT_FALSE(seen.isEmpty());
            const QRgb fill = std::max_element(seen.keyValueBegin(), seen.keyValueEnd(), [](auto a, auto b) {
                                  return a.second < b.second;
                              })->first;
            const std::string where = std::string(name) + (scheme == ColorScheme::dark ? " dark" : " light");
            EXPECT_GE(contrast(Qt::white, QColor(fill)), 4.5) << where << " " << qPrintable(QColor(fill).name());
            // A tone that already carries white text is drawn as it is.
            if (contrast(Qt::white, tone->resolve(scheme)) >= 4.5) {
                EXPECT_EQ(QColor(fill), tone->resolve(scheme)) << where;
            }
        }
    }
    Appearance::shared().setMode(AppearanceMode::light);
}

// The gradient main button in a scheme and direction, drawn without a label so that every pixel
// inside its capsule is fill.
struct BrandFill {
    QImage image;
    QRectF capsule;   // in the image
    Qt::LayoutDirection direction;

    // Where a pixel's centre lies along the gradient: 0 at the top leading corner, 1 at the
    // bottom trailing one.
    double along(int x, int y) const
    {
        const double w = capsule.width(), h = capsule.height();
        double dx = x + 0.5 - capsule.left();
        if (direction == Qt::RightToLeft)
            dx = w - dx;
        return (dx * w + (y + 0.5 - capsule.top()) * h) / (w * w + h * h);
    }

    // Clear of the capsule's antialiased rim and the faint white line just inside it.
    bool isFill(int x, int y) const
    {
        const double r = capsule.height() / 2;
        const double cx = std::clamp(x + 0.5, capsule.left() + r, capsule.right() - r);
        return std::hypot(x + 0.5 - cx, y + 0.5 - capsule.center().y()) <= r - 2.5;
    }
};

BrandFill brandFill(ColorScheme scheme, Qt::LayoutDirection direction)
{
    Appearance::shared().setMode(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
    PrimaryGradientButton button{QString()};
    button.setLayoutDirection(direction);
    button.resize(160, 36);
    return {drawOn(button, surface(scheme)), QRectF(kMargin, kMargin, 160, 36), direction};
}

class BrandButtonStop : public ::testing::TestWithParam<std::tuple<int, ColorScheme>> {
protected:
    void TearDown() override { Appearance::shared().setMode(AppearanceMode::light); }
};

// Under the white label the button paints each stop of the brand gradient 4.5:1 from white (the
// theme's pink end stands only 2.6:1), still recognisably the same hue, in either direction.
TEST_P(BrandButtonStop, WhiteReadsOnTheFillAtTheStop)
{
    const auto& [index, scheme] = GetParam();
    const QGradientStop stop = Theme::brandGradient().stops.at(index);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const BrandFill fill = brandFill(scheme, direction);
        // The stops at the ends lie on the bounding box's corners, outside the rounded capsule:
        // the fill nearest the stop is the closest the button comes to painting it.
        QPoint nearest;
        double distance = 2;
        for (int y = 0; y < fill.image.height(); ++y)
            for (int x = 0; x < fill.image.width(); ++x)
                if (fill.isFill(x, y) && std::abs(fill.along(x, y) - stop.first) < distance) {
                    distance = std::abs(fill.along(x, y) - stop.first);
                    nearest = QPoint(x, y);
                }
        ASSERT_LT(distance, 0.05);
        const QColor painted = fill.image.pixelColor(nearest);
        const std::string where = (direction == Qt::RightToLeft ? "right to left, " : "left to right, ")
                                  + painted.name().toStdString();
        EXPECT_GE(contrast(Qt::white, painted), 4.5) << where;
        EXPECT_NEAR(painted.hsvHueF(), stop.second.hsvHueF(), 12.0 / 360) << where;
        EXPECT_LE(luminance(painted), luminance(stop.second) + 0.01) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, BrandButtonStop,
                         ::testing::Combine(::testing::Range(0, int(Theme::brandGradient().stops.size())),
                                            ::testing::Values(ColorScheme::light, ColorScheme::dark)),
                         [](const auto& info) {
                             return "Stop" + std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) == ColorScheme::dark ? "Dark" : "Light");
                         });

// Between the stops too: no blend of two stops that each carry white is paler than both.
TEST(ControlContrast, WhiteReadsAcrossTheWholeBrandFill)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const BrandFill fill = brandFill(scheme, direction);
            double weakest = 21;
            QColor palest;
            for (int y = 0; y < fill.image.height(); ++y)
                for (int x = 0; x < fill.image.width(); ++x)
                    if (fill.isFill(x, y) && contrast(Qt::white, fill.image.pixelColor(x, y)) < weakest) {
                        weakest = contrast(Qt::white, fill.image.pixelColor(x, y));
                        palest = fill.image.pixelColor(x, y);
                    }
            EXPECT_GE(weakest, 4.5) << qPrintable(palest.name());
        }
    Appearance::shared().setMode(AppearanceMode::light);
}

// The focus ring of a main button is seen on its own fill: along the capsule's top edge, every
// column of the focused button has a pixel that stands at least 3:1 from the same pixel drawn
// without the focus, on the brand gradient and on a tint, in both schemes.
TEST(ControlContrast, TheFocusRingOfAMainButtonStandsOutOfItsFill)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const ThemeColor* tint : {static_cast<const ThemeColor*>(nullptr), &Theme::accent(), &Theme::danger()}) {
            Appearance::shared().setMode(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
            QWidget window;
            auto* button = new PrimaryGradientButton(QStringLiteral("Clean"), QString(), &window);
            if (tint)
                button->setTint(*tint);
            button->resize(160, 36);
            window.resize(200, 60);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            button->clearFocus();   // the window's first stop takes the focus when it shows
            ASSERT_FALSE(button->hasFocus());
            const QImage plain = drawOn(*button, surface(scheme));
            button->setFocus();
            ASSERT_TRUE(button->hasFocus());
            const QImage focused = drawOn(*button, surface(scheme));
            int columns = 0, seen = 0;
            // The straight stretch of the top edge, clear of the rounded ends.
            for (int x = kMargin + 24; x < kMargin + 160 - 24; ++x, ++columns) {
                double strongest = 1;
                for (int y = kMargin; y < kMargin + 6; ++y)
                    strongest = std::max(strongest, contrast(focused.pixelColor(x, y), plain.pixelColor(x, y)));
                seen += strongest >= 3 ? 1 : 0;
            }
            EXPECT_EQ(seen, columns) << (scheme == ColorScheme::dark ? "dark " : "light ")
                                     << (tint ? qPrintable(tint->resolve(scheme).name()) : "brand");
        }
    Appearance::shared().setMode(AppearanceMode::light);
}

// A tool button that opens a menu shows its chevron beside its text, within the text's line,
// rather than small in the button's lower corner below the baseline.
TEST(ControlContrast, AMenuToolButtonsChevronSitsOnItsTextsLine)
{
    Appearance::shared().setMode(AppearanceMode::light);
    // The inked box of the button drawn alone on the ground.
    const auto inkOf = [](QToolButton& button) {
        const QColor ground = surface(ColorScheme::light);
        const QImage image = drawOn(button, ground);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (contrast(image.pixelColor(x, y), ground) > 1.6)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QToolButton plain, menuButton;
        QMenu menu;
        menu.addAction(QStringLiteral("CPU"));
        for (QToolButton* button : {&plain, &menuButton}) {
            button->setLayoutDirection(direction);
            button->setText(QStringLiteral("Add metric"));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setAutoRaise(true);
        }
        menuButton.setMenu(&menu);
        plain.resize(plain.sizeHint());
        menuButton.resize(menuButton.sizeHint());
        const QRect text = inkOf(plain), withChevron = inkOf(menuButton);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LE(withChevron.bottom() - withChevron.top(), text.bottom() - text.top())
            << "the chevron hangs below the text's line";
        EXPECT_GE(withChevron.width(), text.width() + 6) << "no chevron beside the text";
    }
}

// The outline token itself holds 3:1 against every ground a control sits on, so a control drawn
// with it anywhere in the window is found.
TEST(ControlContrast, OutlineTokenClearsEveryGround)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor outline = Theme::controlStroke().resolve(scheme);
        for (const ThemeColor* ground : {&Theme::surface(), &Theme::background(), &Theme::sidebarBackground()})
            EXPECT_GE(contrast(outline, ground->resolve(scheme)), 3.0);
    }
}

} // namespace
} // namespace controlcontrasttest

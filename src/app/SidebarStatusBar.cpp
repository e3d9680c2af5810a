/*
 * Lays out and paints a strip of equal columns from a view model that runs while the strip is
 * visible. Texts and dividers are painted here, but the two bars are child widgets, so columnBoxes
 * supplies the geometry that both paintEvent and placeBars rely on. Model signals pass each new
 * fraction to its bar at once, while the strip itself repaints only if a formatted value or its
 * tint differs. Since a moving bar also dirties the strip beneath it, paintEvent uses the dirty
 * rectangle to skip texts that need no redrawing.
 */
#include "app/SidebarStatusBar.h"

#include "app/SidebarStatusViewModel.h"
#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/FixedWidthText.h"
#include "ui/LetterSpacing.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr qreal kPadH = 8;
constexpr qreal kPadV = 4;
constexpr qreal kSpacing = 12;
constexpr qreal kDividerHeight = 22;
constexpr qreal kBarHeight = 3;
constexpr qreal kRowSpacing = 3;

QFont valueFont()
{
    return Theme::monospaceFont(11, QFont::Medium);
}

QFont labelFont(const QString& text = QString())
{
    // sizeHint passes no text, as it needs only the height of the font.
    return withLetterSpacing(Theme::fontCaptionBold(), 0.2, text);
}

struct Column {
    QString symbol;
    QString value;
    QString label;
    std::optional<double> fraction;   // none: the temperature column, neutral and without a bar
};

// The hairline before a column, in reading order.
void paintDivider(QPainter& p, const QRectF& box, bool rtl, ColorScheme scheme)
{
    // The line stands in the middle of the gap, 6 pixels off the box. In right-to-left layouts the
    // previous column lies to the right, so the gap is on that side.
    const qreal x = rtl ? box.right() + kSpacing / 2 : box.left() - kSpacing / 2;
    p.fillRect(QRectF(x - 0.25, box.center().y() - kDividerHeight / 2, 0.5, kDividerHeight),
               Theme::stroke().resolve(scheme));
}

} // namespace

SidebarStatusBar::SidebarStatusBar(SidebarStatusViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // The strip becomes the model's parent and so deletes it; a caller must not delete it
    // separately or pass null.
    m_model->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The bars' indexes match the first two column boxes, and placeBars pairs them by index, so
    // their order must stay the same as the columns' in paintEvent.
    m_bars[0] = new UsageBar(m_model->cpu(), kBarHeight, std::nullopt, this);
    m_bars[1] = new UsageBar(m_model->memFraction(), kBarHeight, std::nullopt, this);
    // Sampled every second: the strip repaints only when what it shows changes; the bars
    // repaint themselves.
    const auto shownAs = [](double fraction) { return std::make_pair(formatPercent(fraction), usageTint(fraction)); };
    // The closure itself remembers the text and tint last shown, which is why it is mutable and
    // starts from the model's current value.
    connect(m_model, &SidebarStatusViewModel::cpuChanged, this, [this, shownAs, shown = shownAs(m_model->cpu())]() mutable {
        m_bars[0]->setFraction(m_model->cpu());
        // The exchange stores the new pair and returns the old one. The right-hand side is a
        // reference read after the store, so this compares old with new.
        if (std::exchange(shown, shownAs(m_model->cpu())) != shown)
            update();
    });
    connect(m_model, &SidebarStatusViewModel::memFractionChanged, this,
            [this, shownAs, shown = shownAs(m_model->memFraction())]() mutable {
                m_bars[1]->setFraction(m_model->memFraction());
                if (std::exchange(shown, shownAs(m_model->memFraction())) != shown)
                    update();
            });
    connect(m_model, &SidebarStatusViewModel::tempTextChanged, this, [this] {
        placeBars();   // the columns narrow or widen when the temperature comes or goes
        update();
    });
}

int SidebarStatusBar::columnCount() const
{
    return m_model->tempText() ? 3 : 2;
}

QSize SidebarStatusBar::sizeHint() const
{
    // The same stack that paintEvent draws: padding, value line, gap, bar, gap, label, padding. A
    // change to one needs the same change in the other.
    const qreal height = kPadV * 2 + QFontMetricsF(valueFont()).height() + kRowSpacing + kBarHeight + kRowSpacing
        + QFontMetricsF(labelFont()).height();
    return {200, int(std::ceil(height))};
}

void SidebarStatusBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->start();
}

void SidebarStatusBar::hideEvent(QHideEvent* event)
{
    m_model->stop();
    QWidget::hideEvent(event);
}

void SidebarStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

std::vector<QRectF> SidebarStatusBar::columnBoxes() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF area = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const int count = columnCount();
    // At a strip width of 244 the area is 228, giving two columns of 108 or three of 68. The floor
    // of 0 keeps a very narrow strip from producing negative widths.
    const qreal width = std::max<qreal>(0, (area.width() - kSpacing * (count - 1)) / count);
    std::vector<QRectF> boxes;
    for (int i = 0; i < count; ++i) {
        // Reading order: from the right in right-to-left layouts.
        const int slot = rtl ? count - 1 - i : i;
        boxes.emplace_back(area.left() + slot * (width + kSpacing), area.top(), width, area.height());
    }
    return boxes;
}

void SidebarStatusBar::placeBars()
{
    // There are at least two boxes, since columnCount returns 2 or 3, so indexing them by bar
    // stays in range.
    const std::vector<QRectF> boxes = columnBoxes();
    // Must equal barsTop in paintEvent, or the bars would leave the row which that method treats
    // as theirs.
    const qreal top = kPadV + QFontMetricsF(valueFont()).height() + kRowSpacing;
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i]->setGeometry(QRectF(boxes[i].left(), top, boxes[i].width(), kBarHeight).toRect());
}

void SidebarStatusBar::paintEvent(QPaintEvent* event)
{
    // A bar's animation repaints only the row of bars: the texts above and below stay as drawn.
    const QRectF dirty = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const std::vector<QRectF> boxes = columnBoxes();
    const QFont value = valueFont();
    const QFontMetricsF valueMetrics(value);

    // A bar's frame dirties only the bars' row, which the dividers cross: those are drawn
    // again, and the texts, which take formatting and shaping, are left alone.
    const qreal barsTop = kPadV + valueMetrics.height() + kRowSpacing;
    // The top is rounded down because widget rectangles are whole pixels while font heights may
    // not be. A full repaint starts at 0, fails this test and goes on to draw everything.
    if (dirty.top() >= std::floor(barsTop) && dirty.bottom() <= barsTop + kBarHeight + kRowSpacing) {
        for (std::size_t i = 1; i < boxes.size(); ++i)
            paintDivider(p, boxes[i], rtl, scheme);
        return;
    }

    // Processor and memory come first to line up with the bars placed in boxes 0 and 1; the
    // optional temperature goes last so that it shifts neither index.
    std::vector<Column> columns = {
        {QStringLiteral("cpu"), formatPercent(m_model->cpu()), QStringLiteral("CPU"), m_model->cpu()},
        {QStringLiteral("memorychip"), formatPercent(m_model->memFraction()), QStringLiteral("RAM"),
         m_model->memFraction()},
    };
    if (const std::optional<QString> temperature = m_model->tempText())
        columns.push_back({QStringLiteral("thermometer.medium"), *temperature,
                           localized(QStringLiteral("menubar.metric.temperature")), std::nullopt});

    const qreal glyph = Symbols::glyphSizeForText(9);

    for (std::size_t i = 0; i < columns.size() && i < boxes.size(); ++i) {
        const Column& column = columns[i];
        const QRectF& box = boxes[i];
        if (i > 0)
            paintDivider(p, box, rtl, scheme);

        // Symbol and value, centred together, in the usage colour (the temperature stays neutral).
        const QColor tint = column.fraction ? usageTint(*column.fraction).resolve(scheme)
                                            : Theme::textSecondary().resolve(scheme);
        const qreal spacing = column.fraction ? 4 : 3;
        // The value gets its natural width, or what the symbol leaves of the box if that is less;
        // the drawing below then elides it.
        const qreal valueWidth =
            std::max<qreal>(0, std::min(FixedWidthText::advance(value, column.value), box.width() - glyph - spacing));
        // In a box 108 wide, a glyph of 10, a spacing of 4 and a value of 24 make a group of 38,
        // which starts 35 from the box's left edge.
        const qreal start = box.center().x() - (glyph + spacing + valueWidth) / 2;
        QRectF symbolBox(start, box.top(), glyph, valueMetrics.height());
        QRectF valueBox(start + glyph + spacing, box.top(), valueWidth, valueMetrics.height());
        if (rtl) {
            // Mirrors both parts about the box's centre. In that same box, centred on 54, a symbol
            // from 35 to 45 moves to 63 to 73.
            const qreal mid = box.center().x();
            symbolBox.moveLeft(2 * mid - symbolBox.right());
            valueBox.moveLeft(2 * mid - valueBox.right());
        }
        if (dirty.intersects(symbolBox.united(valueBox))) {
            Symbols::draw(p, symbolBox, column.symbol, tint, glyph, layoutDirection());
            p.setFont(value);
            p.setPen(tint);
            FixedWidthText::draw(p, valueBox, Qt::AlignCenter,
                                 FixedWidthText::elided(value, column.value, Qt::ElideRight, valueBox.width()));
        }

        // The label under the bar; the temperature's may shrink to 60 % to stay on one line.
        const qreal labelTop = box.top() + valueMetrics.height() + kRowSpacing + kBarHeight + kRowSpacing;
        // The tested area reaches through the bottom padding to the strip's edge, so damage there
        // redraws the label too.
        if (!dirty.intersects(QRectF(box.left(), labelTop, box.width(), box.bottom() - labelTop + kPadV)))
            continue;
        QFont fitted = labelFont(column.label);
        // Only the column without a fraction shrinks. It tries 10, 9, 8 and 7 pixels in turn and
        // stops at the first that fits; if 7 is still too wide, the text is elided below.
        for (int size = 11; !column.fraction && size > 7
             && QFontMetricsF(fitted).horizontalAdvance(column.label) > box.width(); --size)
            fitted.setPixelSize(size - 1);
        // Taken after the shrinking, so that the eliding and the line height match the final font.
        const QFontMetricsF labelMetrics(fitted);
        p.setFont(fitted);
        p.setPen(Theme::textSecondary().resolve(scheme));
        p.drawText(QRectF(box.left(), labelTop, box.width(), labelMetrics.height()), Qt::AlignCenter,
                   labelMetrics.elidedText(column.label, Qt::ElideRight, box.width()));
    }
}

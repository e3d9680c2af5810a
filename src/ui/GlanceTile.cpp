/*
 * Builds a tile from child labels and a button, and paints the coloured surface behind them. The
 * constructor hands the texts to the children and keeps the colours, which feed both the gradient
 * in paintEvent and the shadow. The gradient and shadow calculations are static and take the
 * colours as arguments, so they can be used without a tile. A click on the button runs the action
 * given at construction.
 */
#include "ui/GlanceTile.h"

#include "ui/FitLabel.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SoftShadow.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

// The tile's small symbol on a translucent white rounded square.
class GlyphBox : public QWidget {
public:
    explicit GlyphBox(const QString& symbol) : m_symbol(symbol) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(box, withOpacity(Qt::white, 0.22));
        Symbols::draw(p, QRectF(rect()), m_symbol, Qt::white, 14, layoutDirection());
    }

private:
    QString m_symbol;
};

} // namespace

// The child widgets are created without a parent. They become children of the tile once their row
// is attached to the column layout, which is installed on the tile, and are then deleted with it.
GlanceTile::GlanceTile(const QString& title, const QString& icon, std::vector<QColor> colors, const QString& value,
                       std::optional<QString> unit, const QString& caption, const QString& action,
                       std::function<void()> perform, QWidget* parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
{
    setMinimumHeight(kMinimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    const ThemeColor white(QColor(Qt::white));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphBox(icon));
    auto* titleLabel = new FitLabel(title, Theme::font(13, QFont::DemiBold), white);
    titleLabel->setMinimumScale(1);
    header->addWidget(titleLabel, 1);
    column->addLayout(header);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(5);
    QFont big = Theme::font(40, QFont::Black);
    m_value = new FitLabel(value, big, white);
    valueRow->addWidget(m_value, 0, Qt::AlignBottom);
    if (unit) {
        auto* unitLabel = new FitLabel(*unit, Theme::font(13, QFont::DemiBold), white);
        unitLabel->setColor(white, 0.85);
        unitLabel->setMinimumScale(1);
        unitLabel->setReadsInLayoutDirection(true);
        unitLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The unit rides on the figure's baseline: both boxes end at the same bottom, and the
        // unit's text sits higher by the difference of the two descents.
        const int drop = QFontMetrics(big).descent() - QFontMetrics(unitLabel->font()).descent();
        // With descents of 10 for the figure and 3 for the unit, drop is 7: the box gains 7 below
        // the text, which lifts the text's baseline to the figure's. The lower limit of 0 keeps
        // the box from becoming shorter than its text.
        unitLabel->setFixedHeight(unitLabel->sizeHint().height() + std::max(0, drop));
        // The text must stay at the top of the taller box; centred, it would rise by only half the
        // drop.
        unitLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        valueRow->addWidget(unitLabel, 0, Qt::AlignBottom);
    }
    // Takes up the spare width, so the figure and its unit stay together at the leading edge.
    valueRow->addStretch(1);
    column->addLayout(valueRow);

    m_caption = new FitLabel(caption, Theme::font(12), white);
    m_caption->setColor(white, 0.85);
    m_caption->setMaximumLines(2);
    column->addWidget(m_caption);
    // Extra height goes here, which keeps the button at the foot when the tile is taller than its
    // contents.
    column->addStretch(1);
    column->addSpacing(4);

    m_button = new SoftCapsuleButton(action, u"arrow.right"_sym, true);
    m_button->setSymbolTrailing(true);
    // The lambda owns the callable. Calling an empty std::function throws, so a tile may be given
    // no action and a click then does nothing.
    connect(m_button, &QAbstractButton::clicked, this, [perform = std::move(perform)] {
        if (perform)
            perform();
    });
    column->addWidget(m_button, 0, Qt::AlignLeading);

    // The shadow receives a function instead of a finished spec, so the colours are read from the
    // tile when it is called. It captures the tile and must not be called after the tile is gone.
    m_shadow = new SoftShadow(this, [this] { return shadowSpec(m_colors); });
    // Read out as one element: what it is, the figure and what it means.
    QStringList spoken{title, value};
    if (unit)
        spoken << *unit;
    spoken << caption;
    setAccessibleName(spoken.join(QLatin1Char(' ')));
}

// Right-to-left layouts mirror the diagonal, so the first colour stays at the leading corner.
QLinearGradient GlanceTile::background(const std::vector<QColor>& colors, const QRectF& rect, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    QLinearGradient gradient(rtl ? rect.topRight() : rect.topLeft(), rtl ? rect.bottomLeft() : rect.bottomRight());
    // A QGradient without stops runs from black to white; a single black stop makes the area plain
    // black instead.
    if (colors.empty())
        gradient.setColorAt(0, Qt::black);
    // Spreads the colours evenly: three land at 0, 0.5 and 1. A lone colour is placed at 0, since
    // the division would otherwise be 0 by 0.
    for (std::size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0.0 : qreal(i) / qreal(colors.size() - 1), colors[i]);
    return gradient;
}

ShadowSpec GlanceTile::shadowSpec(const std::vector<QColor>& colors)
{
    ShadowSpec spec;
    spec.color = withOpacity(colors.empty() ? QColor(Qt::black) : colors.back(), 0.25);
    spec.blurRadius = 14;
    spec.offset = QPointF(0, 8);
    spec.cornerRadius = kCornerRadius;
    return spec;
}

void GlanceTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    p.fillPath(shape, background(m_colors, bounds, layoutDirection()));

    // A soft glow 30 inside the trailing edge and 50 above the middle, clipped to the tile.
    p.save();
    p.setClipPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a left-to-right tile of 300 by 190 the centre is at (270, 45); right to left it is at
    // (30, 45).
    const QPointF centre(rtl ? bounds.left() + 30 : bounds.right() - 30, bounds.center().y() - 50);
    QRadialGradient glow(centre, 70 + 20);
    glow.setColorAt(0, withOpacity(Qt::white, 0.16));
    // The glow is even out to 50 of its radius of 90, then fades to nothing at the rim. Beyond the
    // rim the clear last colour continues, so filling the whole tile adds nothing there.
    glow.setColorAt(50.0 / 90.0, withOpacity(Qt::white, 0.16));
    glow.setColorAt(1, withOpacity(Qt::white, 0));
    p.fillRect(bounds, glow);
    p.restore();

    // Half the pen's width of 0.8, so the stroke's outer edge falls on the tile's edge instead of
    // being cut off. The corner radius shrinks by the same amount to stay concentric with the
    // shape.
    const qreal inset = 0.4;
    QPainterPath outline;
    outline.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset, kCornerRadius - inset);
    p.setPen(QPen(withOpacity(Qt::white, 0.25), 0.8));
    p.drawPath(outline);
}

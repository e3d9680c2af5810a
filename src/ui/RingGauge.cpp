/*
 * Draws a ring whose arc eases to each new fraction instead of jumping. setFraction stores the
 * target and runs an animation, created on first use, that takes m_progress from 0 to 1; m_drawn
 * and, through arcColor, the colour follow it. The centre text and the accessible name read the
 * target m_fraction, so they state the new value while the arc is still on its way. paintEvent
 * only reads this state.
 */
#include "ui/RingGauge.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/CountingFigure.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

// m_drawn starts at the shown fraction, so the first paint has the arc in place and only later
// changes ease.
RingGauge::RingGauge(double fraction, qreal lineWidth, std::optional<QString> label, std::optional<QString> caption,
                     std::optional<ThemeColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_lineWidth(lineWidth)
    , m_label(std::move(label))
    , m_caption(std::move(caption))
    , m_tint(std::move(tint))
    , m_drawn(shownFraction(fraction))
{
    announce();
}

void RingGauge::setFraction(double fraction)
{
    // NaN never equals itself, so it is tested apart; otherwise each repeated NaN would restart
    // the easing.
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction)))
        return;
    // Where the arc and its colour stand now, taken before the fraction changes.
    const QColor shownColor[2] = {arcColor(ColorScheme::light), arcColor(ColorScheme::dark)};
    m_fraction = fraction;
    announce();
    if (m_animation)
        m_animation->stop();
    if (Appearance::reduceMotion()) {
        m_drawn = shownFraction(fraction);
        // Full progress makes arcColor return the target colour; an animation stopped above could
        // otherwise leave it at a half-way blend.
        m_progress = 1;
        update();
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(500);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toDouble();
            m_drawn = m_from + (shownFraction(m_fraction) - m_from) * m_progress;
            update();
        });
    }
    // Easing starts from what is on screen, so an interrupted move does not jump: stopped at
    // progress 0.5 between 0.2 and 0.6, the arc sets out again from 0.4. This must be stored
    // before start(), as the value handler computes m_drawn from m_from.
    m_from = m_drawn;
    m_fromColor[0] = shownColor[0];
    m_fromColor[1] = shownColor[1];
    m_progress = 0;
    m_animation->start();
}

QColor RingGauge::arcColor(ColorScheme scheme) const
{
    const QColor to = usageTint(m_fraction, m_tint).resolve(scheme);
    const QColor& from = m_fromColor[scheme == ColorScheme::dark ? 1 : 0];
    if (m_progress >= 1 || !from.isValid())
        return to;
    const auto mix = [t = m_progress](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

void RingGauge::setLabel(std::optional<QString> label)
{
    m_label = std::move(label);
    update();
}

void RingGauge::setCaption(std::optional<QString> caption)
{
    m_caption = std::move(caption);
    announce();
    update();
}

// The new tint shows at the next paint without an easing of its own; one already running blends
// towards it.
void RingGauge::setTint(std::optional<ThemeColor> tint)
{
    m_tint = std::move(tint);
    update();
}

QString RingGauge::centreText() const
{
    return m_label ? *m_label : formatPercent(shownFraction(m_fraction), 0);
}

QString RingGauge::announcement() const
{
    const QString name = m_caption ? *m_caption : localized(QStringLiteral("comp.gauge.usage"));
    return name + QLatin1Char(' ') + formatPercent(shownFraction(m_fraction), 0);
}

void RingGauge::announce()
{
    setAccessibleName(announcement());
}

QRectF RingGauge::circleRect(QSizeF size, qreal lineWidth)
{
    // A stroke straddles its path, so half its width stays free on each side: a 130 by 130 frame
    // with a line of 10 gives a diameter of 120, set in by 5. A line wider than the frame gives 0,
    // not a negative size.
    const qreal diameter = std::max(0.0, std::min(size.width(), size.height()) - lineWidth);
    return QRectF((size.width() - diameter) / 2, (size.height() - diameter) / 2, diameter, diameter);
}

void RingGauge::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect(QSizeF(size()), m_lineWidth);

    p.setPen(QPen(Theme::textSecondary().resolve(scheme, 0.12), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    if (m_drawn > 0) {
        p.setPen(QPen(arcColor(scheme), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
        const int span = -int(std::lround(m_drawn * 360 * 16));
        // A quarter gives a span of -1440, clockwise from twelve o'clock at 90 * 16. From 1 on, a
        // closed ring is drawn, with no caps to meet at the top.
        if (m_drawn >= 1)
            p.drawEllipse(circle);
        else
            p.drawArc(circle, 90 * 16, span);
    }

    QFont labelFont = Theme::font(22, QFont::Bold);
    const QFontMetricsF labelMetrics(labelFont);
    QFont captionFont = Theme::fontCaptionBold();
    // Set before the metrics are taken, so the elision below counts the extra spacing.
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    const QFontMetricsF captionMetrics(captionFont);
    const qreal spacing = 3;
    const qreal total = labelMetrics.height() + (m_caption ? spacing + captionMetrics.height() : 0);
    const qreal inner = circle.width() - m_lineWidth;   // keep the texts inside the ring
    qreal y = circle.center().y() - total / 2;
    // "61 °C" keeps its order in an Arabic layout; Arabic text keeps its own.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setFont(labelFont);
    p.setPen(Theme::textPrimary().resolve(scheme));
    const QRectF labelRect(circle.center().x() - inner / 2, y, inner, labelMetrics.height());
    // Digits of one width, so a percentage that changes every sample does not wobble.
    if (!TabularFigures::draw(p, labelRect, Qt::AlignCenter, centreText()))
        p.drawText(labelRect, Qt::AlignCenter, labelMetrics.elidedText(centreText(), Qt::ElideRight, inner));
    if (m_caption) {
        y += labelMetrics.height() + spacing;
        p.setFont(captionFont);
        p.setPen(Theme::textSecondary().resolve(scheme));
        p.drawText(QRectF(circle.center().x() - inner / 2, y, inner, captionMetrics.height()), Qt::AlignCenter,
                   captionMetrics.elidedText(*m_caption, Qt::ElideRight, inner));
    }
}

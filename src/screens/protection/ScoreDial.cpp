/*
 * Paints a score as a ring with a figure in its middle and animates both when the score changes.
 * setScore() starts two independent animations: a spring that moves m_drawn, the arc's share, and
 * a roll that moves m_roll, the passage from the old figure to the new. Each tick stores its value
 * and asks for a repaint, and paintEvent() draws from those values alone. While loading, the
 * spinner child takes the place of figure and caption.
 */
#include "screens/protection/ScoreDial.h"

#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/Spinner.h"
#include "ui/SpringStep.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpringResponse = 0.8;    // seconds per undamped swing
constexpr double kSpringDamping = 0.85;
constexpr double kSpringSeconds = 1.5;     // settled well within this
constexpr int kFigureSize = 56;
constexpr qreal kSpinnerDiameter = 28;

QFont figureFont()
{
    return Theme::font(kFigureSize, QFont::Black);
}

} // namespace

ScoreDial::ScoreDial(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_shownText(centreText(std::nullopt))
{
    // A widget that is not yet shown gets its resize event only when it is, so resizeEvent() finds
    // the spinner made below.
    setFixedSize(sizeHint());
    m_spinner = new Spinner(kSpinnerDiameter, this);
    m_spinner->hide();
    // The spinner is part of the picture, not an element of its own.
    m_spinner->setAccessibleName(QString());
    announce();
}

QSize ScoreDial::sizeHint() const
{
    const int side = qRound(m_size);
    return QSize(side, side);
}

// A score of 73 gives 0.73. Values outside 0 to 100 are held to the ends for the arc only;
// centreText() prints the number as it is.
double ScoreDial::fraction(std::optional<int> score)
{
    return score ? std::clamp(*score, 0, 100) / 100.0 : 0.0;
}

QString ScoreDial::centreText(std::optional<int> score)
{
    return score ? QString::number(*score) : QStringLiteral("\u2013");
}

QConicalGradient ScoreDial::arcGradient(const QPointF& centre)
{
    QConicalGradient gradient(centre, 90);
    // The first and last stops share a colour, so no seam shows at twelve o'clock, where the arc's
    // round cap reaches a little back past the start. Seen clockwise, the stop at 2/3 lies at four
    // o'clock and the one at 1/3 at eight.
    gradient.setColorAt(0.0, colorFromHex(u"4F46E5"));
    gradient.setColorAt(1.0 / 3, colorFromHex(u"E26BB4"));
    gradient.setColorAt(2.0 / 3, colorFromHex(u"8B5CF6"));
    gradient.setColorAt(1.0, colorFromHex(u"4F46E5"));
    return gradient;
}

// Takes the new score at once for score() and the announcement; only the picture lags behind. An
// equal score returns early and leaves running animations alone.
void ScoreDial::setScore(std::optional<int> score)
{
    if (score == m_score)
        return;
    m_score = score;
    announce();

    const QString text = centreText(score);
    if (text != m_shownText) {
        // Counting up: the old figure leaves upwards while the new one rises into place.
        m_previousText = m_shownText;
        m_shownText = text;
        if (isVisible() && !Appearance::reduceMotion() && !m_loading) {
            if (!m_rollAnimation) {
                m_rollAnimation = new QVariantAnimation(this);
                m_rollAnimation->setDuration(300);
                m_rollAnimation->setEasingCurve(QEasingCurve::OutCubic);
                m_rollAnimation->setStartValue(0.0);
                m_rollAnimation->setEndValue(1.0);
                connect(m_rollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                    m_roll = value.toReal();
                    update();
                });
            }
            m_roll = 0;
            m_rollAnimation->stop();
            m_rollAnimation->start();
        } else {
            m_roll = 1;
        }
    }

    const double target = fraction(score);
    // Stopped before either path below, or an earlier run would go on writing m_drawn over the new
    // value.
    if (m_spring)
        m_spring->stop();
    if (Appearance::reduceMotion() || !isVisible()) {
        m_drawn = target;
        update();
        return;
    }
    if (!m_spring) {
        m_spring = new QVariantAnimation(this);
        m_spring->setDuration(int(kSpringSeconds * 1000));
        m_spring->setStartValue(0.0);
        m_spring->setEndValue(1.0);
    }
    // The handlers carry the start and target of their own run. Without dropping the old ones,
    // each tick would also move the arc towards earlier scores.
    m_spring->disconnect(this);
    // Starting from m_drawn lets an interrupted arc go on from where it stands. The animation's
    // value is plain time: 0.5 means 0.75 seconds into the spring. Going from 0.5 to 0.8, a step
    // of 1.02 draws 0.806, a slight overshoot.
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this, from = m_drawn, target](const QVariant& value) {
        m_drawn = from + (target - from) * springStep(value.toDouble() * kSpringSeconds, kSpringResponse, kSpringDamping);
        update();
    });
    // The spring may end a hair off its target, so the last frame sets it exactly.
    connect(m_spring, &QVariantAnimation::finished, this, [this, target] {
        m_drawn = target;
        update();
    });
    m_spring->start();
}

void ScoreDial::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_spinner->setVisible(loading);
    update();
}

void ScoreDial::retranslate()
{
    announce();
    update();
}

// Also fetches the caption that paintEvent() draws. Without a score the description says the word
// for unknown, as a dash tells a listener little.
void ScoreDial::announce()
{
    m_caption = localized(QStringLiteral("protect.score.label"));
    setAccessibleName(m_caption);
    setAccessibleDescription(m_score ? QString::number(*m_score) : localized(QStringLiteral("protect.state.unknown")));
}

void ScoreDial::resizeEvent(QResizeEvent*)
{
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

void ScoreDial::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // The pen straddles its path, so the circle is smaller by one line width: a side of 168 gives
    // 154, and the stroke ends at the widget's edge.
    const qreal diameter = side - kLineWidth;
    const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::accent().resolve(scheme, 0.1), kLineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    // The spring may overshoot a little past the score, never past a full ring.
    const double drawn = std::clamp(m_drawn, 0.0, 1.0);
    if (drawn > 0) {
        p.setPen(QPen(QBrush(arcGradient(circle.center())), kLineWidth, Qt::SolidLine, Qt::RoundCap));
        if (drawn >= 1)
            p.drawEllipse(circle);
        else
            p.drawArc(circle, 90 * 16, -int(std::lround(drawn * 360 * 16)));
    }
    if (m_loading)
        return;

    const QFont figure = figureFont();
    const QFontMetricsF figureMetrics(figure);
    const QFont caption = Theme::fontCaption();
    const QFontMetricsF captionMetrics(caption);
    const qreal inner = diameter - kLineWidth;
    const qreal figureHeight = figureMetrics.ascent() + figureMetrics.descent() * 0.4;
    const qreal total = figureHeight + captionMetrics.height();
    const qreal top = circle.center().y() - total / 2;
    const QRectF figureBox(circle.center().x() - inner / 2, top, inner, figureHeight);

    // The clip and the opacity are for the rolling figure only; without the matching restore the
    // caption would be clipped and faded too.
    p.save();
    p.setClipRect(figureBox.adjusted(0, -4, 0, 4));
    p.setFont(figure);
    const auto drawFigure = [&](const QString& text, qreal offset, qreal opacity) {
        const QRectF box = figureBox.translated(0, offset);
        const QRectF letters = p.boundingRect(box, Qt::AlignHCenter | Qt::AlignBottom, text);
        p.setOpacity(opacity);
        p.setPen(QPen(QBrush(Theme::heroGradient().in(letters, layoutDirection())), 1));
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    };
    // At a roll of 0.25 the old figure has risen by 0.15 of its height at opacity 0.75, while the
    // new one is still 0.45 below its place at 0.25.
    if (m_roll < 1) {
        const qreal travel = figureHeight * 0.6;
        drawFigure(m_previousText, -m_roll * travel, 1 - m_roll);
        drawFigure(m_shownText, (1 - m_roll) * travel, m_roll);
    } else {
        drawFigure(m_shownText, 0, 1);
    }
    p.restore();

    p.setFont(caption);
    p.setPen(Theme::textSecondary().resolve(scheme));
    p.drawText(QRectF(circle.center().x() - inner / 2, top + figureHeight, inner, captionMetrics.height()),
               Qt::AlignCenter, captionMetrics.elidedText(m_caption, Qt::ElideRight, inner));
}

/*
 * Draws numbers with evenly spaced digits and animates a byte count towards its newest value. A
 * text is split into runs of figures, spaces and other characters; measuring and drawing both walk
 * these runs with the same advances, so a computed width matches the drawn outline. The widget
 * keeps two numbers, the target and the one shown now: setValue moves the target at once, while
 * the animation moves the shown one through showValue, which asks for a repaint. Accessible name
 * and text() follow the target, painting follows the shown number.
 */
#include "ui/CountingFigure.h"

#include "ui/Appearance.h"
#include "ui/ColorScheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TabularFigures {

namespace {

// A stretch of characters handled alike: figures are placed one by one in slots, spaces only
// advance, and the rest is shaped as one piece. The two flags are never both set, since runs()
// tests for a space only where there is no figure.
struct Run {
    QString text;
    bool digits = false;
    bool space = false;
};

// A digit, or a separator between two digits ("1.5", "١٫٥", "1,234").
bool isFigure(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isDigit())
        return true;
    // 0x066B and 0x066C are the Arabic decimal and thousands separators. The bounds are tested
    // before the neighbours are read, so a separator at either end of the text is no figure.
    const bool separator = c == u'.' || c == u',' || c == QChar(0x066B) || c == QChar(0x066C);
    return separator && i > 0 && i + 1 < text.size() && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
}

// Starts a new run whenever the kind of character changes: "1.5 MB" gives "1.5", " " and "MB". An
// empty text gives no runs.
std::vector<Run> runs(const QString& text)
{
    std::vector<Run> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digits = isFigure(text, i);
        const bool space = !digits && text.at(i).isSpace();
        if (out.empty() || out.back().digits != digits || out.back().space != space)
            out.push_back({QString(), digits, space});
        out.back().text += text.at(i);
    }
    return out;
}

// The first strongly directional letter decides. Digits, Arabic ones included, are not strong and
// are passed over, so the unit settles the direction; a text of digits alone reads left to right.
bool readsRightToLeft(const QString& text)
{
    for (QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
        if (d == QChar::DirL)
            return false;
    }
    return false;
}

qreal digitSlot(const QFontMetricsF& metrics, const QString& digits)
{
    char16_t zero = u'0';
    for (QChar c : digits)
        if (c.digitValue() >= 0) {
            // Subtracting a digit's value from its code gives the zero of its own script: U+0665
            // has the value 5, so zero is U+0660. The ten digits from there on are measured;
            // without a digit the ASCII zero stands.
            zero = char16_t(c.unicode() - c.digitValue());
            break;
        }
    qreal widest = 0;
    for (int d = 0; d < 10; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + d))));
    return widest;
}

qreal runWidth(const QFontMetricsF& metrics, const Run& run)
{
    if (!run.digits)
        return metrics.horizontalAdvance(run.text);
    const qreal slot = digitSlot(metrics, run.text);
    qreal width = 0;
    for (QChar c : run.text)
        width += c.isDigit() ? slot : metrics.horizontalAdvance(c);
    return width;
}

// Runs in the order they are drawn from the left: a figure with a right-to-left unit ("١٫٥ م.ب")
// has its unit on the left.
std::vector<Run> visualRuns(const QString& text)
{
    std::vector<Run> ordered = runs(text);
    // Whole runs change places, while the characters inside each run keep their order, so the
    // figure itself still reads from left to right.
    if (readsRightToLeft(text))
        std::reverse(ordered.begin(), ordered.end());
    return ordered;
}

} // namespace

QPainterPath outline(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    QPainterPath path;
    qreal x = 0;
    for (const Run& run : visualRuns(text)) {
        if (run.space) {
            x += metrics.horizontalAdvance(run.text);
        } else if (!run.digits) {
            path.addText(x, 0, font, run.text);
            x += metrics.horizontalAdvance(run.text);
        } else {
            const qreal slot = digitSlot(metrics, run.text);
            for (QChar c : run.text) {
                const qreal advance = c.isDigit() ? slot : metrics.horizontalAdvance(c);
                // Each digit centred in its slot, so a narrow 1 does not pull the rest along.
                path.addText(x + (advance - metrics.horizontalAdvance(c)) / 2, 0, font, QString(c));
                x += advance;
            }
        }
    }
    return path;
}

qreal width(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    qreal total = 0;
    // The logical order is enough here, because a sum of widths does not depend on the order of
    // the runs.
    for (const Run& run : runs(text))
        total += runWidth(metrics, run);
    return total;
}

bool draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text)
{
    const QFont font = painter.font();
    const qreal advance = width(font, text);
    // Half a pixel of overhang is tolerated: in a rectangle 100 wide, a text of 100.4 is drawn and
    // one of 100.6 is refused.
    if (advance > rect.width() + 0.5)
        return false;
    const QFontMetricsF metrics(font);
    // visualAlignment turns leading into right for a right-to-left layout, so testing for right
    // and centre is enough; whatever remains starts at the left edge.
    const Qt::Alignment horizontal = QStyle::visualAlignment(painter.layoutDirection(), alignment) & Qt::AlignHorizontal_Mask;
    qreal x = rect.left();
    if (horizontal & Qt::AlignRight)
        x = rect.right() - advance;
    else if (horizontal & Qt::AlignHCenter)
        x = rect.center().x() - advance / 2;
    qreal top = rect.top();
    if (alignment & Qt::AlignBottom)
        top = rect.bottom() - metrics.height();
    else if (alignment & Qt::AlignVCenter)
        top = rect.center().y() - metrics.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline has its baseline at y 0, so it moves down by the ascent from the top of the
    // line.
    painter.fillPath(outline(font, text).translated(x, top + metrics.ascent()), painter.pen().color());
    painter.restore();
    return true;
}

} // namespace TabularFigures

CountingFigure::CountingFigure(const QFont& font, const ThemeColor& color, Format format, QWidget* parent)
    : QWidget(parent)
    , m_font(font)
    , m_color(color)
    , m_format(std::move(format))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Measuring and painting read the widget's own font(), not m_font, so the font has to be
    // handed to the widget here.
    setFont(m_font);
    // This already calls the format function, for the value 0, so the function must not be empty.
    setAccessibleName(text());
}

void CountingFigure::setGradient(std::optional<ThemeGradient> gradient)
{
    m_gradient = std::move(gradient);
    update();
}

void CountingFigure::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

bool CountingFigure::isCounting() const
{
    return m_count && m_count->state() == QAbstractAnimation::Running;
}

void CountingFigure::setValue(qint64 value)
{
    // Compared with the target, not with the shown number: setting the same target again during a
    // count lets the count run on.
    if (value == m_target)
        return;
    m_target = value;
    setAccessibleName(text());
    updateGeometry();
    // A running count is stopped before the value lands, otherwise its next step would overwrite
    // it.
    if (Appearance::reduceMotion() || !isVisible()) {
        if (m_count)
            m_count->stop();
        showValue(value);
        return;
    }
    if (!m_count) {
        m_count = new QVariantAnimation(this);
        m_count->setDuration(500);
        m_count->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_count, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& shown) { showValue(std::llround(shown.toDouble())); });
    }
    m_count->stop();
    // The ends are doubles because QVariantAnimation does not interpolate qint64, and an int ends
    // at 2,147,483,647, too small for large byte counts; llround makes each step whole again. The
    // count starts from what is shown: if 10 is set while a count to 100 shows 40, it runs from 40
    // down to 10.
    m_count->setStartValue(double(m_shown));
    m_count->setEndValue(double(value));
    m_count->start();
}

void CountingFigure::showValue(qint64 value)
{
    if (value == m_shown)
        return;
    m_shown = value;
    update();
}

QSize CountingFigure::sizeHint() const
{
    // As wide as the wider of the settled text and the one drawn now, so counting never clips.
    const QFont font = this->font();
    const qreal width = std::max(TabularFigures::width(font, text()), TabularFigures::width(font, shownText()));
    return QSize(int(std::ceil(width)) + 4, int(std::ceil(QFontMetricsF(font).height())));
}

void CountingFigure::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void CountingFigure::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = this->font();
    QPainterPath path = TabularFigures::outline(font, shownText());
    const QFontMetricsF metrics(font);
    const qreal width = TabularFigures::width(font, shownText());
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    qreal x = 0;
    if (horizontal & Qt::AlignHCenter)
        x = (this->width() - width) / 2;
    else if (horizontal & Qt::AlignRight)
        x = this->width() - width;
    // Centres the line vertically: a height of 40 with a line of 30 and an ascent of 24 puts the
    // baseline at 5 + 24 = 29.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    path.translate(x, baseline);
    if (m_gradient)
        p.fillPath(path, m_gradient->in(path.boundingRect(), layoutDirection()));
    else
        p.fillPath(path, m_color.resolve(schemeOf(*this)));
}

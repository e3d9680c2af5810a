#include "ui/FitLabel.h"

#include "ui/DisplayText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

FitLabel::FitLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(safeDisplayText(text))
    , m_font(font)
    , m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

FitLabel::Fit FitLabel::fit(const QString& text, const QFont& font, qreal width, qreal minimumScale,
                            Qt::TextElideMode elide)
{
    const int full = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || width <= 0)
        return {full, width <= 0 ? QString() : text};
    const int smallest = int(std::ceil(full * std::clamp(minimumScale, 0.1, 1.0)));
    // Sizes are tried from the largest that could fit, since widths do not scale exactly.
    QFont scaled = font;
    for (int size = std::min(full - 1, int(std::floor(full * width / natural)) + 1); size >= smallest; --size) {
        scaled.setPixelSize(size);
        if (QFontMetricsF(scaled).horizontalAdvance(text) <= width)
            return {size, text};
    }
    scaled.setPixelSize(smallest);
    return {smallest, QFontMetricsF(scaled).elidedText(text, elide, width)};
}

QStringList FitLabel::wrap(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (width <= 0 || maxLines < 1 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void FitLabel::setText(const QString& text)
{
    const QString shown = safeDisplayText(text);
    if (shown == m_text)
        return;
    m_text = shown;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void FitLabel::setColor(const ThemeColor& color, qreal opacity)
{
    m_color = color;
    m_opacity = opacity;
    update();
}

void FitLabel::setMinimumScale(qreal scale)
{
    m_minimumScale = scale;
    update();
}

void FitLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

void FitLabel::setMaximumLines(int lines)
{
    m_maxLines = std::max(1, lines);
    setSizePolicy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
}

void FitLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void FitLabel::setTextDirection(Qt::LayoutDirection direction)
{
    m_textDirection = direction;
    update();
}

FitLabel::Fit FitLabel::currentFit() const
{
    return fit(m_text, m_font, width(), m_minimumScale, m_elide);
}

QSize FitLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height())));
}

QSize FitLabel::minimumSizeHint() const
{
    // Room for a letter and the ellipsis, but never more than the whole text needs.
    const QFontMetricsF metrics(m_font);
    const int least = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M…"))));
    return QSize(std::min(least, sizeHint().width()), int(std::ceil(metrics.height())));
}

int FitLabel::heightForWidth(int width) const
{
    const qreal line = QFontMetricsF(m_font).lineSpacing();
    const auto count = std::max<qsizetype>(1, wrap(m_text, m_font, width, m_maxLines).size());
    return int(std::ceil(line * qreal(count)));
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color.resolve(schemeOf(*this), m_opacity));
    // The caller's text reads in its own direction (its ellipsis stays at its end); only its
    // place follows the layout.
    p.setLayoutDirection(m_textDirection);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    if (m_maxLines == 1) {
        const Fit shown = currentFit();
        QFont font = m_font;
        font.setPixelSize(shown.pixelSize);
        p.setFont(font);
        const Qt::Alignment vertical = m_alignment & Qt::AlignVertical_Mask;
        p.drawText(QRectF(rect()), horizontal | (vertical ? vertical : Qt::AlignVCenter), shown.text);
        return;
    }
    p.setFont(m_font);
    const qreal line = QFontMetricsF(m_font).lineSpacing();
    qreal y = 0;
    for (const QString& text : wrap(m_text, m_font, width(), m_maxLines)) {
        p.drawText(QRectF(0, y, width(), line), horizontal | Qt::AlignVCenter, text);
        y += line;
    }
}

#include "ui/FitLabel.h"

#include "ui/Appearance.h"
#include "ui/DisplayText.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimeLine>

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

FitLabel::Lines FitLabel::wrapFitted(const QString& text, const QFont& font, qreal width, int maxLines,
                                     qreal minimumScale, bool shrinkForWords)
{
    const int full = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    int size = full;
    if (shrinkForWords && width > 0) {
        // The widest run between two places where a line may break.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        const QFontMetricsF metrics(font);
        qsizetype from = 0;
        qreal widest = 0;
        QString widestRun;
        while (breaks.toNextBoundary() >= 0) {
            const qsizetype to = breaks.position();
            const QString run = text.mid(from, to - from).trimmed();
            const qreal runWidth = metrics.horizontalAdvance(run);
            if (runWidth > widest) {
                widest = runWidth;
                widestRun = run;
            }
            from = to;
        }
        if (widest > width)
            size = fit(widestRun, font, width, minimumScale).pixelSize;
    }
    QFont sized = font;
    sized.setPixelSize(size);
    return {size, wrap(text, sized, width, maxLines)};
}

void FitLabel::setText(const QString& text)
{
    const QString shown = safeDisplayText(text);
    if (shown == m_text)
        return;
    if (m_animates && m_maxLines == 1 && isVisible() && window()->isActiveWindow() && !Appearance::reduceMotion()) {
        if (!m_rollAnimation) {
            m_rollAnimation = new QTimeLine(300, this);
            m_rollAnimation->setEasingCurve(QEasingCurve::OutCubic);
            // A small figure moving a few pixels looks no different at 30 frames than at 60,
            // and costs half the frames on a screen that changes every second.
            m_rollAnimation->setUpdateInterval(33);
            connect(m_rollAnimation, &QTimeLine::valueChanged, this, [this](qreal value) {
                m_roll = value;
                update();
            });
            connect(m_rollAnimation, &QTimeLine::finished, this, [this] {
                if (m_roll >= 1)
                    return;
                m_roll = 1;
                update();
            });
        }
        m_previous = m_text;
        m_roll = 0;
        m_rollAnimation->stop();
        m_rollAnimation->start();
    }
    // Only a new size concerns the layouts above: a figure that keeps its width (most do from
    // one second to the next) is only drawn again.
    const QSize hint = sizeHint();
    const QSize least = minimumSizeHint();
    const int tall = m_maxLines > 1 ? heightForWidth(width()) : 0;
    m_text = shown;
    setAccessibleName(m_text);
    if (sizeHint() != hint || minimumSizeHint() != least || (m_maxLines > 1 && heightForWidth(width()) != tall)) {
        holdLinesHeight();
        updateGeometry();
    }
    update();
}

void FitLabel::setColor(const ThemeColor& color, qreal opacity)
{
    if (color == m_color && opacity == m_opacity)
        return;
    m_color = color;
    m_opacity = opacity;
    update();
}

void FitLabel::setGradient(std::optional<ThemeGradient> gradient)
{
    m_gradient = std::move(gradient);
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

void FitLabel::setShrinksForWords(bool shrinks)
{
    m_shrinksForWords = shrinks;
    updateGeometry();
    update();
}

void FitLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void FitLabel::setAnimatesChanges(bool animates)
{
    m_animates = animates;
}

void FitLabel::setTextDirection(Qt::LayoutDirection direction)
{
    m_textDirection = direction;
    update();
}

void FitLabel::setReadsInLayoutDirection(bool follows)
{
    m_readsInLayoutDirection = follows;
    update();
}

QFont FitLabel::drawnFont() const
{
    // What the caller did not set (the theme's fonts set only size and weight) comes from the
    // widget's font, so the family follows the application's language.
    return m_font.resolve(font());
}

FitLabel::Fit FitLabel::currentFit() const
{
    return fit(m_text, drawnFont(), width(), m_minimumScale, m_elide);
}

FitLabel::Lines FitLabel::currentLines() const
{
    if (m_maxLines == 1) {
        const Fit one = currentFit();
        return {one.pixelSize, one.text.isEmpty() ? QStringList() : QStringList{one.text}};
    }
    return wrapFitted(m_text, drawnFont(), width(), m_maxLines, m_minimumScale, m_shrinksForWords);
}

QSize FitLabel::sizeHint() const
{
    // Measuring the text shapes it: kept until the text or the font changes, since layouts and
    // every new figure ask for it again and again.
    const QFont font = drawnFont();
    if (!m_hint || m_hintText != m_text || m_hintFont != font) {
        const QFontMetricsF metrics(font);
        m_hint = QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height())));
        m_hintText = m_text;
        m_hintFont = font;
    }
    return *m_hint;
}

QSize FitLabel::minimumSizeHint() const
{
    // Room for a letter and the ellipsis, but never more than the whole text needs.
    const QFontMetricsF metrics(drawnFont());
    const int least = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M…"))));
    return QSize(std::min(least, sizeHint().width()), int(std::ceil(metrics.height())));
}

void FitLabel::drawLine(QPainter& painter, const QString& text, qreal offset) const
{
    const Fit shown = fit(text, drawnFont(), width(), m_minimumScale, m_elide);
    QFont font = drawnFont();
    font.setPixelSize(shown.pixelSize);
    painter.setFont(font);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = m_alignment & Qt::AlignVertical_Mask;
    const QRectF box = QRectF(rect()).translated(0, offset);
    const int flags = int(horizontal | (vertical ? vertical : Qt::AlignVCenter));
    if (m_gradient) {
        // Across the letters themselves, so a short figure shows the whole gradient.
        const QRectF letters = painter.boundingRect(box, flags, shown.text);
        painter.setPen(QPen(QBrush(m_gradient->in(letters, layoutDirection())), 1));
    }
    painter.drawText(box, flags, shown.text);
}

int FitLabel::heightForWidth(int width) const
{
    const Lines shown = wrapFitted(m_text, drawnFont(), width, m_maxLines, m_minimumScale, m_shrinksForWords);
    QFont sized = drawnFont();
    sized.setPixelSize(std::max(1, shown.pixelSize));
    // Never shorter than one line of the full size, so a shrunk title does not make its row jump.
    const qreal line = QFontMetricsF(sized).lineSpacing();
    const auto count = std::max<qsizetype>(1, shown.lines.size());
    return std::max(int(std::ceil(line * qreal(count))), int(std::ceil(QFontMetricsF(drawnFont()).lineSpacing())));
}

void FitLabel::holdLinesHeight()
{
    // A layout that shares out its height before the widths are known (a card beside another,
    // aligned to the top) would otherwise cut the second line.
    if (m_maxLines <= 1)
        return;
    const int lines = heightForWidth(width());
    if (lines != minimumHeight())
        setMinimumHeight(lines);
}

void FitLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    holdLinesHeight();
}

void FitLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Another face (the language's) has lines of another height: the least height set for the
    // old one must not stay behind while the width stays the same.
    if (event->type() == QEvent::FontChange) {
        holdLinesHeight();
        updateGeometry();
    }
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_gradient)
        p.setPen(QPen(QBrush(m_gradient->in(QRectF(rect()), layoutDirection())), 1));
    else
        p.setPen(m_color.resolve(schemeOf(*this), m_opacity));
    // The caller's text reads in its own direction (its ellipsis stays at its end); only its
    // place follows the layout.
    p.setLayoutDirection(m_readsInLayoutDirection ? layoutDirection() : m_textDirection);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    if (m_maxLines == 1) {
        if (m_roll < 1) {
            // Counting up: the old figure leaves upwards, the new one comes from below.
            p.setClipRect(rect());
            const qreal travel = height() * 0.6;
            p.setOpacity(1 - m_roll);
            drawLine(p, m_previous, -m_roll * travel);
            p.setOpacity(m_roll);
            drawLine(p, m_text, (1 - m_roll) * travel);
            return;
        }
        drawLine(p, m_text, 0);
        return;
    }
    const Lines shown = currentLines();
    QFont sized = drawnFont();
    sized.setPixelSize(std::max(1, shown.pixelSize));
    p.setFont(sized);
    const qreal line = QFontMetricsF(sized).lineSpacing();
    qreal y = 0;
    for (const QString& text : shown.lines) {
        p.drawText(QRectF(0, y, width(), line), horizontal | Qt::AlignVCenter, text);
        y += line;
    }
}

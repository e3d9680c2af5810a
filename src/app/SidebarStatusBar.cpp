#include "app/SidebarStatusBar.h"

#include "app/SidebarStatusViewModel.h"
#include "common/Formatters.h"

#include "app/LetterSpacing.h"
#include "common/Localized.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

SidebarStatusBar::SidebarStatusBar(SidebarStatusViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    m_model->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto repaint = [this] { update(); };
    connect(m_model, &SidebarStatusViewModel::cpuChanged, this, repaint);
    connect(m_model, &SidebarStatusViewModel::memFractionChanged, this, repaint);
    connect(m_model, &SidebarStatusViewModel::tempTextChanged, this, repaint);
}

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
    return withLetterSpacing(Theme::fontCaptionBold(), 0.2, text);
}

// Below 70 % good, below 90 % a warning, else (also when not a number) a danger.
QColor usageColor(double fraction, ColorScheme scheme)
{
    if (fraction < 0.7)
        return Theme::success().resolve(scheme);
    if (fraction < 0.9)
        return Theme::warning().resolve(scheme);
    return Theme::danger().resolve(scheme);
}

struct Column {
    QString symbol;
    QString value;
    QString label;
    std::optional<double> fraction;   // none: the temperature column, neutral and without a bar
};

} // namespace

QSize SidebarStatusBar::sizeHint() const
{
    const qreal height = kPadV * 2 + QFontMetricsF(valueFont()).height() + kRowSpacing + kBarHeight + kRowSpacing
        + QFontMetricsF(labelFont()).height();
    return {200, int(std::ceil(height))};
}

void SidebarStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    std::vector<Column> columns = {
        {QStringLiteral("cpu"), formatPercent(m_model->cpu()), QStringLiteral("CPU"), m_model->cpu()},
        {QStringLiteral("memorychip"), formatPercent(m_model->memFraction()), QStringLiteral("RAM"),
         m_model->memFraction()},
    };
    if (const std::optional<QString> temperature = m_model->tempText())
        columns.push_back({QStringLiteral("thermometer.medium"), *temperature,
                           localized(QStringLiteral("menubar.metric.temperature")), std::nullopt});

    const QRectF area = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const qreal count = qreal(columns.size());
    const qreal columnWidth = (area.width() - kSpacing * (count - 1)) / count;
    const QFont value = valueFont();
    const QFont label = labelFont();
    const QFontMetricsF valueMetrics(value);
    const QFontMetricsF labelMetrics(label);
    const qreal glyph = Symbols::glyphSizeForText(9);

    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        // Columns run in reading order: from the right in right-to-left layouts.
        const qreal slot = rtl ? qreal(columns.size() - 1 - i) : qreal(i);
        const QRectF box(area.left() + slot * (columnWidth + kSpacing), area.top(), columnWidth, area.height());
        if (i > 0) {
            const qreal x = rtl ? box.right() + kSpacing / 2 : box.left() - kSpacing / 2;
            p.fillRect(QRectF(x - 0.25, box.center().y() - kDividerHeight / 2, 0.5, kDividerHeight),
                       Theme::stroke().resolve(scheme));
        }

        const QColor tint = column.fraction ? usageColor(*column.fraction, scheme) : Theme::textSecondary().resolve(scheme);
        const qreal spacing = column.fraction ? 4 : 3;
        const qreal valueWidth = std::min(valueMetrics.horizontalAdvance(column.value), box.width() - glyph - spacing);
        const qreal rowWidth = glyph + spacing + valueWidth;
        qreal x = box.center().x() - rowWidth / 2;
        const QRectF valueRow(box.left(), box.top(), box.width(), valueMetrics.height());
        QRectF symbolBox(x, valueRow.top(), glyph, valueRow.height());
        QRectF valueBox(x + glyph + spacing, valueRow.top(), valueWidth, valueRow.height());
        if (rtl) {
            const qreal mid = box.center().x();
            symbolBox.moveLeft(2 * mid - symbolBox.right());
            valueBox.moveLeft(2 * mid - valueBox.right());
        }
        Symbols::draw(p, symbolBox, column.symbol, tint, glyph, layoutDirection());
        p.setFont(value);
        p.setPen(tint);
        p.drawText(valueBox, Qt::AlignCenter, valueMetrics.elidedText(column.value, Qt::ElideRight, valueBox.width()));

        qreal y = valueRow.bottom() + kRowSpacing;
        if (column.fraction) {
            const QRectF track(box.left(), y, box.width(), kBarHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::textSecondary().resolve(scheme, 0.15));
            p.drawRoundedRect(track, kBarHeight / 2, kBarHeight / 2);
            const double shown = std::isnan(*column.fraction) ? 0 : std::clamp(*column.fraction, 0.0, 1.0);
            QRectF fill(track.left(), y, track.width() * shown, kBarHeight);
            if (rtl)
                fill.moveRight(track.right());
            p.setBrush(tint);
            p.drawRoundedRect(fill, kBarHeight / 2, kBarHeight / 2);
        }
        y += kBarHeight + kRowSpacing;

        // The temperature's label may shrink to 60 % to stay on one line.
        QFont fitted = labelFont(column.label);
        const QFontMetricsF labelMetrics(fitted);
        for (int size = 11; !column.fraction && size > 7
             && QFontMetricsF(fitted).horizontalAdvance(column.label) > box.width(); --size)
            fitted.setPixelSize(size - 1);
        p.setFont(fitted);
        p.setPen(Theme::textSecondary().resolve(scheme));
        p.drawText(QRectF(box.left(), y, box.width(), labelMetrics.height()), Qt::AlignCenter,
                   QFontMetricsF(fitted).elidedText(column.label, Qt::ElideRight, box.width()));
    }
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

#include "app/SidebarDiskCard.h"

#include "app/SidebarMetrics.h"
#include "common/Localized.h"
#include "models/UsedShare.h"
#include "services/StorageAnalyzing.h"

#include "ui/FixedWidthText.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPadding = 12;
constexpr qreal kSpacing = 7;
constexpr qreal kBarHeight = 5;

} // namespace

SidebarDiskCard::SidebarDiskCard(std::shared_ptr<StorageAnalyzing> storage, QWidget* parent)
    : QWidget(parent)
    , m_storage(std::move(storage))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SidebarDiskCard::refresh);
    retranslate();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SidebarDiskCard::setDisk(const DiskSnapshot& disk)
{
    if (disk == m_disk)
        return;
    m_disk = disk;
    retranslate();
}

void SidebarDiskCard::retranslate()
{
    // One accessible element carrying all three texts.
    setAccessibleName(localized(QStringLiteral("sidebar.disk")));
    setAccessibleDescription(sidebar::diskUsageText(m_disk) + QStringLiteral(", ") + sidebar::diskFreeText(m_disk));
    update();
}

QSize SidebarDiskCard::sizeHint() const
{
    const qreal height = kPadding * 2 + QFontMetricsF(Theme::font(11, QFont::DemiBold)).height() + kSpacing
        + kBarHeight + kSpacing + QFontMetricsF(Theme::font(10)).height();
    return {200, int(std::ceil(height))};
}

void SidebarDiskCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_timer.start();
}

void SidebarDiskCard::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void SidebarDiskCard::refresh()
{
    // One attribute read of the home folder's volume: cheap enough for the main thread.
    setDisk(m_storage->diskSnapshot());
}

void SidebarDiskCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = width();
    const auto place = [&](QRectF r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
    // The painter of a right-to-left widget turns these itself.
    const Qt::Alignment leading = Qt::AlignLeading;
    const Qt::Alignment trailing = Qt::AlignTrailing;

    const QRectF card = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    p.setPen(QPen(Theme::stroke().resolve(scheme, 0.6), 0.6));
    p.setBrush(Theme::surface().resolve(scheme, 0.85));
    p.drawRoundedRect(card, 12, 12);

    const QRectF inner = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont title = Theme::font(11, QFont::DemiBold);
    const QFontMetricsF titleMetrics(title);
    const QString titleText = localized(QStringLiteral("sidebar.disk"));
    const qreal titleWidth = std::min(titleMetrics.horizontalAdvance(titleText), inner.width() * 0.6);
    const QRectF header(inner.left(), inner.top(), inner.width(), titleMetrics.height());
    p.setFont(title);
    p.setPen(Theme::textPrimary().resolve(scheme));
    p.drawText(place(QRectF(header.left(), header.top(), titleWidth, header.height())), leading | Qt::AlignVCenter,
               titleMetrics.elidedText(titleText, Qt::ElideRight, titleWidth));

    // The usage keeps to one line, shrinking to 70 % of its size before it is cut short.
    const QString usage = sidebar::diskUsageText(m_disk);
    const qreal usageWidth = std::max<qreal>(0, header.width() - titleWidth - 8);
    QFont usageFont = Theme::monospaceFont(10);
    const qreal natural = FixedWidthText::advance(usageFont, usage);
    if (natural > usageWidth && natural > 0)
        usageFont.setPixelSize(std::max(1, int(10 * std::max(0.7, usageWidth / natural))));
    p.setFont(usageFont);
    p.setPen(Theme::textSecondary().resolve(scheme));
    FixedWidthText::draw(p, place(QRectF(header.right() - usageWidth, header.top(), usageWidth, header.height())),
                         trailing | Qt::AlignVCenter, FixedWidthText::elided(usageFont, usage, Qt::ElideRight, usageWidth));

    const QRectF track(inner.left(), header.bottom() + kSpacing, inner.width(), kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::stroke().resolve(scheme, 0.7));
    p.drawRoundedRect(track, kBarHeight / 2, kBarHeight / 2);
    const QRectF fill = place(QRectF(track.left(), track.top(),
                                     sidebar::usageFillWidth(usedFraction(m_disk), track.width()),
                                     kBarHeight));
    // The gradient runs over the filled part: its end colour marks how far the disk is used.
    p.setBrush(Theme::heroGradient().in(fill, layoutDirection()));
    p.drawRoundedRect(fill, kBarHeight / 2, kBarHeight / 2);

    const QFont small = Theme::font(10);
    const QFontMetricsF smallMetrics(small);
    const QRectF freeLine(inner.left(), track.bottom() + kSpacing, inner.width(), smallMetrics.height());
    p.setFont(small);
    p.setPen(Theme::textSecondary().resolve(scheme));
    p.drawText(place(freeLine), leading | Qt::AlignVCenter,
               smallMetrics.elidedText(sidebar::diskFreeText(m_disk), Qt::ElideRight, freeLine.width()));
}

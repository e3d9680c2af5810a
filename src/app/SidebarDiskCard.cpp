#include "app/SidebarDiskCard.h"

#include "app/SidebarMetrics.h"
#include "common/Localized.h"
#include "models/UsedShare.h"
#include "services/StorageAnalyzing.h"

#include "ui/FitLabel.h"
#include "ui/FixedWidthText.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

constexpr qreal kPadding = 12;
constexpr qreal kSpacing = 7;
constexpr qreal kBarHeight = 5;
constexpr qreal kGap = 8;             // between the name and the sizes
constexpr qreal kUsageShrink = 0.7;   // the sizes shrink this far before they are cut
constexpr int kIdealWidth = 200;

QFont titleFont() { return Theme::font(11, QFont::DemiBold); }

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
    // Another language's name, or longer sizes, may take another line.
    if (isVisible() && sizeHint().height() != height())
        updateGeometry();
    update();
}

SidebarDiskCard::Header SidebarDiskCard::headerFor(qreal width) const
{
    const qreal inner = std::max<qreal>(0, width - 2 * kPadding);
    const QString title = localized(QStringLiteral("sidebar.disk"));
    const QFontMetricsF titleMetrics(titleFont());
    const qreal usage = FixedWidthText::advance(Theme::monospaceFont(10), sidebar::diskUsageText(m_disk));
    Header header;
    // The name and the sizes share the row; when both do not fit, the sizes keep what they need
    // (shrunk, if need be, but never below half the row) and the name wraps in the rest.
    if (titleMetrics.horizontalAdvance(title) + kGap + usage <= inner) {
        header.usageWidth = usage;
        header.titleWidth = inner - kGap - usage;
    } else {
        header.usageWidth = std::min(usage, std::max(usage * kUsageShrink, inner / 2));
        header.titleWidth = std::max<qreal>(0, inner - kGap - header.usageWidth);
    }
    header.title = FitLabel::wrap(title, titleFont(), header.titleWidth, std::numeric_limits<int>::max());
    const qreal line = titleMetrics.height();
    header.height = line * qreal(std::max<qsizetype>(1, header.title.size()));
    return header;
}

QStringList SidebarDiskCard::shownTitle() const
{
    return headerFor(width()).title;
}

QSize SidebarDiskCard::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kIdealWidth;
    const qreal height = kPadding * 2 + headerFor(width).height + kSpacing + kBarHeight + kSpacing
        + QFontMetricsF(Theme::font(10)).height();
    return {kIdealWidth, int(std::ceil(height))};
}

void SidebarDiskCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrower card may need another line for its name, and a wider one one less.
    if (sizeHint().height() != height())
        updateGeometry();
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
    const Header shown = headerFor(width());
    const QFont title = titleFont();
    const qreal titleLine = QFontMetricsF(title).height();
    const QRectF header(inner.left(), inner.top(), inner.width(), shown.height);
    p.setFont(title);
    p.setPen(Theme::textPrimary().resolve(scheme));
    for (int i = 0; i < shown.title.size(); ++i) {
        p.drawText(place(QRectF(header.left(), header.top() + titleLine * i, shown.titleWidth, titleLine)),
                   leading | Qt::AlignVCenter, shown.title[i]);
    }

    // The usage keeps to one line beside the name's first, shrinking to 70 % of its size before
    // it is cut short.
    const QString usage = sidebar::diskUsageText(m_disk);
    const qreal usageWidth = shown.usageWidth;
    QFont usageFont = Theme::monospaceFont(10);
    const qreal natural = FixedWidthText::advance(usageFont, usage);
    if (natural > usageWidth && natural > 0)
        usageFont.setPixelSize(std::max(1, int(10 * std::max(kUsageShrink, usageWidth / natural))));
    p.setFont(usageFont);
    p.setPen(Theme::textSecondary().resolve(scheme));
    FixedWidthText::draw(p, place(QRectF(header.right() - usageWidth, header.top(), usageWidth, titleLine)),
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

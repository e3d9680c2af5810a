#include "ui/PastelBackdrop.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

struct Glow {
    const char16_t* hex;
    qreal opacityFactor;
    qreal frameWidth;    // of W
    qreal blurRadius;
    qreal centreX;       // of W, from the leading edge
    qreal centreY;       // of H
};

// The circles' centres follow from a 0.7 W wide stack at the top leading corner, each circle
// centred in it and then offset.
constexpr Glow kGlows[] = {
    {u"C9C2FF", 1.0, 0.7, 120, 0.8, 0.25},
    {u"FFD3E2", 0.8, 0.5, 120, 0.25, 1.05},
    {u"BFE3FF", 0.7, 0.45, 110, 1.05, 1.1},
};

// A disc of radius R blurred with a Gaussian of deviation sigma, as a radial gradient: its
// alpha at distance r is the share of the blur kernel that falls inside the disc, which for
// a large disc is close to the one-dimensional edge profile.
QRadialGradient blurredDisc(QPointF centre, qreal radius, qreal sigma, const QColor& color)
{
    const qreal outer = radius + 3 * sigma;
    QRadialGradient gradient(centre, outer);
    constexpr int kStops = 24;
    for (int i = 0; i <= kStops; ++i) {
        const qreal r = outer * i / kStops;
        const qreal coverage = i == kStops ? 0.0 : 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0)));
        gradient.setColorAt(qreal(i) / kStops, withOpacity(color, std::min(1.0, coverage)));
    }
    return gradient;
}

} // namespace

PastelBackdrop::PastelBackdrop(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

QImage PastelBackdrop::render(QSize size, ColorScheme scheme, Qt::LayoutDirection direction)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::background().resolve(scheme));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal w = size.width(), h = size.height();
    const qreal base = scheme == ColorScheme::dark ? 0.22 : 0.55;
    for (const Glow& glow : kGlows) {
        const qreal diameter = std::min(glow.frameWidth * w, h);
        const qreal sigma = glow.blurRadius / 2;
        const qreal x = direction == Qt::RightToLeft ? w - glow.centreX * w : glow.centreX * w;
        const QPointF centre(x, glow.centreY * h);
        const QColor color = withOpacity(colorFromHex(glow.hex), base * glow.opacityFactor);
        p.fillRect(image.rect(), blurredDisc(centre, diameter / 2, sigma, color));
    }
    return image;
}

void PastelBackdrop::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    if (m_cache.isNull() || m_cacheSize != size() || m_cacheScheme != scheme || m_cacheDirection != layoutDirection()) {
        m_cache = render(size(), scheme, layoutDirection());
        m_cacheSize = size();
        m_cacheScheme = scheme;
        m_cacheDirection = layoutDirection();
    }
    QPainter p(this);
    p.drawImage(0, 0, m_cache);
}

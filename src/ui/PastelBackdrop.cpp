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

// 16-bit channels brought down to 8 with an ordered dither: a glow spanning hundreds of pixels
// moves only a few steps of 8 bits, and plain rounding would show those steps as bands.
static QImage ditheredTo8Bit(const QImage& deep)
{
    // An 8×8 Bayer matrix: thresholds spread evenly, so a flat area keeps its mean exactly.
    static constexpr int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
    };
    QImage out(deep.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < deep.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgba64*>(deep.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < deep.width(); ++x) {
            // The threshold, (b + ½) / 64 of one 8-bit step, is added before rounding down.
            const quint32 offset = quint32(2 * kBayer[y & 7][x & 7] + 1) * 65535 / 128;
            const auto channel = [offset](quint16 value) {
                return int(std::min<quint32>(255, (quint32(value) * 255 + offset) / 65535));
            };
            const QRgba64 c = in[x];
            line[x] = qRgba(channel(c.red()), channel(c.green()), channel(c.blue()), channel(c.alpha()));
        }
    }
    return out;
}

QImage PastelBackdrop::render(QSize size, ColorScheme scheme, Qt::LayoutDirection direction)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGBA64_Premultiplied);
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
    p.end();
    return ditheredTo8Bit(image);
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

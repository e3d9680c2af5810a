#include "ui/PastelBackdrop.h"

#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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

// A disc of radius R blurred with a Gaussian of deviation sigma: its alpha at distance r is the
// share of the blur kernel that falls inside the disc, which for a large disc is close to the
// one-dimensional edge profile. Nothing is left beyond three deviations past the rim.
double blurredDiscCoverage(double r, double radius, double sigma)
{
    if (r >= radius + 3 * sigma)
        return 0;
    return std::min(1.0, 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0))));
}

// Premultiplied, 0 to 1 a channel.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The glows change over a hundred pixels or more, so they are worked out exactly on a coarse grid
// of this pitch and filled in between linearly; the difference is far under one 8-bit step.
constexpr int kGridPitch = 8;
static_assert(kGridPitch == 8, "a grid cell spans one row of the dither matrix");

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
    size = size.expandedTo(QSize(1, 1));
    const int w = size.width(), h = size.height();
    const QColor background = Theme::background().resolve(scheme);
    const double base = scheme == ColorScheme::dark ? 0.22 : 0.55;
    struct Disc {
        double x, y, radius, sigma;
        Rgba color;   // straight colour with the glow's full opacity
    };
    std::vector<Disc> discs;
    for (const Glow& glow : kGlows) {
        const QColor color = colorFromHex(glow.hex);
        const double cx = direction == Qt::RightToLeft ? w - glow.centreX * w : glow.centreX * w;
        discs.push_back({cx, glow.centreY * h, std::min(glow.frameWidth * w, double(h)) / 2, glow.blurRadius / 2,
                         {float(color.redF()), float(color.greenF()), float(color.blueF()),
                          float(base * glow.opacityFactor)}});
    }
    // The exact colour at a point: the background with each glow laid over it in turn.
    const float ba = float(background.alphaF());
    const Rgba ground{float(background.redF()) * ba, float(background.greenF()) * ba, float(background.blueF()) * ba, ba};
    const auto exact = [&](double x, double y) {
        Rgba c = ground;
        for (const Disc& d : discs) {
            const float a = d.color.a * float(blurredDiscCoverage(std::hypot(x - d.x, y - d.y), d.radius, d.sigma));
            c = {d.color.r * a + c.r * (1 - a), d.color.g * a + c.g * (1 - a), d.color.b * a + c.b * (1 - a),
                 a + c.a * (1 - a)};
        }
        return c;
    };
    // Grid point (i, j) stands at the centre of pixel (i·pitch, j·pitch); one more column and row
    // than needed, so every pixel has a point on each side.
    const int columns = (w - 1) / kGridPitch + 2, rows = (h - 1) / kGridPitch + 2;
    std::vector<Rgba> grid(std::size_t(columns) * rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            grid[std::size_t(j) * columns + i] = exact(i * kGridPitch + 0.5, j * kGridPitch + 0.5);

    // Brought down to 8 bits a channel with an ordered dither: a glow spanning hundreds of pixels
    // moves only a few 8-bit steps, and plain rounding would show those steps as bands. An 8×8
    // Bayer matrix spreads its thresholds evenly, so a flat area keeps its mean exactly.
    static constexpr int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
    };
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<Rgba> line(columns);
    for (int y = 0; y < h; ++y) {
        const int j = y / kGridPitch;
        const float ty = float(y - j * kGridPitch) / kGridPitch;
        const Rgba* above = &grid[std::size_t(j) * columns];
        const Rgba* below = above + columns;
        for (int i = 0; i < columns; ++i)
            line[i] = {above[i].r + (below[i].r - above[i].r) * ty, above[i].g + (below[i].g - above[i].g) * ty,
                       above[i].b + (below[i].b - above[i].b) * ty, above[i].a + (below[i].a - above[i].a) * ty};
        // The threshold, (b + ½) / 64 of one 8-bit step, is added before rounding down; the
        // channels run in 16.16 fixed point of 8-bit steps from one grid point to the next.
        int threshold[8];
        for (int k = 0; k < 8; ++k)
            threshold[k] = (2 * kBayer[y & 7][k] + 1) * 65536 / 128;
        auto* pixels = reinterpret_cast<QRgb*>(out.scanLine(y));
        constexpr float kScale = 255.0F * 65536.0F;
        // The background is opaque, and so is every pixel of the backdrop.
        for (int i = 0, x = 0; x < w; ++i) {
            const Rgba& l = line[i];
            const Rgba& r = line[i + 1];
            int red = int(l.r * kScale), green = int(l.g * kScale), blue = int(l.b * kScale);
            const int dr = int((r.r - l.r) * kScale) / kGridPitch, dg = int((r.g - l.g) * kScale) / kGridPitch;
            const int db = int((r.b - l.b) * kScale) / kGridPitch;
            // A cell starts on a multiple of the pitch, so its k-th pixel takes the k-th threshold.
            for (int k = 0; k < kGridPitch && x < w; ++k, ++x) {
                const int t = threshold[k];
                pixels[x] = 0xff000000U | quint32((red + t) >> 16) << 16 | quint32((green + t) >> 16) << 8
                    | quint32((blue + t) >> 16);
                red += dr;
                green += dg;
                blue += db;
            }
        }
    }
    return out;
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

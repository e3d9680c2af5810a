/*
 * Renders soft drop shadows and keeps one placed beneath a widget. A rounded shape is drawn, its
 * alpha blurred, and the result cached as a black mask; painting tints a copy and either draws it
 * whole or stretches a small one over a larger shape. The shadow widget is a sibling of its
 * target, since a child could not paint outside it. It filters the target's events to follow its
 * geometry, visibility and parent, and asks for the spec again at each placement and each paint.
 */
#include "ui/SoftShadow.h"

#include <QCache>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box-blur pass over the alpha of every row (or column), radius r.
void boxBlurLines(std::vector<float>& alpha, int width, int height, int r, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<float> line(std::size_t(length), 0.0f);
    const float scale = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> float& {
            return horizontal ? alpha[std::size_t(l * width + i)] : alpha[std::size_t(i * width + l)];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? at(i) : 0.0f;
        for (int i = 0; i < length; ++i) {
            // Results go to a separate buffer because the sum still has to subtract the unblurred
            // values behind i; writing in place would corrupt it.
            line[std::size_t(i)] = sum * scale;
            const int out = i - r, in = i + r + 1;
            if (out >= 0)
                sum -= at(out);
            if (in < length)
                sum += at(in);
        }
        for (int i = 0; i < length; ++i)
            at(i) = line[std::size_t(i)];
    }
}

QPainterPath roundedPath(const QRectF& rect, qreal cornerRadius)
{
    QPainterPath path;
    // A negative corner radius asks for a capsule: half the shorter side.
    const qreal radius = cornerRadius < 0 ? std::min(rect.width(), rect.height()) / 2 : cornerRadius;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QImage blurredShadowMask(QSize size, qreal cornerRadius, qreal blurRadius, qreal devicePixelRatio)
{
    static QCache<QString, QImage> cache(8 * 1024 * 1024);   // bytes
    const QString key = QStringLiteral("%1x%2/%3/%4/%5").arg(size.width()).arg(size.height())
                            .arg(cornerRadius).arg(blurRadius).arg(devicePixelRatio);
    // The returned image shares its pixels with the cached one until somebody writes to it, and
    // then the writer gets its own copy.
    if (const QImage* hit = cache.object(key))
        return *hit;

    // Room on every side for the blur to fade out, in logical pixels; the image itself is sized in
    // device pixels.
    const int pad = int(std::ceil(blurRadius));
    const QSize full = (size + QSize(2 * pad, 2 * pad)) * devicePixelRatio;
    QImage shape(full, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(devicePixelRatio, devicePixelRatio);
        p.fillPath(roundedPath(QRectF(pad, pad, size.width(), size.height()), cornerRadius), Qt::black);
    }
    // Three box passes approximate a Gaussian whose spread matches the blur radius.
    const int w = full.width(), h = full.height();
    std::vector<float> alpha(std::size_t(w * h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y * w + x)] = float(qAlpha(row[x]));
    }
    // Three passes spread the edge by three box radii, which matches the padding: a blur of 12 at
    // ratio 2 gives a box of 8, and 3 × 8 = 24 device pixels, the same as 12 × 2.
    const int box = std::max(1, int(std::lround(blurRadius * devicePixelRatio / 3.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurLines(alpha, w, h, box, true);
        boxBlurLines(alpha, w, h, box, false);
    }
    QImage mask(full, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = std::clamp(int(std::lround(alpha[std::size_t(y * w + x)])), 0, 255);
            row[x] = qRgba(0, 0, 0, a);
        }
    }
    mask.setDevicePixelRatio(devicePixelRatio);
    // The cache owns this copy and may delete it at once if it costs more than the whole cache
    // allows, so the local mask is what gets returned.
    cache.insert(key, new QImage(mask), int(mask.sizeInBytes()));
    return mask;
}

void paintSoftShadow(QPainter& painter, const QRectF& shape, const ShadowSpec& spec, qreal dpr)
{
    if (spec.color.alpha() == 0 || shape.width() <= 0 || shape.height() <= 0)
        return;
    const int pad = int(std::ceil(spec.blurRadius));
    const QRectF moved = shape.translated(spec.offset);
    // Takes the mask by value, so tinting detaches from the cached pixels and the black mask stays
    // reusable for other colours. SourceIn keeps the mask's alpha, scaled by the colour's own.
    const auto tinted = [&](QImage mask) {
        QPainter tint(&mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), QSizeF(mask.size()) / dpr), spec.color);
        return mask;
    };

    const int corner = spec.cornerRadius < 0 ? -1 : int(std::ceil(spec.cornerRadius));
    // With a corner of 10 and a pad of 12 this is 46. Capsules, and shapes smaller than this
    // either way, have no plain stretch of edge to repeat and get a mask of their own size.
    const int small = 2 * (corner + pad) + 2;   // straight edges long enough to show the plain fall-off
    const QSize size = shape.size().toSize();
    if (corner < 0 || size.width() < small || size.height() < small) {
        painter.drawImage(moved.topLeft() - QPointF(pad, pad),
                          tinted(blurredShadowMask(size, spec.cornerRadius, spec.blurRadius, dpr)));
        return;
    }

    // Corners come from the small mask as they are; the edges and the middle are stretched
    // along their length, where a blurred straight edge does not change.
    const QImage mask = tinted(blurredShadowMask(QSize(small, small), spec.cornerRadius, spec.blurRadius, dpr));
    const qreal full = small + 2 * pad;
    // A slice spans the outer padding, the corner and the blur's reach inward: 10 + 24 = 34 of a
    // full 70, leaving a middle strip of 2 to stretch. One cached mask thus serves every larger
    // size.
    const qreal slice = corner + 2 * pad;
    const qreal sx[] = {0, slice, full - slice, full};
    const QRectF outer = moved.adjusted(-pad, -pad, pad, pad);
    const qreal tx[] = {outer.left(), outer.left() + slice, outer.right() - slice, outer.right()};
    const qreal ty[] = {outer.top(), outer.top() + slice, outer.bottom() - slice, outer.bottom()};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Source rectangles count the image's device pixels, target rectangles the painter's
            // logical ones, hence the ratio on this side only.
            const QRectF source(sx[column] * dpr, sx[row] * dpr, (sx[column + 1] - sx[column]) * dpr,
                                (sx[row + 1] - sx[row]) * dpr);
            const QRectF target(tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row]);
            painter.drawImage(target, mask, source);
        }
    painter.restore();
}

SoftShadow::SoftShadow(QWidget* target, std::function<ShadowSpec()> spec)
    // Until the target has a parent the shadow waits, hidden, inside the target.
    : QWidget(target->parentWidget() ? target->parentWidget() : target)
    , m_target(target)
    , m_spec(std::move(spec))
{
    // As a sibling, the shadow would outlive its target under the same parent, so it has to be
    // told to go.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    // The shadow reaches beyond the target over its surroundings, and clicks there must still get
    // through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    attach();
}

void SoftShadow::refresh()
{
    update();
}

void SoftShadow::attach()
{
    if (!m_target)
        return;
    QWidget* home = m_target->parentWidget() ? m_target->parentWidget() : m_target.data();
    if (parentWidget() != home)
        setParent(home);
    // Needed after a change of parent too, because setParent() hides the widget; this shows it
    // again and restacks it.
    follow();
}

void SoftShadow::follow()
{
    // Stacking under the target works only between siblings, so a shadow still housed inside its
    // target stays hidden.
    if (!m_target || parentWidget() == m_target) {
        hide();
        return;
    }
    const ShadowSpec spec = m_spec();
    // The extra pixel covers the rounding of the offset below, while painting uses the exact one.
    // A blur of 12 and an offset of (0, 4) put the shadow of a 100 × 40 target at (20, 20) on a
    // 126 × 66 area at (7, 11).
    const int pad = int(std::ceil(spec.blurRadius)) + 1;
    const QRect area = m_target->geometry().translated(spec.offset.toPoint()).adjusted(-pad, -pad, pad, pad);
    setGeometry(area);
    setVisible(m_target->isVisibleTo(parentWidget()) || m_target->isVisible());
    stackUnder(m_target);
    update();
}

bool SoftShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Enabled state and palette move nothing, but the spec callback may answer differently
        // after them.
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
            follow();
            break;
        case QEvent::ParentChange:
            attach();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoftShadow::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    const ShadowSpec spec = m_spec();
    if (spec.color.alpha() == 0 || m_target->width() <= 0 || m_target->height() <= 0)
        return;
    QPainter p(this);
    // Both positions are in the shared parent's coordinates, so their difference is the target's
    // place within this widget.
    paintSoftShadow(p, QRectF(m_target->pos() - pos(), QSizeF(m_target->size())), spec, devicePixelRatioF());
}

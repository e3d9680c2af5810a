#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

// What a shadow looks like at this moment: colour with its opacity, blur radius and offset.
struct ShadowSpec {
    QColor color;          // alpha 0 means no shadow
    qreal blurRadius = 0;
    QPointF offset;
    qreal cornerRadius = 0;   // of the rounded rectangle casting it; < 0 for a capsule
};

// The alpha mask of a rounded rectangle of `size` blurred by `blurRadius`, padded by the
// radius on every side. Built once per size and kept in a small process-wide cache, so cards
// never blur while painting.
QImage blurredShadowMask(QSize size, qreal cornerRadius, qreal blurRadius, qreal devicePixelRatio);

// Paints the shadow of a rounded rectangle `shape` as `spec` says (the offset is applied
// here). A shape larger than its corners is drawn in nine slices of one small cached mask per
// corner radius and blur, so resizing a card never blurs anything again.
void paintSoftShadow(QPainter& painter, const QRectF& shape, const ShadowSpec& spec, qreal devicePixelRatio);

// Paints a shadow under `target` without taking part in layout: a sibling widget just below
// the target in stacking order that follows its geometry and visibility. The shadow function
// is asked at every paint, so it can follow the scheme and the target's state.
class SoftShadow : public QWidget {
    Q_OBJECT
public:
    SoftShadow(QWidget* target, std::function<ShadowSpec()> spec);

    // Call when the shadow function's answer changed (enabled state, scheme).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attach();
    void follow();

    QPointer<QWidget> m_target;
    std::function<ShadowSpec()> m_spec;
};

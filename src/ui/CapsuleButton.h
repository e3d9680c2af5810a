#pragma once

#include "ui/ColorScheme.h"

#include <QAbstractButton>

class QVariantAnimation;

// The shared body of the kit's capsule buttons: a label (an optional leading symbol and a
// text) padded inside a capsule, and a pressed state that can ease in and out. Subclasses
// paint the capsule and choose the label's colour.
class CapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& text, const QString& symbol, QFont font, int horizontalPadding,
                  int verticalPadding, QWidget* parent);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // Puts the symbol after the text (an arrow that points onwards) instead of before it.
    void setSymbolTrailing(bool trailing);
    // At least this tall, the label centred: a secondary button beside a primary one takes the
    // primary's height, so the two stand as a pair.
    void setMinimumCapsuleHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // 0 released … 1 pressed; eases over 0.12 s unless motion is reduced.
    qreal pressProgress() const { return m_pressProgress; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the capsule behind the label, in the painter's current opacity and transform.
    virtual void paintCapsule(QPainter& painter, const QRectF& capsule, ColorScheme scheme) = 0;
    virtual QColor labelColor(ColorScheme scheme) const = 0;
    // The whole button's opacity and scale at this moment.
    virtual qreal paintOpacity() const;
    virtual qreal paintScale() const { return 1.0; }
    // The focus ring around the capsule; the accent ring of every control unless a fill asks for more.
    virtual void paintFocusRing(QPainter& painter, const QRectF& capsule, ColorScheme scheme) const;

private:
    void animatePress(bool pressed);

    QString m_symbol;
    bool m_symbolTrailing = false;
    QFont m_font;
    int m_hPad;
    int m_vPad;
    int m_minimumHeight = 0;
    qreal m_pressProgress = 0;
    QVariantAnimation* m_pressAnimation = nullptr;
};

#pragma once

#include <QProxyStyle>

// The look of every stock control the screens use: check and radio boxes, push and tool buttons,
// line edits, spin and combo boxes, scroll bars, menus and tool tips. Fusion lays them out; this
// draws them from the theme's tokens, so each control's outline (or its fill, where the fill is
// what marks it out) stands at least 3:1 from the surface around it in both schemes, as the
// kit's own controls do. The scheme is the one of the palette the control is drawn with.
// Scroll bars have no arrow buttons: a slim track with a rounded handle.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    // Labels and buttons in the fixed-width face join the letters of Arabic words (FixedWidthText).
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // Corner radius of fields, spin and combo boxes and push buttons.
    static constexpr qreal kFieldRadius = 7;
};

/*
 * Draws a checkable button as a chevron and a title, leaving the toggling to QAbstractButton. The
 * constructor stores the text and font that sizing and painting read back. Both derive the same
 * glyph size and gap, so they must change together or the title may be cut.
 */
#include "ui/DisclosureButton.h"

#include "ui/KeyboardAccess.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kGap = 6;

} // namespace

DisclosureButton::DisclosureButton(const QString& text, const QFont& font, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(font);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize DisclosureButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal glyph = Symbols::glyphSizeForText(font().pixelSize());
    return QSize(int(std::ceil(glyph + kGap + metrics.horizontalAdvance(text()))) + 2,
                 int(std::ceil(std::max(glyph, metrics.height()))) + 4);
}

void DisclosureButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const qreal glyph = Symbols::glyphSizeForText(font().pixelSize());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At width 200 with a 12-pixel glyph, the chevron starts at 0 and the title at 18; right to
    // left, the chevron starts at 188 and the title ends at 182.
    const QRectF chevron(rtl ? width() - glyph : 0, (height() - glyph) / 2, glyph, glyph);
    Symbols::draw(p, chevron, isChecked() ? u"chevron.down"_sym : u"chevron.right"_sym,
                  Theme::textSecondary().resolve(scheme), glyph, layoutDirection());
    const QRectF label = rtl ? QRectF(0, 0, width() - glyph - kGap, height())
                             : QRectF(glyph + kGap, 0, width() - glyph - kGap, height());
    p.setPen(Theme::textPrimary().resolve(scheme));
    p.setFont(font());
    // The side is already chosen by `rtl`; without AlignAbsolute, Qt would swap it again in a
    // right-to-left layout.
    p.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, text());
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 4, scheme);
}

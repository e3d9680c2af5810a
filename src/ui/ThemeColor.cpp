#include "ui/ThemeColor.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

QColor colorFromHex(QStringView text)
{
    QString digits = text.trimmed().toString().toUpper();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);

    // Leading hex digits only (after an optional "0X", as hex scanners allow), as an unsigned
    // 64-bit value that saturates on overflow; whatever follows them is ignored.
    QStringView scan = digits;
    if (scan.startsWith(u"0X") && scan.size() > 2 && isHexDigit(scan[2]))
        scan = scan.mid(2);
    quint64 value = 0;
    for (QChar c : scan) {
        const int digit = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0'
                          : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                                                                           : -1;
        if (digit < 0)
            break;
        value = value > (~quint64(0) >> 4) ? ~quint64(0) : (value << 4) | quint64(digit);
    }

    // The length decides the layout, not the number of digits read.
    const auto byte = [value](int shift) { return int((value >> shift) & 0xFF); };
    if (digits.size() == 8)
        return QColor::fromRgb(byte(24), byte(16), byte(8), byte(0));
    return QColor::fromRgb(byte(16), byte(8), byte(0));
}

QColor ThemeColor::resolve(ColorScheme scheme) const
{
    switch (scheme) {
    case ColorScheme::dark:
        return m_dark;
    case ColorScheme::light:
        return m_light;
    }
    return m_light;
}

QColor ThemeColor::resolve(ColorScheme scheme, qreal opacity) const
{
    return withOpacity(resolve(scheme), opacity);
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

ThemeColor fadedColor(const ThemeColor& color, qreal opacity)
{
    const auto hex = [opacity](const QColor& c) {
        const QColor faded = withOpacity(c, opacity);
        return QStringLiteral("%1%2%3%4")
            .arg(faded.red(), 2, 16, QLatin1Char('0'))
            .arg(faded.green(), 2, 16, QLatin1Char('0'))
            .arg(faded.blue(), 2, 16, QLatin1Char('0'))
            .arg(faded.alpha(), 2, 16, QLatin1Char('0'));
    };
    return ThemeColor(hex(color.resolve(ColorScheme::dark)), hex(color.resolve(ColorScheme::light)));
}

ColorScheme schemeOf(const QWidget& widget)
{
    // A widget painted on a gradient or picture says nothing about the scheme: ask the nearest
    // ancestor with a plain background, else the application.
    const QWidget* w = &widget;
    while (w && w->palette().brush(QPalette::Window).style() != Qt::SolidPattern)
        w = w->parentWidget();
    return schemeOf(w ? w->palette() : QGuiApplication::palette());
}

ColorScheme schemeOf(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

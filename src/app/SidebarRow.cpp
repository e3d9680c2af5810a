/*
 * Paints one destination row by hand and presents it to screen readers as a selectable list item.
 * The checked state alone drives the selected look, the accessible selected flag and the event
 * sent on a toggle. A click leaves that state as it is, because nextCheckState does nothing, so
 * whoever owns the row has to set it. The size hints add up the same paddings that paintEvent lays
 * out with, so the two must change together.
 */
#include "app/SidebarRow.h"

#include "common/Localized.h"
#include "ui/KeyboardAccess.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kInsetV = 1;     // between rows
constexpr int kPadH = 10;
constexpr int kPadV = 7;
constexpr int kCompactPadV = 3;
constexpr int kCompactLine = 17;
constexpr int kSymbolFrame = 20;
constexpr int kSpacing = 10;
constexpr int kTextSize = 13;

QFont titleFont(bool selected)
{
    return Theme::font(kTextSize, selected ? QFont::DemiBold : QFont::Medium);
}

// The row's shadow, a few widening translucent outlines: cheap enough to paint on every frame.
void paintSoftShadow(QPainter& p, const QRectF& shape, qreal radius, QColor color, qreal blur, qreal dy)
{
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        // The widest layer is painted first and each has a quarter of the alpha, so the layers add
        // up towards the shape. A blur of 6 grows them by 3, 2.25, 1.5 and 0.75. The caller must
        // have cleared the pen, or every layer would get a stroked edge.
        const qreal grow = blur * i / steps / 2;
        QColor layer = color;
        layer.setAlphaF(color.alphaF() / steps);
        p.setBrush(layer);
        p.drawRoundedRect(shape.adjusted(-grow, -grow + dy, grow, grow + dy), radius + grow, radius + grow);
    }
}

// A row is a page of the sidebar's list, the one shown selected: not a check box, which its
// checked state would make of it.
class SidebarRowAccessible : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const SidebarRow*>(widget())->isChecked();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        // Goes through click(), so an assistive press takes the same path as a mouse click and
        // likewise leaves the checked state alone.
        if (name == pressAction())
            static_cast<SidebarRow*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* sidebarRowFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<SidebarRow*>(object))
        return new SidebarRowAccessible(row);
    // Null tells Qt that this factory does not handle the object, so it goes on to the others.
    return nullptr;
}

} // namespace

SidebarRow::SidebarRow(NavItem item, QWidget* parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    // A function-level static runs once, so the factory is installed with the first row and not
    // again for later ones. The comma supplies a value, as installFactory returns none.
    static const bool factoryInstalled = (QAccessible::installFactory(&sidebarRowFactory), true);
    Q_UNUSED(factoryInstalled);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(rawValue(item));
    setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*this);
    // The shown page is the selected one of the list: a screen reader is told when that changes.
    connect(this, &QAbstractButton::toggled, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessible::State changed;
        // In a state change event a set flag means "this flag changed", not its new value, so it
        // is true for deselection as well.
        changed.selected = true;
        QAccessibleStateChangeEvent selected(this, changed);
        QAccessible::updateAccessibility(&selected);
    });
    retranslate();
}

void SidebarRow::retranslate()
{
    setText(localized(titleKey(m_item)));
    setAccessibleName(text());
    updateGeometry();
    update();
}

void SidebarRow::setCompact(bool compact, int height)
{
    if (compact == m_compact && height == m_compactHeight)
        return;
    m_compact = compact;
    m_compactHeight = height;
    updateGeometry();
    update();
}

int SidebarRow::heightFor(bool compact) const
{
    // Compact rows give the title the line its letters need rather than the face's full line,
    // which CJK faces make taller still.
    const int line = QFontMetrics(titleFont(true)).height();
    // With a 16 pixel line a roomy row takes 2 + 14 + 16 = 32 and a compact one 2 + 6 + 16 = 24. A
    // 20 pixel line counts as 17 when compact, which gives 25.
    return kInsetV * 2 + (compact ? kCompactPadV * 2 + std::min(line, kCompactLine) : kPadV * 2 + line);
}

QSize SidebarRow::sizeHint() const
{
    // Measured in the selected weight whatever the state, so checking a row does not change its
    // hint and move its neighbours.
    const QFontMetrics metrics(titleFont(true));
    // A stored height of 0 means none was given, and the compact height is worked out instead.
    const int height = m_compact && m_compactHeight > 0 ? m_compactHeight : heightFor(m_compact);
    return {kPadH * 2 + kSymbolFrame + kSpacing + metrics.horizontalAdvance(text()), height};
}

QSize SidebarRow::minimumSizeHint() const
{
    // Leaves 40 pixels for the title; paintEvent elides what does not fit.
    return {kPadH * 2 + kSymbolFrame + kSpacing + 40, sizeHint().height()};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    const bool selected = isChecked();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF body = QRectF(rect()).adjusted(0, kInsetV, 0, -kInsetV);

    if (selected) {
        p.setPen(Qt::NoPen);
        // The shadow has to come before the surface, which covers its middle and leaves only the
        // rim visible.
        paintSoftShadow(p, body, 10, withOpacity(colorFromHex(u"3B2F8F"), 0.1), 6, 2);
        p.setBrush(Theme::surface().resolve(scheme));
        p.drawRoundedRect(body, 10, 10);
    }
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, body, 10, scheme);

    // Laid out left to right, then mirrored for right-to-left text.
    QRectF symbol(kPadH, body.top(), kSymbolFrame, body.height());
    // In a row 244 wide the title starts at 40 and is 194 wide, ending at 234, one padding short
    // of the edge.
    QRectF title(symbol.right() + kSpacing, body.top(), body.width() - kPadH * 2 - kSymbolFrame - kSpacing,
                 body.height());
    if (rtl) {
        // The old right edge gives the new left one: at width 244 a symbol from 10 to 30 moves to
        // 214 to 234.
        symbol.moveLeft(width() - symbol.right());
        title.moveLeft(width() - title.right());
    }
    const QColor symbolColor = selected ? Theme::accent().resolve(scheme) : Theme::textSecondary().resolve(scheme);
    Symbols::draw(p, symbol, ::icon(m_item), symbolColor, Symbols::glyphSizeForText(12), layoutDirection());

    const QFont font = titleFont(selected);
    p.setFont(font);
    p.setPen(Theme::textPrimary().resolve(scheme));
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(title.width()));
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}

/*
 * Draws check boxes, buttons, fields, menus, tool tips and scroll bars in the theme's colours, and
 * hands whatever it does not handle to the Fusion style it wraps. A drawing call takes the light
 * or dark scheme from the option's palette, then outlineOf picks a stroke from the control's state
 * and drawBox paints it. The size and rectangle methods answer separate calls, so room reserved
 * there has to match what the drawing uses: both sides share the constants and
 * hasTrailingMenuChevron. Nothing is remembered between calls; the option passed in and the theme
 * decide the result.
 */
#include "ui/KitStyle.h"

#include "ui/CheckBox.h"
#include "ui/FixedWidthText.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

constexpr int kScrollBarExtent = 10;
// Used twice, as the lower limit in scrollBarRect and as the answer to PM_ScrollBarSliderMin, so
// the handle that is laid out agrees with the metric the style reports.
constexpr int kScrollBarSliderMin = 28;
constexpr int kIndicatorSize = 16;
// Between a field's rounded outline and its text.
constexpr int kTextInset = 4;

// hovered and focused below both include this test, so a disabled control falls through outlineOf
// to the plain control stroke even if its option still carries the mouse-over or focus flag.
bool enabled(const QStyleOption& option) { return option.state & QStyle::State_Enabled; }
bool hovered(const QStyleOption& option) { return enabled(option) && (option.state & QStyle::State_MouseOver); }
bool focused(const QStyleOption& option) { return enabled(option) && (option.state & QStyle::State_HasFocus); }

// A rounded box with its outline drawn inside it: a 1 px outline sits on pixel centres, the
// 2 px focus outline covers whole pixels, so neither is smeared by antialiasing.
void drawBox(QPainter& p, const QRectF& rect, qreal radius, const QBrush& fill, const QColor& outline, qreal width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles its path, half the width on each side, so the path moves in by that half.
    // A 100 by 30 box with a 1 px outline gets a path of 99 by 29 starting at 0.5.
    const qreal inset = width / 2;
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    // A radius above half the shorter side would make the corners overlap. A box 10 px high with a
    // 1 px outline leaves 9, so a radius of 6 is cut to 4.5.
    const qreal corner = std::min(radius, std::min(r.width(), r.height()) / 2);
    // Callers pass Qt::transparent for a fill with no outline. Its width still insets the shape,
    // so a surface painted first under a 1 px outline covers the same area as the tinted box drawn
    // over it.
    p.setPen(outline.alpha() > 0 ? QPen(outline, width) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(r, corner, corner);
    p.restore();
}

// The outline of a field or button: the control stroke at rest, the accent while the pointer is
// over it, a thicker accent with the keyboard focus.
struct Outline {
    QColor color;
    // 2 occurs only with the focus; PE_PanelButtonCommand relies on that when it tests for a width
    // below 2.
    qreal width;
};

Outline outlineOf(const QStyleOption& option, ColorScheme scheme)
{
    // Focus is tested before the pointer, so a control that has both keeps the thicker outline and
    // does not lose its focus mark when the mouse passes over it.
    if (focused(option))
        return {Theme::accent().resolve(scheme), 2};
    if (hovered(option))
        return {Theme::accent().resolve(scheme), 1};
    return {Theme::controlStroke().resolve(scheme), 1};
}

// A tool button that opens its menu at once shows it by a chevron after its text.
constexpr int kMenuChevronRoom = 14;
// Left free at both ends of a tool button that has a trailing chevron. sizeFromContents adds it
// twice and drawComplexControl takes it off twice, so the two must change together.
constexpr int kToolButtonPadding = 4;

// Decides both whether sizeFromContents widens the button and whether drawComplexControl paints
// the chevron. Testing something else in either place would leave an empty gap or squeeze the
// text. Buttons with a separate menu part, with only an icon or with no text stay with the base
// style.
bool hasTrailingMenuChevron(const QStyleOptionToolButton& tool)
{
    return (tool.features & QStyleOptionToolButton::HasMenu) && !(tool.features & QStyleOptionToolButton::MenuButtonPopup)
           && tool.toolButtonStyle != Qt::ToolButtonIconOnly && !tool.text.isEmpty();
}

// A small open chevron pointing `direction`, centred in `box`.
void drawChevron(QPainter& p, const QRectF& box, Qt::ArrowType direction, const QColor& color, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    // The chevron is `size` long across its opening and half that deep: for size 8, h is 4 and q
    // is 2, so a down chevron spans 8 by 4 around the centre of the box.
    const qreal h = size / 2;
    const qreal q = size / 4;
    QPainterPath path;
    switch (direction) {
    case Qt::UpArrow:
        path.moveTo(c.x() - h, c.y() + q);
        path.lineTo(c.x(), c.y() - q);
        path.lineTo(c.x() + h, c.y() + q);
        break;
    case Qt::LeftArrow:
        path.moveTo(c.x() + q, c.y() - h);
        path.lineTo(c.x() - q, c.y());
        path.lineTo(c.x() + q, c.y() + h);
        break;
    case Qt::RightArrow:
        path.moveTo(c.x() - q, c.y() - h);
        path.lineTo(c.x() + q, c.y());
        path.lineTo(c.x() - q, c.y() + h);
        break;
    case Qt::DownArrow:
    // Having no direction is drawn as the down chevron, so the path is not left empty.
    case Qt::NoArrow:
        path.moveTo(c.x() - h, c.y() - q);
        path.lineTo(c.x(), c.y() + q);
        path.lineTo(c.x() + h, c.y() - q);
        break;
    }
    p.drawPath(path);
    p.restore();
}

// The largest square of whole pixels centred in `rect`, so outlines drawn half a pixel inside it
// fall on pixel centres.
QRectF centredSquare(const QRect& rect)
{
    // Integer division keeps the corner on a whole pixel: in a rectangle 20 by 17 the side is 17
    // and the left offset is 3 / 2 = 1, not 1.5.
    const int side = std::min(rect.width(), rect.height());
    return QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
}

// Scroll bars without arrow buttons: the groove is the whole bar and the handle's length shows
// the share of the content in view.
QRect scrollBarRect(const QStyleOptionSlider& bar, QStyle::SubControl part)
{
    const QRect r = bar.rect;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    int sliderLength = length;
    // With nothing to scroll the handle keeps the full length. Skipping the division also avoids
    // dividing by zero when the range and the page step are both 0.
    if (bar.maximum != bar.minimum) {
        // Widened before subtracting, because the distance between two int limits can exceed what
        // an int holds; the product below needs the same room.
        const qint64 range = qint64(bar.maximum) - qint64(bar.minimum);
        // The page's share of the whole content, which is the range plus one page. For 0 to 900
        // with a page of 100 on a bar 300 long: 100 * 300 / 1000 = 30.
        sliderLength = int(qint64(bar.pageStep) * length / (range + bar.pageStep));
        // A handle for very long content stays big enough to grab: with a maximum of 9900 the
        // share would be 3 and becomes 28. On a bar shorter than 28 the lower limit drops to the
        // bar's length, since std::clamp needs its lower limit not to exceed the upper one.
        sliderLength = std::clamp(sliderLength, std::min(kScrollBarSliderMin, length), length);
    }
    // The handle travels over the length it does not cover itself. In the example of a 30 px
    // handle on 300, position 450 of 900 gives 135: the page area before it is 0 to 135, the
    // handle 135 to 165, the page area after it 165 to 300.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - sliderLength, bar.upsideDown);
    // Builds a part from its distance and size along the bar; across the bar it takes the full
    // thickness.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(r.left() + from, r.top(), size, r.height())
                          : QRect(r.left(), r.top() + from, r.width(), size);
    };
    QRect result;
    switch (part) {
    case QStyle::SC_ScrollBarSubPage:
        result = along(0, start);
        break;
    case QStyle::SC_ScrollBarAddPage:
        result = along(start + sliderLength, length - start - sliderLength);
        break;
    case QStyle::SC_ScrollBarSlider:
        result = along(start, sliderLength);
        break;
    case QStyle::SC_ScrollBarGroove:
        result = r;
        break;
    // Arrow buttons and any other part get an empty rectangle, so they take no room on the bar.
    default:
        return {};
    }
    // The parts were laid out left to right; this mirrors them for a right-to-left layout. A
    // vertical bar is unchanged, as its parts span the full width.
    return QStyle::visualRect(bar.direction, r, result);
}

} // namespace

// The proxy takes ownership of the Fusion style created here, so it needs no deleting.
KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// A case that returns has painted the element completely, or means it to stay unpainted; one that
// breaks out of the switch goes to the base style at the end.
void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const ColorScheme scheme = schemeOf(option->palette);
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck: {
        // The partial state is tested first, so it wins if State_On is set as well.
        const Qt::CheckState state = option->state & State_NoChange ? Qt::PartiallyChecked
                                     : option->state & State_On     ? Qt::Checked
                                                                    : Qt::Unchecked;
        // The ring also needs State_KeyboardFocusChange, so a box that got the focus by a mouse
        // click does not show it.
        CheckBox::paintIndicator(*painter, centredSquare(option->rect), state, enabled(*option),
                                 focused(*option) && (option->state & State_KeyboardFocusChange), scheme);
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Multiplied into the painter's opacity rather than set outright, so a caller that already
        // draws at 0.5 gets a disabled button at 0.225 instead of a more solid one.
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.45));
        // Both states use this one circle, so checking a button does not change its size. A 16 px
        // square gives a diameter of 15, and the dot's radius is then 15 * 0.2 = 3.
        const QRectF circle = centredSquare(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::accent().resolve(scheme));
            painter->drawEllipse(circle);
            painter->setBrush(Qt::white);
            const qreal dot = circle.width() * 0.2;
            painter->drawEllipse(circle.center(), dot, dot);
        } else {
            painter->setPen(QPen(Theme::controlStroke().resolve(scheme), 1));
            painter->setBrush(Theme::surface().resolve(scheme));
            painter->drawEllipse(circle);
        }
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand: {
        // May be null when the option is of another type; the button then counts as neither flat
        // nor default and is still drawn.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool down = option->state & (State_Sunken | State_On);
        const bool flat = button && (button->features & QStyleOptionButton::Flat);
        if (flat && !down && !hovered(*option))
            return;
        painter->save();
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.5));
        QColor fill = Theme::surface().resolve(scheme);
        if (down)
            fill = Theme::accent().resolve(scheme, 0.16);
        Outline outline = outlineOf(*option, scheme);
        // Marks the default button with the accent, except when it has the focus: the 2 px outline
        // is in the accent already and says more.
        if (button && (button->features & QStyleOptionButton::DefaultButton) && outline.width < 2)
            outline.color = Theme::accent().resolve(scheme);
        // A pressed button keeps the surface under its tint, so it does not go see-through.
        if (down)
            drawBox(*painter, option->rect, kFieldRadius, Theme::surface().resolve(scheme), Qt::transparent, 1);
        drawBox(*painter, option->rect, kFieldRadius, fill, outline.color, outline.width);
        painter->restore();
        return;
    }
    // Left empty on purpose: PE_PanelButtonCommand already draws the edge and marks the default
    // button, and the base style's frame would come on top.
    case PE_FrameDefaultButton:
    case PE_FrameButtonBevel:
        return;
    case PE_PanelButtonTool: {
        const bool down = option->state & (State_Sunken | State_On);
        if (option->state & State_AutoRaise) {
            // Borderless until touched, like the kit's symbol buttons, with the ring where the
            // keyboard is.
            if (down || hovered(*option))
                drawBox(*painter, option->rect, 6, Theme::accent().resolve(scheme, down ? 0.18 : 0.1), Qt::transparent,
                        1);
            // drawComplexControl clears State_HasFocus before it asks for the panel of a
            // borderless button and paints the ring itself, so the ring is not painted twice. This
            // one serves a panel drawn directly with the focus flag set.
            if (focused(*option))
                KeyboardAccess::paintFocusRing(*painter, QRectF(option->rect), 6, scheme);
            return;
        }
        const Outline outline = outlineOf(*option, scheme);
        drawBox(*painter, option->rect, 6,
                down ? Theme::accent().resolve(scheme, 0.16) : Theme::surface().resolve(scheme), outline.color,
                outline.width);
        return;
    }
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // Inside a spin or combo box the box around it draws the field.
        if (widget && (qobject_cast<const QComboBox*>(widget->parentWidget())
                       || qobject_cast<const QAbstractSpinBox*>(widget->parentWidget())))
            return;
        // A line edit without a frame, or an option of another type, gets no rounded box and is
        // left to the base style.
        if (!frame || frame->lineWidth <= 0) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.5));
        const Outline outline = outlineOf(*option, scheme);
        // The fill comes from the option's palette, not from the theme, so a field given its own
        // base colour keeps it.
        drawBox(*painter, option->rect, kFieldRadius, option->palette.base(), outline.color, outline.width);
        painter->restore();
        return;
    }
    case PE_FrameLineEdit: {
        // Only the outline is drawn, with no fill, so whatever is already painted inside the field
        // stays visible.
        const Outline outline = outlineOf(*option, scheme);
        drawBox(*painter, option->rect, kFieldRadius, Qt::NoBrush, outline.color, outline.width);
        return;
    }
    case PE_Frame: {
        // Lists, text boxes and pop-up lists in a plain frame.
        painter->save();
        painter->setPen(QPen(Theme::controlStroke().resolve(scheme), 1));
        painter->setBrush(Qt::NoBrush);
        // Moves the 1 px line onto the centres of the outermost pixels: a rectangle 100 wide from
        // 0 is drawn from 0.5 to 99.5 and stays inside its area.
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    case PE_PanelMenu:
        // Menus and pop-up lists open over the window: the outline sets them off from it.
        painter->fillRect(option->rect, Theme::surface().resolve(scheme));
        // The panel needs the same outline as the frame below, which on its own paints no
        // background.
        [[fallthrough]];
    case PE_FrameMenu:
        painter->save();
        painter->setPen(QPen(Theme::controlStroke().resolve(scheme), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    case PE_PanelTipLabel:
        painter->save();
        painter->setPen(QPen(Theme::controlStroke().resolve(scheme), 1));
        painter->setBrush(option->palette.toolTipBase());
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// An option that fails its cast goes to the base style, except for the scroll bar, which then
// draws nothing.
void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const ColorScheme scheme = schemeOf(option->palette);
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin)
            break;
        painter->save();
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.5));
        const Outline outline = outlineOf(*option, scheme);
        if (spin->frame)
            drawBox(*painter, option->rect, kFieldRadius, option->palette.base(), outline.color, outline.width);
        else
            painter->fillRect(option->rect, option->palette.base());
        if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
            // Asked through proxy(), so a style wrapped around this one can still move the buttons
            // and the drawing follows.
            const QRect up = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
            const QRect down = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
            const QRect buttons = up.united(down);
            // A hairline between the figure and its steppers.
            const qreal x = spin->direction == Qt::RightToLeft ? buttons.right() + 0.5 : buttons.left() - 0.5;
            painter->setPen(QPen(Theme::stroke().resolve(scheme), 1));
            // bottom() is the last pixel row, not the edge after it. For buttons from 0 with a
            // height of 30 it is 29, so the line runs from 4 to 26 and leaves 4 px free at either
            // end.
            painter->drawLine(QPointF(x, buttons.top() + 4), QPointF(x, buttons.bottom() - 3));
            const auto step = [&](const QRect& area, SubControl part, QAbstractSpinBox::StepEnabledFlag allowed,
                                  Qt::ArrowType arrow) {
                // A stepper at the end of its range is dimmed and shows no press, even though the
                // spin box itself is enabled.
                const bool can = enabled(*option) && (spin->stepEnabled & allowed);
                if (can && (spin->activeSubControls & part) && (option->state & State_Sunken)) {
                    // The pressed area is a plain rectangle reaching into the field's corners;
                    // clipping to the rounded shape keeps the tint from showing outside them. The
                    // inner save and restore end the clip before the symbol is drawn.
                    QPainterPath clip;
                    clip.addRoundedRect(QRectF(option->rect), kFieldRadius, kFieldRadius);
                    painter->save();
                    painter->setClipPath(clip);
                    painter->fillRect(area, Theme::accent().resolve(scheme, 0.16));
                    painter->restore();
                }
                QColor color = Theme::textSecondary().resolve(scheme);
                if (!can)
                    color = Theme::textSecondary().resolve(scheme, 0.4);
                if (spin->buttonSymbols == QAbstractSpinBox::PlusMinus) {
                    painter->save();
                    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
                    const QPointF c = QRectF(area).center();
                    painter->drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
                    // Both steppers share the horizontal stroke; the upright one turns the upper
                    // stepper's minus into a plus.
                    if (arrow == Qt::UpArrow)
                        painter->drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
                    painter->restore();
                } else {
                    drawChevron(*painter, QRectF(area), arrow, color, 7);
                }
            };
            step(up, SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, Qt::UpArrow);
            step(down, SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, Qt::DownArrow);
        }
        painter->restore();
        return;
    }
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo)
            break;
        painter->save();
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.5));
        const bool open = option->state & State_On;
        QColor fill = combo->editable ? option->palette.base().color() : Theme::surface().resolve(scheme);
        // The open tint is mostly transparent, so the solid surface goes under it first. An
        // editable box keeps its plain base colour while open, as its text is being typed on it.
        if (open && !combo->editable) {
            drawBox(*painter, option->rect, kFieldRadius, fill, Qt::transparent, 1);
            fill = Theme::accent().resolve(scheme, 0.1);
        }
        Outline outline = outlineOf(*option, scheme);
        // An open list shows the accent even without pointer or focus, and keeps the 2 px width if
        // the box has the focus.
        if (open)
            outline = {Theme::accent().resolve(scheme), std::max<qreal>(outline.width, 1)};
        if (combo->frame)
            drawBox(*painter, option->rect, kFieldRadius, fill, outline.color, outline.width);
        else
            painter->fillRect(option->rect, fill);
        // The caller may ask for a drawing without the arrow, so the flag is respected.
        if (combo->subControls & SC_ComboBoxArrow) {
            const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            drawChevron(*painter, QRectF(arrow), Qt::DownArrow, Theme::textSecondary().resolve(scheme), 8);
        }
        painter->restore();
        return;
    }
    case CC_ScrollBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // When all the content is in view nothing is painted, neither a handle nor a groove.
        if (!bar || bar->minimum == bar->maximum)
            return;
        const QRect slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        // The handle darkens only when it is itself the active part, not when the pointer is over
        // the empty bar beside it.
        const bool active = enabled(*option) && (bar->activeSubControls & SC_ScrollBarSlider)
                            && (option->state & (State_MouseOver | State_Sunken));
        const QColor handle = active ? Theme::textSecondary().resolve(scheme) : Theme::controlStroke().resolve(scheme);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        // The rectangle from subControlRect is wider than what is painted: a bar 10 px thick shows
        // a handle of 6 px with a radius of 3, and a handle of the minimum length 28 shows 24.
        const QRectF shape = QRectF(slider).adjusted(2, 2, -2, -2);
        const qreal radius = (horizontal ? shape.height() : shape.width()) / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(painter->opacity() * (enabled(*option) ? 1.0 : 0.5));
        painter->setPen(Qt::NoPen);
        painter->setBrush(handle);
        painter->drawRoundedRect(shape, radius, radius);
        painter->restore();
        return;
    }
    case CC_ToolButton: {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (tool && (tool->state & State_AutoRaise) && focused(*tool)) {
            // A borderless tool button draws no panel until touched: the kit's ring shows where
            // the keyboard is, however the focus came (by Tab or given by the program), in place
            // of the base style's focus frame.
            QStyleOptionToolButton unfocused = *tool;
            // Also ends the recursion: the call below can come back to this method, and with the
            // flag still set it would take this branch again without end. The second pass draws
            // the panel, and the chevron if there is one; the ring then goes on top.
            unfocused.state &= ~State_HasFocus;
            proxy()->drawComplexControl(control, &unfocused, painter, widget);
            KeyboardAccess::paintFocusRing(*painter, QRectF(tool->rect), 6, scheme);
            return;
        }
        if (!tool || !hasTrailingMenuChevron(*tool))
            break;
        // The menu's chevron follows the text, centred on its line, rather than sitting small in
        // the button's lower corner: the panel takes the whole button, the label the rest.
        QStyleOptionToolButton panel = *tool;
        // Takes away the menu flag, text and icon on a copy, so the base style paints the panel
        // without its own menu mark or a second label. The caller's option stays untouched.
        panel.features &= ~QStyleOptionToolButton::HasMenu;
        panel.text.clear();
        panel.icon = QIcon();
        QProxyStyle::drawComplexControl(control, &panel, painter, widget);
        const QRect inner = tool->rect.adjusted(kToolButtonPadding, 0, -kToolButtonPadding, 0);
        QRect labelRect = inner.adjusted(0, 0, -kMenuChevronRoom, 0);
        // right() is the last pixel inside, hence the + 1. For a button 100 wide from 0, `inner`
        // covers 4 to 95, the label 4 to 81 and the chevron 82 to 95, so they meet without
        // overlapping.
        QRect chevron(inner.right() - kMenuChevronRoom + 1, inner.top(), kMenuChevronRoom, inner.height());
        // Mirrored within the whole button, so in a right-to-left layout the chevron stands left
        // of the text: at 4 to 17 in the same example.
        labelRect = QStyle::visualRect(tool->direction, tool->rect, labelRect);
        chevron = QStyle::visualRect(tool->direction, tool->rect, chevron);
        QStyleOptionToolButton label = *tool;
        label.features &= ~QStyleOptionToolButton::HasMenu;
        label.rect = labelRect;
        proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
        // This path does not lower the painter's opacity for a disabled button, so the chevron's
        // own colour is faded instead.
        QColor ink = tool->palette.color(QPalette::ButtonText);
        if (!enabled(*tool))
            ink.setAlphaF(ink.alphaF() * 0.5);
        drawChevron(*painter, QRectF(chevron), Qt::DownArrow, ink, 7);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    // Fusion's layout would leave places for arrow buttons, so the bar is measured here instead.
    // drawComplexControl gets its handle from this method too, so what is drawn follows any change
    // to scrollBarRect.
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return scrollBarRect(*bar, subControl);
    }
    const QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    // Text keeps clear of the rounded corners.
    if ((control == CC_SpinBox && subControl == SC_SpinBoxEditField)
        || (control == CC_ComboBox && subControl == SC_ComboBoxEditField))
        return rect.adjusted(kTextInset, 0, -kTextInset, 0);
    return rect;
}

// Adds to the base style's size the room that subControlRect, subElementRect and the chevron
// drawing take away again. Without it a control at its preferred size would cut off its text.
QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Room for the text inset of fields, spin and combo boxes.
    if (type == CT_LineEdit || type == CT_SpinBox || type == CT_ComboBox)
        result.rwidth() += 2 * kTextInset;
    if (type == CT_ToolButton) {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // 14 for the chevron and 4 at either end make the button 22 px wider.
        if (tool && hasTrailingMenuChevron(*tool))
            result.rwidth() += kMenuChevronRoom + 2 * kToolButtonPadding;
    }
    return result;
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // Only a framed line edit has rounded corners to avoid. The edit inside a spin or combo
        // box normally has no frame and sits in a rectangle subControlRect has already narrowed,
        // so its text is not moved in twice.
        if (frame && frame->lineWidth > 0)
            return rect.adjusted(kTextInset, 0, -kTextInset, 0);
    }
    return rect;
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // Matches the 1 px outline drawn for menus, so the entries begin just inside it.
    case PM_MenuPanelWidth:
        return 1;
    case PM_ScrollBarExtent:
        return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
        return kScrollBarSliderMin;
    // Check boxes and radio buttons share one size, so their marks and labels line up when they
    // are mixed.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicatorSize;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void KitStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const
{
    // Only text whose letters the font would join takes the special path; the rest is drawn as
    // usual by the base style.
    if (!FixedWidthText::joinsLetters(painter->font(), text)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // Kept so the caller gets its pen back, as the role's colour is set on the painter directly.
    // With NoRole the text is drawn in the pen already there.
    const QPen pen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), pen.widthF()));
    FixedWidthText::draw(*painter, rect, flags, text);
    painter->setPen(pen);
}

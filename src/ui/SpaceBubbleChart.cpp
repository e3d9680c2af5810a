/*
 * Draws a list of sized entries as packed circles, and answers the pointer, the keyboard, tooltips
 * and assistive technology for them. A new list goes through relayout(), which packs the circles,
 * builds or reuses one shared layout per entry, and aims the springs of the bubbles on screen at
 * the new places. While a spring moves or a bubble fades out, a timer advances them and asks for
 * repaints, and it stops when all have come to rest. Painting and hit testing read the springs
 * through the same frame, so a click lands on the bubble where it is drawn. Indexes count layouts
 * and may shift with a new list, whereas bubbles and the hovered entry are tied to their entry's
 * path.
 */
#include "ui/AccessibleParts.h"
#include "ui/SpaceBubbleChart.h"

#include "common/Formatters.h"
#include "ui/Appearance.h"
#include "ui/CountingFigure.h"
#include "ui/DisplayText.h"
#include "ui/FixedWidthText.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/SoftShadow.h"
#include "ui/SpringStep.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCache>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The spring of a list change, and the quicker one of the pointer.
constexpr qreal kMoveResponse = 0.5, kMoveDamping = 0.82;
// By the test in Spring::settled() a hover change ends after about 0.41 s and a move after about
// 0.67 s.
constexpr qreal kHoverResponse = 0.28, kHoverDamping = 0.75;
// Full hover enlarges a bubble by this share: a radius of 50 is drawn as 51.75.
constexpr qreal kHoverScale = 0.035;
// The scale at which a new bubble starts and to which a leaving one shrinks; frameOf() blends from
// here to 1 with the presence.
constexpr qreal kAppearScale = 0.6;

const QColor& shadowColor()
{
    static const QColor color = colorFromHex(u"3B2F8F");
    return color;
}

// The blurred disc under a bubble. Its blur grows with the radius (0.16 r) from r = 25 up, so
// one mask drawn to scale serves every such bubble and a new list never blurs anything again;
// smaller bubbles keep a fixed blur of 4 and take a small mask of their own diameter.
void paintDiscShadow(QPainter& painter, qreal radius, qreal ratio)
{
    // The cache owns its images and is charged in bytes, so this limit is 4 MiB of tinted masks
    // for the whole process.
    static QCache<QString, QImage> tinted(4 * 1024 * 1024);
    constexpr int kReference = 64;
    const bool scaled = radius >= 25;
    // Scaled masks have a diameter of 128 and the others at most 50, so the diameter in the key
    // also tells which blur was used and needs no second field.
    const int diameter = scaled ? 2 * kReference : std::max(1, int(std::lround(2 * radius)));
    const qreal blur = scaled ? 0.16 * kReference : 4.0;
    const QString key = QStringLiteral("%1/%2").arg(diameter).arg(ratio);
    const QImage* mask = tinted.object(key);
    if (!mask) {
        auto* image = new QImage(blurredShadowMask(QSize(diameter, diameter), -1, blur, ratio));
        {
            QPainter tint(image);
            // SourceIn keeps the alpha already in the image and replaces its colour, which turns
            // the blurred mask into a shadow of that shape. The inner scope ends the painter
            // before the image is drawn from.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(QPointF(0, 0), QSizeF(image->size()) / ratio), shadowColor());
        }
        mask = image;
        tinted.insert(key, image, int(image->sizeInBytes()));
    }
    const qreal pad = std::ceil(blur);
    const qreal factor = scaled ? radius / kReference : 1.0;
    // Half the side of the drawn square, padding included. Radius 50 gives factor 0.78, pad 11 and
    // half (64 + 11) * 0.78 = 58.6; radius 20 is not scaled and gives 20 + 4 = 24. shadowReach()
    // repeats this sum, so the two must change together.
    const qreal half = scaled ? (kReference + pad) * factor : radius + pad;
    // The shadow falls by 7 % of the radius but at least 2: 3.5 at radius 50, 2 at radius 20.
    const qreal drop = std::max(0.07 * radius, 2.0);
    painter.drawImage(QRectF(-half, -half + drop, 2 * half, 2 * half), *mask);
}

// Prepares one line for repeated drawing. Plain text keeps markup in an entry's name from being
// interpreted, and the direction comes from the text itself rather than from the chart, so a
// left-to-right name reads properly in a mirrored layout.
QStaticText staticText(const QString& text, const QFont& font)
{
    QStaticText shown(text);
    shown.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    shown.setTextOption(option);
    shown.prepare(QTransform(), font);
    return shown;
}

// `font` at a size of `pixels`, fractions kept. A font takes whole pixels only, so the size is set
// in points at the screen's resolution: the bubbles' type grows with their radius, not in steps.
QFont atPixels(QFont font, qreal pixels)
{
    // Without a screen 96 dots per inch are assumed; there 12.5 pixels become 12.5 * 72 / 96 =
    // 9.375 points.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    font.setPointSizeF(pixels * 72 / dpi);
    return font;
}

// The text of one line in `font` at `pixels`, shrunk (to `minimumScale` of that at most), then
// elided, to fit `width`.
QFont fitted(const QString& text, const QFont& font, qreal pixels, qreal width, qreal minimumScale, QString& shown)
{
    QFont sized = atPixels(font, pixels);
    const qreal natural = QFontMetricsF(sized).horizontalAdvance(text);
    // With no room at all the text becomes empty and the font keeps its full size, which also
    // keeps a width of zero or less out of the loop below.
    shown = width <= 0 ? QString() : text;
    if (natural <= width || width <= 0)
        return sized;
    // Widths do not scale exactly with the size: from the proportional size down, in quarter pixels.
    const qreal smallest = pixels * minimumScale;
    // Text 100 wide at 12 pixels, to fit 80 with a minimum scale of 0.7, is tried at 9.6, 9.35,
    // 9.1 and so on, with 8.4 as the last size. The division is sound because natural is greater
    // than a positive width here.
    for (qreal size = std::max(smallest, pixels * width / natural);; size = std::max(smallest, size - 0.25)) {
        sized = atPixels(font, size);
        if (QFontMetricsF(sized).horizontalAdvance(text) <= width)
            return sized;
        // The smallest size has been measured by now, so the loop ends after trying it and leaves
        // the rest to eliding.
        if (size <= smallest)
            break;
    }
    shown = QFontMetricsF(sized).elidedText(text, Qt::ElideRight, width);
    return sized;
}

class SpaceBubbleAccessible;

// The chart as assistive technology sees it: one child per bubble.
class SpaceBubbleChartAccessible : public QAccessibleWidget {
public:
    explicit SpaceBubbleChartAccessible(SpaceBubbleChart* chart);

    // The cast holds because the factory below creates this interface for chart widgets and hands
    // the chart to the constructor.
    SpaceBubbleChart* chart() const { return static_cast<SpaceBubbleChart*>(widget()); }

    int childCount() const override { return chart()->bubbleCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Hit testing goes by the circles as drawn at this moment, in the chart's own coordinates,
        // hence the mapping from the screen.
        const int index = chart()->bubbleAt(chart()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The chart's current bubble counts as the focused child while the chart has the keyboard;
        // without focus or a current bubble there is none.
        return chart()->hasFocus() && chart()->currentBubble() >= 0 ? child(chart()->currentBubble()) : nullptr;
    }

private:
    // Mutable because child() is const, yet the interfaces for the bubbles are made through this
    // object by the function given in the constructor.
    mutable AccessibleParts m_bubbles;
};

// One bubble: "name, size", a button when the chart selects.
class SpaceBubbleAccessible : public AccessiblePart {
public:
    using AccessiblePart::AccessiblePart;

    // A part is known by its position, not by its entry. One kept from a longer list turns invalid
    // when its index falls outside the new list, and otherwise describes whichever entry now has
    // that place.
    bool isValid() const override { return chart() && index() < chart()->bubbleCount(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? chart()->accessibleText(index()) : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The resting circle is reported, not the animated one, so a reader gets the final place
        // at once even while the bubble is still moving.
        const PackedCircle circle = chart()->restingCircle(index());
        const QRectF box(circle.center - QPointF(circle.radius, circle.radius), QSizeF(2, 2) * circle.radius);
        return QRect(chart()->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
    }
    QAccessible::Role role() const override
    {
        return chart() && chart()->isSelectable() ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = chart()->isSelectable();
        state.focused = chart()->hasFocus() && chart()->currentBubble() == index();
        // Hover is kept as a path, so it is compared with the entry's path. Layouts are built in
        // the order of the nodes and are never more than them, so a valid bubble index is also a
        // valid node index.
        const std::optional<std::filesystem::path> hovered = chart()->hoveredUrl();
        state.hotTracked = hovered && *hovered == chart()->nodes()[std::size_t(index())].url;
        return state;
    }
    QStringList actionNames() const override
    {
        return chart() && chart()->isSelectable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Validity and selectability are checked again because the list or the action may have
        // changed since the client asked for the action names.
        if (name == pressAction() && isValid() && chart()->isSelectable())
            chart()->activate(index());
    }

private:
    SpaceBubbleChart* chart() const { return static_cast<SpaceBubbleChart*>(owner()); }
};

// The function captures the chart and makes the interface of one bubble from its index; child()
// passes the current count along with each request, so the parts follow a list that grows or
// shrinks.
SpaceBubbleChartAccessible::SpaceBubbleChartAccessible(SpaceBubbleChart* chart)
    : QAccessibleWidget(chart, QAccessible::Chart)
    , m_bubbles([chart](int index) { return new SpaceBubbleAccessible(chart, index); })
{
}

QAccessibleInterface* SpaceBubbleChartAccessible::child(int index) const
{
    return m_bubbles.at(index, childCount());
}

int SpaceBubbleChartAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_bubbles.indexOf(child, childCount());
}

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks its factories with the class names along an object's inheritance chain. Returning
    // null for other names lets it go on to the next factory.
    if (className == QLatin1String("SpaceBubbleChart") && object && object->isWidgetType())
        return new SpaceBubbleChartAccessible(static_cast<SpaceBubbleChart*>(object));
    return nullptr;
}

// Drives the springs from the animation timer while anything moves.
class Ticker : public QAbstractAnimation {
public:
    Ticker(SpaceBubbleChart* chart) : QAbstractAnimation(chart), m_chart(chart) {}
    // A duration of -1 lets the animation run until it is stopped, which advanceAnimations() does
    // once everything has settled.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int time) override
    {
        // Qt reports the time since the start, while the springs want the time since the last
        // tick.
        const int step = time - m_last;
        m_last = time;
        if (step > 0)
            m_chart->advanceAnimations(step);
    }
    void updateState(State newState, State oldState) override
    {
        // Time starts again at zero with each new run. Had the last run ended at 700 ms, a first
        // tick at 16 ms would otherwise give a step of -684 and be dropped.
        if (newState == Running && oldState == Stopped)
            m_last = 0;
    }

private:
    SpaceBubbleChart* m_chart;
    int m_last = 0;
};

} // namespace

// ---- springs ----

qreal SpaceBubbleChart::Spring::value(qreal response, qreal damping) const
{
    // Once settled, the target itself is returned and not a value near it. Exact comparisons
    // elsewhere, such as hover == 0 in paintBubble(), depend on this.
    if (from == to || settled(response, damping))
        return to;
    return from + (to - from) * springStep(elapsed, response, damping);
}

// The remaining distance is taken to shrink as exp(-damping * 2 * pi / response * elapsed), so the
// logarithm of 1000 marks a thousandth left. For a move the rate is 0.82 * 6.283 / 0.5 = 10.3 per
// second, and 6.91 / 10.3 gives 0.67 s.
bool SpaceBubbleChart::Spring::settled(qreal response, qreal damping) const
{
    // Within a thousandth of the way: nothing a person could see.
    return from == to || elapsed * damping * 2 * M_PI / response > std::log(1000.0);
}

// Starts a new run from the value shown now, which the caller reads before the call because from
// is overwritten. Place continues without a jump, but no speed is carried over. If target and
// current are equal the spring is settled at once.
void SpaceBubbleChart::Spring::retarget(qreal target, qreal current)
{
    from = current;
    to = target;
    elapsed = 0;
}

// Goes to the target without motion; with from equal to to the spring counts as settled whatever
// its elapsed time.
void SpaceBubbleChart::Spring::jump(qreal target)
{
    from = to = target;
    elapsed = 0;
}

// ---- the chart ----

SpaceBubbleChart::SpaceBubbleChart(QWidget* parent) : QWidget(parent)
{
    // The static makes the installation run once per process, however many charts are created; the
    // comma expression just gives it a value to store.
    static const bool factoryInstalled = (QAccessible::installFactory(&chartAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setMouseTracking(true);
    // An empty chart without an action has nothing for the keyboard to do; setOnSelect() and
    // relayout() turn Tab focus on when there are both an action and bubbles.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The chart is the ticker's parent and so deletes it, and the ticker's plain pointer back does
    // not outlive the chart.
    m_ticker = new Ticker(this);
    // Return, Enter and Space open the current bubble on a clean stroke, as a button would; the
    // bubble is named by its entry, so a new list between press and release opens nothing.
    KeyboardAccess::actOnRelease(
        *this,
        [this](const QKeyEvent& key) -> std::optional<QVariant> {
            if (!m_onSelect || !KeyboardAccess::isPressKey(key) || m_current < 0 || m_current >= bubbleCount())
                return std::nullopt;
            return QVariant(QByteArray::fromStdString(m_layouts[std::size_t(m_current)]->node.url.native()));
        },
        [this](const QVariant&) { activate(m_current); });
}

SpaceBubbleChart::~SpaceBubbleChart() = default;

// Picks how much a bubble can hold by its resting radius: 50 shows icon, name and size, 35 icon
// and size, 20 the icon alone and 10 a plain dot. The choice does not change while a bubble grows
// or shrinks on its way.
SpaceBubbleChart::Content SpaceBubbleChart::contentFor(qreal radius)
{
    if (radius >= 46)
        return Content::full;
    if (radius >= 30)
        return Content::tileAndSize;
    if (radius >= 14)
        return Content::tile;
    return Content::dot;
}

// An unknown, zero or negative amount gives no badge. The limit of 26 is below the 30 at which the
// size text begins, so a bubble that shows just its icon can still carry one.
bool SpaceBubbleChart::showsBadge(qreal radius, const std::optional<qint64>& reclaimableBytes)
{
    return reclaimableBytes && *reclaimableBytes > 0 && radius >= 26;
}

int SpaceBubbleChart::badgeFontPixelSize(qreal radius)
{
    return radius >= 50 ? 10 : 9;
}

void SpaceBubbleChart::setNodes(std::vector<SpaceNode> nodes)
{
    // An equal list changes nothing, which also leaves a running animation alone instead of
    // starting its springs again.
    if (nodes == m_nodes)
        return;
    m_nodes = std::move(nodes);
    relayout(true);
}

void SpaceBubbleChart::setOnSelect(SelectAction action)
{
    m_onSelect = std::move(action);
    // The same rule as at the end of relayout(): Tab stops here when there is both an action and
    // something to act on.
    setFocusPolicy(m_onSelect && !m_layouts.empty() ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void SpaceBubbleChart::setUserFolderNames(UserFolderNames names)
{
    m_userFolders = std::move(names);
    // relayout() reuses a layout when node and circle are unchanged and would not notice new
    // folder names. The bubbles still hold their old layouts, so they can be matched by path after
    // this.
    m_layouts.clear();   // every style may change
    relayout(false);
}

// Where the bubble comes to rest in the present layout, whatever the springs show; shownFrame()
// gives the moving place. A bad index yields a default circle.
PackedCircle SpaceBubbleChart::restingCircle(int index) const
{
    if (index < 0 || index >= bubbleCount())
        return {};
    return m_layouts[std::size_t(index)]->circle;
}

QRectF SpaceBubbleChart::badgeRect(int index) const
{
    if (index < 0 || index >= bubbleCount())
        return {};
    const Layout& layout = *m_layouts[std::size_t(index)];
    // The stored rectangle is relative to the bubble's centre, so it is moved to the chart's
    // coordinates here.
    return layout.badge ? layout.badgeRect.translated(layout.circle.center) : QRectF();
}

SpaceBubbleChart::Content SpaceBubbleChart::contentOf(int index) const
{
    if (index < 0 || index >= bubbleCount())
        return Content::dot;
    return m_layouts[std::size_t(index)]->content;
}

int SpaceBubbleChart::bubbleAt(QPointF point) const
{
    // The topmost first: later bubbles are drawn over earlier ones.
    for (int i = bubbleCount() - 1; i >= 0; --i) {
        // Fading bubbles are skipped by bubbleFor(), so an entry that has left the list can no
        // longer be hit, even while it is still visible.
        const Bubble* bubble = bubbleFor(m_layouts[std::size_t(i)]->node.url);
        if (!bubble)
            continue;
        const Frame frame = frameOf(*bubble);
        const QPointF d = point - frame.center;
        // The test is against the drawn disc, including its hover and appearing scale. A badge
        // that sticks out of the disc does not add to the area.
        const qreal reach = frame.radius * frame.scale;
        if (d.x() * d.x() + d.y() * d.y() <= reach * reach)
            return i;
    }
    return -1;
}

std::optional<SpaceBubbleChart::Frame> SpaceBubbleChart::shownFrame(const std::filesystem::path& url) const
{
    const Bubble* bubble = bubbleFor(url);
    if (!bubble)
        return std::nullopt;
    return frameOf(*bubble);
}

std::optional<std::filesystem::path> SpaceBubbleChart::hoveredUrl() const
{
    return m_hovered;
}

QString SpaceBubbleChart::accessibleText(int index) const
{
    if (index < 0 || index >= bubbleCount())
        return {};
    const SpaceNode& node = m_layouts[std::size_t(index)]->node;
    return QStringLiteral("%1, %2").arg(safeDisplayText(node.name), formatBytes(node.bytes));
}

QString SpaceBubbleChart::toolTipText(int index) const
{
    if (index < 0 || index >= bubbleCount())
        return {};
    const SpaceNode& node = m_layouts[std::size_t(index)]->node;
    return QStringLiteral("%1 — %2").arg(safeDisplayText(node.name), formatBytes(node.bytes));
}

void SpaceBubbleChart::activate(int index)
{
    if (!m_onSelect || index < 0 || index >= bubbleCount())
        return;
    // A copy: the action may hand the chart a new list before it returns.
    const SpaceNode node = m_layouts[std::size_t(index)]->node;
    // The function is copied as well, so an action that sets another one through setOnSelect()
    // does not destroy the function it is running in.
    const SelectAction action = m_onSelect;
    action(node);
}

bool SpaceBubbleChart::isAnimating() const
{
    // A leaving bubble counts as moving until it is erased, so the ticker cannot stop before
    // advanceAnimations() has removed it.
    return std::any_of(m_bubbles.begin(), m_bubbles.end(), [](const Bubble& b) {
        return b.leaving || !b.x.settled(kMoveResponse, kMoveDamping) || !b.y.settled(kMoveResponse, kMoveDamping)
               || !b.radius.settled(kMoveResponse, kMoveDamping) || !b.presence.settled(kMoveResponse, kMoveDamping)
               || !b.hover.settled(kHoverResponse, kHoverDamping);
    });
}

void SpaceBubbleChart::advanceAnimations(int ms)
{
    // The springs count in seconds: a tick of 16 ms adds 0.016. A negative step counts as none, so
    // elapsed time never runs backwards here.
    const qreal step = qreal(std::max(ms, 0)) / 1000.0;
    for (Bubble& b : m_bubbles)
        for (Spring* spring : {&b.x, &b.y, &b.radius, &b.presence, &b.hover})
            spring->elapsed += step;
    // A bubble that has faded out is gone.
    std::erase_if(m_bubbles, [](const Bubble& b) { return b.leaving && b.presence.settled(kMoveResponse, kMoveDamping); });
    // Checked after the faded bubbles are erased, since one that is still in the list would keep
    // the ticker going. The update below then paints the final state.
    if (!isAnimating())
        m_ticker->stop();
    update();
}

// Call after any change to a spring's target; without it the springs keep their starting value, as
// elapsed time grows just in advanceAnimations().
void SpaceBubbleChart::startTicker()
{
    if (isAnimating() && m_ticker->state() != QAbstractAnimation::Running)
        m_ticker->start();
}

// Finds the bubble that stands for an entry, or null. The pointer goes into m_bubbles and is good
// until that list changes. For entries with equal paths the first match is returned.
SpaceBubbleChart::Bubble* SpaceBubbleChart::bubbleFor(const std::filesystem::path& url)
{
    // Bubbles moved out while a new list is laid out have no layout.
    for (Bubble& b : m_bubbles)
        if (!b.leaving && b.layout && b.layout->node.url == url)
            return &b;
    return nullptr;
}

const SpaceBubbleChart::Bubble* SpaceBubbleChart::bubbleFor(const std::filesystem::path& url) const
{
    // The search changes nothing, so the const form can borrow the other one.
    return const_cast<SpaceBubbleChart*>(this)->bubbleFor(url);
}

// Turns the springs into what is drawn now; painting, hit testing and the focus ring all use it.
// The radius is given before scaling, so the drawn one is radius * scale.
SpaceBubbleChart::Frame SpaceBubbleChart::frameOf(const Bubble& b) const
{
    Frame frame;
    frame.center = QPointF(b.x.value(kMoveResponse, kMoveDamping), b.y.value(kMoveResponse, kMoveDamping));
    frame.radius = b.radius.value(kMoveResponse, kMoveDamping);
    const qreal presence = b.presence.value(kMoveResponse, kMoveDamping);
    // The opacity is held to 0 to 1 in case the spring runs past its target, while the scale below
    // uses the raw presence and may follow it.
    frame.opacity = std::clamp(presence, 0.0, 1.0);
    // With reduced motion a hovered bubble does not grow; its rim and shadow still change, as
    // paintBubble() reads the hover spring itself.
    const qreal hover = Appearance::reduceMotion() ? 0.0 : b.hover.value(kHoverResponse, kHoverDamping);
    // Presence 0 gives 0.6, 0.5 gives 0.8 and 1 gives 1; full hover multiplies this by 1.035.
    frame.scale = (kAppearScale + (1 - kAppearScale) * presence) * (1 + kHoverScale * hover);
    return frame;
}

// How far the shadow extends below the disc. Radius 50 gives 11 * 50 / 64 + 3.5 = 12.1 and radius
// 20 gives 4 + 2 = 6.
qreal SpaceBubbleChart::shadowReach(qreal radius)
{
    // As paintDiscShadow draws it: the blur's padding beyond the disc plus the drop.
    const qreal padding = radius >= 25 ? std::ceil(0.16 * 64) * radius / 64 : 4.0;
    return padding + std::max(0.07 * radius, 2.0);
}

// Packs the circles and, if need be, packs them once more on a smaller height. Left-to-right
// coordinates are returned; relayout() mirrors them.
std::vector<PackedCircle> SpaceBubbleChart::restingLayout(std::span<const double> sizes, double width, double height)
{
    std::vector<PackedCircle> circles = packCircles(sizes, width, height, kInset, kMinimumFraction);
    // The shadows fall downwards: the lowest one past the bottom edge would be cut off flat, so
    // the bubbles are packed again on a height short by the overshoot (a shorter height only
    // makes them smaller, and their shadows with them).
    qreal overshoot = 0;
    // In a chart 300 high, a circle of radius 50 whose lower edge is at 295 overshoots by 295 +
    // 12.1 - 300 = 7.1, so the second packing gets a height of 292.
    for (const PackedCircle& circle : circles)
        overshoot = std::max(overshoot, circle.center.y() + circle.radius + shadowReach(circle.radius) - height);
    // If taking off the overshoot would leave no more than the two insets, the first packing is
    // kept, even though a shadow is then cut.
    if (overshoot > 0 && height - overshoot > 2 * kInset)
        circles = packCircles(sizes, width, height - std::ceil(overshoot), kInset, kMinimumFraction);
    return circles;
}

void SpaceBubbleChart::relayout(bool animated)
{
    // Hidden charts and reduced motion go straight to the final state, whatever the caller asked
    // for.
    animated = animated && isVisible() && !Appearance::reduceMotion();
    std::vector<double> sizes;
    sizes.reserve(m_nodes.size());
    for (const SpaceNode& node : m_nodes)
        sizes.push_back(double(node.bytes));
    const std::vector<PackedCircle> circles = restingLayout(sizes, width(), height());
    const bool mirrored = layoutDirection() == Qt::RightToLeft;

    std::vector<std::shared_ptr<Layout>> layouts;
    // Guards against packing returning fewer circles than there are entries; entries past that
    // count get no bubble. Circle i belongs to node i, so the order is kept.
    const std::size_t count = std::min(m_nodes.size(), circles.size());
    layouts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        PackedCircle circle = circles[i];
        // Right-to-left layouts mirror the packing about the middle: in a width of 460 a centre at
        // 100 moves to 360.
        if (mirrored)
            circle.center.setX(width() - circle.center.x());
        const SpaceNode& node = m_nodes[i];
        // An entry that neither changed nor moved keeps its text and its picture.
        const auto same = std::find_if(m_layouts.begin(), m_layouts.end(), [&](const std::shared_ptr<Layout>& old) {
            return old->node == node && old->circle == circle;
        });
        if (same != m_layouts.end()) {
            // Sharing the old object carries its sprite along. The circle has to match too,
            // because the sprite's origin and the badge's place were worked out from it.
            layouts.push_back(*same);
            continue;
        }
        auto layout = std::make_shared<Layout>();
        layout->node = node;
        layout->style = folderStyle(node, m_userFolders);
        layout->circle = circle;
        layout->content = contentFor(circle.radius);
        layoutContent(*layout);
        layouts.push_back(std::move(layout));
    }
    m_layouts = std::move(layouts);

    // Bubbles follow their entries: staying ones move from where they are drawn now, new ones
    // grow in place, missing ones fade where they are.
    std::vector<Bubble> leaving, shown;
    // Runs before any surviving bubble is moved out, while each one still has its layout to
    // compare by.
    for (Bubble& b : m_bubbles) {
        const bool stays = std::any_of(m_layouts.begin(), m_layouts.end(),
                                       [&](const auto& l) { return l->node.url == b.layout->node.url; });
        if (b.leaving || !stays) {
            // Without animation the bubble is just not carried over; it vanishes when m_bubbles is
            // replaced below.
            if (!animated)
                continue;
            // A bubble that was already fading keeps its spring, so lists arriving in quick
            // succession do not prolong its fade.
            if (!b.leaving)
                b.presence.retarget(0, b.presence.value(kMoveResponse, kMoveDamping));
            b.leaving = true;
            leaving.push_back(std::move(b));
        }
    }
    for (const std::shared_ptr<Layout>& layout : m_layouts) {
        Bubble bubble;
        // Moving the bubble out empties its layout pointer, so it cannot be found twice and a
        // second entry with the same path gets a bubble of its own. An entry that returns while
        // its old bubble is fading also starts a new one.
        if (Bubble* old = bubbleFor(layout->node.url))
            bubble = std::move(*old);
        else {
            bubble.x.jump(layout->circle.center.x());
            bubble.y.jump(layout->circle.center.y());
            bubble.radius.jump(layout->circle.radius);
            // An animated newcomer starts at presence 0 in its final place and grows there;
            // otherwise it is fully present at once.
            bubble.presence.jump(animated ? 0.0 : 1.0);
            bubble.hover.jump(0);
        }
        bubble.layout = layout;
        if (animated) {
            // All three places are read before the first retarget, which overwrites a spring's
            // start. A bubble already at rest at its target ends up with equal ends and does not
            // keep the ticker busy.
            const Frame now = frameOf(bubble);
            bubble.x.retarget(layout->circle.center.x(), now.center.x());
            bubble.y.retarget(layout->circle.center.y(), now.center.y());
            bubble.radius.retarget(layout->circle.radius, now.radius);
            bubble.presence.retarget(1, bubble.presence.value(kMoveResponse, kMoveDamping));
        } else {
            bubble.x.jump(layout->circle.center.x());
            bubble.y.jump(layout->circle.center.y());
            bubble.radius.jump(layout->circle.radius);
            bubble.presence.jump(1);
        }
        shown.push_back(std::move(bubble));
    }
    // Leaving bubbles go first, and so beneath the others among bubbles alike in having a badge or
    // not.
    m_bubbles = std::move(leaving);
    for (Bubble& b : shown)
        m_bubbles.push_back(std::move(b));

    // Hover belongs to an entry: it stays with one that moved and is dropped with one that has
    // gone.
    if (m_hovered && !bubbleFor(*m_hovered))
        m_hovered.reset();
    // The keyboard's place is an index and stays where it was unless the list became shorter; with
    // an empty list it becomes -1.
    if (m_current >= bubbleCount())
        m_current = bubbleCount() - 1;
    setFocusPolicy(m_onSelect && !m_layouts.empty() ? Qt::TabFocus : Qt::NoFocus);
    startTicker();
    if (QAccessible::isActive()) {
        // Tells assistive technology that the children may have changed in number or order, after
        // layouts and bubbles are both up to date.
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// Fits the entry's text, icon and badge to the resting radius. Positions are relative to the
// bubble's centre, so a finished layout can be drawn anywhere and at any scale.
void SpaceBubbleChart::layoutContent(Layout& layout) const
{
    const qreal r = layout.circle.radius;
    // This comes to 1.64 r, or 82 for a radius of 50.
    const qreal room = 2 * r - 2 * 0.18 * r;   // the content is padded by 0.18 r
    const QString name = safeDisplayText(layout.node.name);
    const QString size = formatBytes(layout.node.bytes);
    switch (layout.content) {
    case Content::full: {
        // The factors grow with the radius between fixed limits. Radius 50 gives a tile of 21, a
        // name of 10 pixels (9.5 raised) and a size of 9 (8 raised); radius 100 gives 40, 15 and
        // 13, each held at its upper limit.
        const qreal tile = std::clamp(0.42 * r, 14.0, 40.0);
        const qreal spacing = std::max(0.05 * r, 2.0);
        layout.nameFont = fitted(name, Theme::font(10, QFont::DemiBold), std::clamp(0.19 * r, 10.0, 15.0), room, 0.7,
                                 layout.name);
        layout.sizeFont = fitted(size, Theme::monospaceFont(9, QFont::Medium), std::clamp(0.16 * r, 9.0, 13.0), room, 0.7,
                                 layout.size);
        layout.nameText = staticText(layout.name, layout.nameFont);
        layout.sizeText = staticText(layout.size, layout.sizeFont);
        const qreal nameHeight = QFontMetricsF(layout.nameFont).height();
        const qreal sizeHeight = QFontMetricsF(layout.sizeFont).height();
        // Tile, name and size form one column with two gaps, and half its height above the centre
        // puts its middle at y = 0.
        const qreal top = -(tile + spacing + nameHeight + spacing + sizeHeight) / 2;
        layout.tile = QRectF(-tile / 2, top, tile, tile);
        layout.namePosition = QPointF(-layout.nameText.size().width() / 2, top + tile + spacing);
        layout.sizePosition = QPointF(-layout.sizeText.size().width() / 2, top + tile + spacing + nameHeight + spacing);
        break;
    }
    case Content::tileAndSize: {
        const qreal tile = std::min(0.5 * r, 30.0);
        // The size starts at 9 pixels for any radius in this range and may shrink to 5.4 before it
        // is elided.
        layout.sizeFont = fitted(size, Theme::monospaceFont(9, QFont::Medium), 9, room, 0.6, layout.size);
        layout.sizeText = staticText(layout.size, layout.sizeFont);
        const qreal sizeHeight = QFontMetricsF(layout.sizeFont).height();
        const qreal top = -(tile + 2 + sizeHeight) / 2;
        layout.tile = QRectF(-tile / 2, top, tile, tile);
        layout.sizePosition = QPointF(-layout.sizeText.size().width() / 2, top + tile + 2);
        break;
    }
    case Content::tile: {
        // The corners of this square lie 0.67 r from the centre, well within the disc.
        const qreal tile = 0.95 * r;
        layout.tile = QRectF(-tile / 2, -tile / 2, tile, tile);
        break;
    }
    case Content::dot:
        break;
    }

    layout.badge = showsBadge(r, layout.node.reclaimableBytes);
    if (layout.badge) {
        layout.badgeFont = Theme::font(badgeFontPixelSize(r), QFont::Bold);
        // Digits of one width, as every figure of the map.
        const QString reclaimable = formatBytes(*layout.node.reclaimableBytes);
        // Moved down by the ascent so that the figure is placed by the top of its line, as
        // paintBody() does, and not by its baseline.
        layout.badgeFigure = TabularFigures::outline(layout.badgeFont, reclaimable)
                                 .translated(0, QFontMetricsF(layout.badgeFont).ascent());
        layout.badgeTextSize = QSizeF(TabularFigures::width(layout.badgeFont, reclaimable),
                                      QFontMetricsF(layout.badgeFont).height());
        const qreal glyph = Symbols::glyphSizeForText(8);
        const QSizeF text = layout.badgeTextSize;
        // From one end to the other: 6 margin, glyph, 3 gap, text, 6 margin. paintBody() places
        // glyph and text by the same numbers, so a change here needs one there.
        const QSizeF badge(6 + glyph + 3 + text.width() + 6, 3 + std::max(glyph, text.height()) + 3);
        // Near the upper trailing edge of the bubble's square.
        const qreal side = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        // The badge is centred 0.62 r to the side and 0.7 r up, about 0.94 r from the bubble's
        // centre and so just inside the rim. For radius 50 that is 31 and 35.
        layout.badgeRect = QRectF(QPointF(side * 0.62 * r, -0.7 * r) - QPointF(badge.width(), badge.height()) / 2, badge);
        // A bubble at the chart's edge keeps its badge inside the chart, where it can be read.
        const QRectF placed = layout.badgeRect.translated(layout.circle.center);
        const qreal margin = 2;
        // In a chart 460 wide a badge ending at 465 moves by 460 - 2 - 465 = -7. The left edge is
        // applied second and wins when both cannot be kept. Vertically the badge is just pushed
        // down from the top.
        qreal dx = std::min(0.0, width() - margin - placed.right());
        dx = std::max(dx, margin - placed.left());
        const qreal dy = std::max(0.0, margin - placed.top());
        layout.badgeRect.translate(dx, dy);
    }
}

// Takes the index under the pointer, or -1 for none; any other index must be valid. Moving within
// one bubble returns early, so its hover spring is not restarted.
void SpaceBubbleChart::setHovered(int index)
{
    std::optional<std::filesystem::path> url;
    if (index >= 0)
        url = m_layouts[std::size_t(index)]->node.url;
    if (url == m_hovered)
        return;
    const bool motion = !Appearance::reduceMotion();
    for (Bubble& b : m_bubbles) {
        if (b.leaving)
            continue;
        // Just the bubble losing the pointer and the one gaining it have their springs changed.
        // This has to come before m_hovered takes the new path.
        const bool was = m_hovered && b.layout->node.url == *m_hovered;
        const bool now = url && b.layout->node.url == *url;
        if (was == now)
            continue;
        // Starting from the present value lets a bubble left halfway through its growth shrink
        // back from there.
        if (motion)
            b.hover.retarget(now ? 1 : 0, b.hover.value(kHoverResponse, kHoverDamping));
        else
            b.hover.jump(now ? 1 : 0);
    }
    m_hovered = url;
    setCursor(url && isSelectable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    startTicker();
    update();
}

void SpaceBubbleChart::setCurrent(int index)
{
    // An index out of range stops at the nearest end, so the arrow keys can step without checks
    // and do not wrap around. An empty chart has -1.
    index = bubbleCount() == 0 ? -1 : std::clamp(index, 0, bubbleCount() - 1);
    if (index == m_current)
        return;
    m_current = index;
    notifyAccessibleFocus();
    update();
}

void SpaceBubbleChart::notifyAccessibleFocus()
{
    AccessibleParts::tellFocus(*this, m_current);
}

// ---- painting ----

void SpaceBubbleChart::paintBody(QPainter& p, const Layout& layout, qreal hover, qreal ratio) const
{
    // Counts faces painted in full, whether into a sprite or straight to the screen; drawing a
    // finished sprite does not count.
    ++m_facesPainted;
    const ColorScheme scheme = schemeOf(*this);
    const bool dark = scheme == ColorScheme::dark;
    const Qt::LayoutDirection direction = layoutDirection();
    const qreal r = layout.circle.radius;
    // The spring may leave the range 0 to 1, but opacities and the cross-fade of the rims need it
    // kept.
    const qreal hovered = std::clamp(hover, 0.0, 1.0);
    const QRectF square(-r, -r, 2 * r, 2 * r);
    QPainterPath disc;
    disc.addEllipse(square);
    // QPainter::setOpacity() replaces the value instead of multiplying it, so the opacity of a
    // fading bubble is remembered and worked into each setting below.
    const qreal opacity = p.opacity();

    // On a light ground the shadow deepens from 0.1 to 0.16 with hover; on a dark one it stays at
    // 0.35.
    p.setOpacity(opacity * (dark ? 0.35 : 0.1 + 0.06 * hovered));
    paintDiscShadow(p, r, ratio);
    p.setOpacity(opacity);

    p.fillPath(disc, dark ? Theme::surface().resolve(scheme) : QColor(Qt::white));
    const QColor glow = layout.style.colors[0];
    QRadialGradient glowFill(QPointF(0, 0.7 * r), 1.2 * r);
    glowFill.setColorAt(0, withOpacity(glow, dark ? 0.16 : 0.07));
    glowFill.setColorAt(1, withOpacity(glow, 0));
    p.fillPath(disc, glowFill);
    QRadialGradient shine(QPointF(-0.36 * r, -0.56 * r), 0.9 * r);
    shine.setColorAt(0, withOpacity(Qt::white, dark ? 0.1 : 0.9));
    shine.setColorAt(1, withOpacity(Qt::white, 0));
    p.fillPath(disc, shine);

    // The rim, stroked inside the edge; the hovered one fades over the resting one.
    if (hovered < 1) {
        // At a hover of 0.25 this rim has 0.75 of its strength and the accent one 0.25. The circle
        // is inset by half the pen's width, 0.4 here and 0.6 there, to keep the stroke inside the
        // disc.
        QLinearGradient rim(QPointF(0, -r), QPointF(0, r));
        rim.setColorAt(0, withOpacity(Qt::white, 0.7));
        rim.setColorAt(1, Theme::stroke().resolve(scheme, 0.6));
        p.setOpacity(opacity * (1 - hovered) * (dark ? 0.35 : 1.0));
        p.setPen(QPen(QBrush(rim), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(square.adjusted(0.4, 0.4, -0.4, -0.4));
    }
    if (hovered > 0) {
        p.setOpacity(opacity * hovered);
        p.setPen(QPen(Theme::accent().resolve(scheme, 0.45), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(square.adjusted(0.6, 0.6, -0.6, -0.6));
    }
    p.setOpacity(opacity);

    const QColor accent = Theme::accent().resolve(scheme);
    // A size with an Arabic unit word is laid out afresh, its letters joined (static text keeps
    // to one face); centred where its static text would be.
    const auto drawSize = [&] {
        if (!FixedWidthText::joinsLetters(layout.sizeFont, layout.size)) {
            p.drawStaticText(layout.sizePosition, layout.sizeText);
            return;
        }
        // The box has the static text's left edge and width, so centring in it gives the same
        // middle. Clipping is off because the joined text may be wider than the static one.
        const QRectF box(layout.sizePosition, QSizeF(layout.sizeText.size().width(), QFontMetricsF(layout.sizeFont).height()));
        const int direction = layout.size.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        FixedWidthText::draw(p, box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip | direction, layout.size);
    };
    switch (layout.content) {
    case Content::full:
        IconTile::paint(p, layout.tile, layout.style.symbol, accent, layout.style.colors, direction);
        p.setFont(layout.nameFont);
        p.setPen(Theme::textPrimary().resolve(scheme));
        p.drawStaticText(layout.namePosition, layout.nameText);
        p.setFont(layout.sizeFont);
        p.setPen(Theme::textSecondary().resolve(scheme));
        drawSize();
        break;
    case Content::tileAndSize:
        IconTile::paint(p, layout.tile, layout.style.symbol, accent, layout.style.colors, direction);
        p.setFont(layout.sizeFont);
        p.setPen(Theme::textSecondary().resolve(scheme));
        drawSize();
        break;
    case Content::tile:
        IconTile::paint(p, layout.tile, layout.style.symbol, accent, layout.style.colors, direction);
        break;
    case Content::dot: {
        const QRectF dot(-0.45 * r, -0.45 * r, 0.9 * r, 0.9 * r);
        const ThemeGradient diagonal{{{0.0, layout.style.colors[0]}, {1.0, layout.style.colors[1]}}, {0, 0}, {1, 1}};
        p.setPen(Qt::NoPen);
        p.setBrush(diagonal.in(dot, direction));
        p.drawEllipse(dot);
        break;
    }
    }

    if (layout.badge) {
        const QRectF badge = layout.badgeRect;
        // The corner radius of -1 asks for a capsule. A blur of 4 with a drop of 2 reaches 4 to
        // the sides and 6 downwards, which makeSprite() has to leave room for.
        paintSoftShadow(p, badge, ShadowSpec{withOpacity(colorFromHex(u"F2557A"), 0.35), 4, QPointF(0, 2), -1}, ratio);
        QPainterPath capsule;
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.fillPath(capsule, Theme::reclaimGradient().in(badge, direction));
        p.setPen(QPen(withOpacity(Qt::white, 0.6), 0.8));
        p.setBrush(Qt::NoBrush);
        const QRectF inner = badge.adjusted(0.4, 0.4, -0.4, -0.4);
        p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        const qreal glyph = Symbols::glyphSizeForText(8);
        const QSizeF text = layout.badgeTextSize;
        const bool rtl = direction == Qt::RightToLeft;
        // In right-to-left layouts the glyph sits at the right end and the text starts at the left
        // margin; the widths reserved in layoutContent() are the same both ways.
        const qreal symbolX = rtl ? badge.right() - 6 - glyph : badge.left() + 6;
        const qreal textX = rtl ? badge.left() + 6 : badge.left() + 6 + glyph + 3;
        Symbols::draw(p, QRectF(symbolX, badge.center().y() - glyph / 2, glyph, glyph), u"sparkles"_sym, Qt::white,
                      glyph, direction);
        p.fillPath(layout.badgeFigure.translated(textX, badge.center().y() - text.height() / 2), Qt::white);
    }
}

// Paints the resting face into an image with the bubble's exact position on the pixel grid, and
// notes what the image depends on.
void SpaceBubbleChart::makeSprite(Layout& layout, qreal ratio) const
{
    const qreal r = layout.circle.radius;
    const qreal blur = std::max(0.16 * r, 4.0) + 1;
    // For radius 50 this leaves 9 on each side and 3.5 more below, around a shadow whose padding
    // is 8.6.
    QRectF extent(-r - blur, -r - blur, 2 * (r + blur), 2 * (r + blur) + std::max(0.07 * r, 2.0));
    // A badge may stick out of the disc's area; its own margin is its shadow's reach plus one unit
    // on each side.
    if (layout.badge)
        extent = extent.united(layout.badgeRect.adjusted(-5, -5, 5, 7));
    // Whole device pixels, so the picture lands exactly where the bubble would be drawn.
    const QPointF topLeft = layout.circle.center + extent.topLeft();
    // At a ratio of 2 a left edge at 10.3 becomes floor(20.6) / 2 = 10. The extra unit in the size
    // makes up for what rounding down pushes to the right and bottom.
    const QPointF origin(std::floor(topLeft.x() * ratio) / ratio, std::floor(topLeft.y() * ratio) / ratio);
    const QSize pixels(int(std::ceil((extent.width() + 1) * ratio)), int(std::ceil((extent.height() + 1) * ratio)));
    QImage sprite(pixels, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // paintBody() draws around the origin, so the origin is put at the bubble's centre, with
        // its fraction of a pixel kept.
        p.translate(layout.circle.center - origin);
        paintBody(p, layout, 0, ratio);
    }
    layout.sprite = std::move(sprite);
    layout.spriteOrigin = origin;
    // Ratio and colour scheme are kept with the picture because either can change without a new
    // layout; paintBubble() compares both before using it.
    layout.spriteRatio = ratio;
    layout.spriteScheme = int(schemeOf(*this));
}

// Draws a bubble from its cached picture or, while hover shows, from scratch. The drawing state is
// restored for the next one.
void SpaceBubbleChart::paintBubble(QPainter& p, const Bubble& bubble, qreal ratio)
{
    const Frame frame = frameOf(bubble);
    if (frame.opacity <= 0 || frame.radius <= 0)
        return;
    Layout& layout = *bubble.layout;
    const qreal hover = bubble.hover.value(kHoverResponse, kHoverDamping);
    // At rest the picture can be drawn unscaled at its pixel-aligned origin, which keeps text and
    // rim sharp.
    const bool atRest = !bubble.leaving && hover == 0 && bubble.presence.to == 1
                        && bubble.x.settled(kMoveResponse, kMoveDamping) && bubble.y.settled(kMoveResponse, kMoveDamping)
                        && bubble.radius.settled(kMoveResponse, kMoveDamping)
                        && bubble.presence.settled(kMoveResponse, kMoveDamping);
    p.save();
    // Only the hovered bubble's face differs from its resting picture; every other bubble, moving,
    // growing or fading included, is its picture drawn where the animation puts it, so a frame
    // costs a dozen image draws rather than a dozen gradients, shadows and texts.
    if (hover == 0) {
        // Made on first use and again when the window moves to a screen of another ratio or the
        // scheme changes. A changed entry needs no test, as it comes with a new layout and no
        // picture.
        if (layout.sprite.isNull() || layout.spriteRatio != ratio || layout.spriteScheme != int(schemeOf(*this)))
            makeSprite(layout, ratio);
        if (atRest) {
            p.drawImage(layout.spriteOrigin, layout.sprite);
        } else {
            p.setOpacity(frame.opacity);
            p.translate(frame.center);
            // Relates the drawn size to the one the layout was made for: a bubble passing radius
            // 40 on its way to 50 is drawn at 0.8.
            const qreal scale = frame.radius / layout.circle.radius * frame.scale;
            p.scale(scale, scale);
            // The origin is in the chart's coordinates, so the resting centre is taken off to
            // place the picture around the translated centre.
            p.drawImage(layout.spriteOrigin - layout.circle.center, layout.sprite);
        }
    } else {
        p.setOpacity(frame.opacity);
        p.translate(frame.center);
        const qreal scale = frame.radius / layout.circle.radius * frame.scale;
        p.scale(scale, scale);
        paintBody(p, layout, hover, ratio);
    }
    p.restore();
}

void SpaceBubbleChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = devicePixelRatioF();
    // A badge reaches past its bubble's circle, over the gap and at times over a small
    // neighbour: bubbles with a badge come last, so no neighbour covers one.
    for (const bool badged : {false, true})
        for (const Bubble& bubble : m_bubbles)
            if (bubble.layout->badge == badged)
                paintBubble(p, bubble, ratio);
    // The ring is painted after the bubbles, so none covers it, and follows the current bubble's
    // moving frame at 3 beyond the drawn edge.
    if (hasFocus() && m_current >= 0) {
        if (const Bubble* bubble = bubbleFor(m_layouts[std::size_t(m_current)]->node.url)) {
            const Frame frame = frameOf(*bubble);
            const qreal reach = frame.radius * frame.scale + 3;
            QPainterPath ring;
            ring.addEllipse(frame.center, reach, reach);
            KeyboardAccess::paintFocusRing(p, ring, schemeOf(*this));
        }
    }
}

// ---- events ----

void SpaceBubbleChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing jumps to the new packing, since an animation would trail behind the window's edge
    // and start again with each step.
    relayout(false);
}

void SpaceBubbleChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LayoutDirectionChange:
    case QEvent::FontChange:
    case QEvent::LocaleChange:
        // Fonts, formatted sizes and mirrored badges are part of the layouts, and none of them
        // enters the test for reuse in relayout(), so the old layouts must go.
        m_layouts.clear();
        relayout(false);
        break;
    case QEvent::PaletteChange:
        update();   // pictures of the other scheme are made again when drawn
        break;
    default:
        break;
    }
}

bool SpaceBubbleChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = bubbleAt(help->pos());
        if (index < 0) {
            // Between bubbles a tooltip still showing is taken down. True is returned in both
            // cases, as the request has been dealt with here.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const PackedCircle circle = restingCircle(index);
        // The tooltip stays while the pointer is within this rectangle, the square around the
        // resting circle.
        const QRect area = QRectF(circle.center - QPointF(circle.radius, circle.radius), QSizeF(2, 2) * circle.radius)
                               .toAlignedRect();
        QToolTip::showText(help->globalPos(), plainToolTip(toolTipText(index)), this, area);
        return true;
    }
    return QWidget::event(event);
}

void SpaceBubbleChart::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(bubbleAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void SpaceBubbleChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press is just remembered; the action waits for the release. A press between bubbles
    // stores -1.
    m_pressed = bubbleAt(event->position());
    event->accept();
}

void SpaceBubbleChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared in the same step, so one press serves one release. Letting go over another bubble or
    // beside them does nothing, which gives the user a way to cancel.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && bubbleAt(event->position()) == pressed)
        activate(pressed);
    event->accept();
}

void SpaceBubbleChart::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void SpaceBubbleChart::keyPressEvent(QKeyEvent* event)
{
    const int count = bubbleCount();
    // With no bubbles the key goes on to the base class and so can reach the parent.
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Bubbles are stepped through in list order, not by where they lie. Left and Right swap in a
    // mirrored layout; Up and Down do not.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Right:
        setCurrent(m_current + (rtl ? -1 : 1));
        break;
    case Qt::Key_Left:
        setCurrent(m_current + (rtl ? 1 : -1));
        break;
    case Qt::Key_Down:
        setCurrent(m_current + 1);
        break;
    case Qt::Key_Up:
        setCurrent(m_current - 1);
        break;
    case Qt::Key_Home:
        setCurrent(0);
        break;
    case Qt::Key_End:
        setCurrent(count - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys handled here are accepted even at the ends of the list, where nothing moves, so they do
    // not act on the parent.
    event->accept();
}

void SpaceBubbleChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Shift+Tab enters at the last bubble and Tab at the first. Focus gained in other ways, such
    // as the window becoming active again, keeps the current bubble if there is one.
    if (event->reason() == Qt::BacktabFocusReason)
        m_current = bubbleCount() - 1;
    else if (event->reason() == Qt::TabFocusReason || m_current < 0)
        m_current = bubbleCount() > 0 ? 0 : -1;
    // After the toolkit has told of the chart itself taking the keyboard, so the bubble the keys
    // act on is what a screen reader goes on with.
    QMetaObject::invokeMethod(this, &SpaceBubbleChart::notifyAccessibleFocus, Qt::QueuedConnection);
    update();
}

void SpaceBubbleChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool SpaceBubbleChart::focusNextPrevChild(bool next)
{
    // Tab walks the bubbles before it leaves the chart.
    if (hasFocus()) {
        // Steps stay inside while there is a next bubble in that direction: with three bubbles Tab
        // goes from 0 to 1 to 2, and the following Tab leaves through the base class.
        if (next && m_current + 1 < bubbleCount()) {
            setCurrent(m_current + 1);
            return true;
        }
        if (!next && m_current > 0) {
            setCurrent(m_current - 1);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

QSize SpaceBubbleChart::sizeHint() const
{
    return QSize(460, 300);
}

// Lets a layout shrink the chart as far as it needs to, instead of holding it at the preferred
// size.
QSize SpaceBubbleChart::minimumSizeHint() const
{
    return QSize(0, 0);
}

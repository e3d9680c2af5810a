/*
 * Draws equal segments in one track and lets the mouse, the arrow keys or assistive technology
 * choose among them. All three routes end in `setCurrentIndex`, which drops an index that is out
 * of range or already chosen, then stores, repaints, announces and emits. Painting, hit testing
 * and the accessible rectangles all take their geometry from `segmentRect`, so they agree in both
 * layout directions. The accessible classes keep no copy of the titles or the choice; they ask the
 * control at each query.
 */
#include "ui/SegmentedControl.h"

#include "ui/AccessibleParts.h"
#include "ui/ColorContrast.h"
#include "ui/TextBlock.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPadding = 2;
// Room on each side of a title: one 40 wide asks for a segment of 68.
constexpr int kSegmentPadding = 14;
constexpr int kHeight = 26;   // the least; a taller face makes the control taller

// One segment: a tab of the strip, selected while it is the chosen one.
class SegmentAccessible : public AccessiblePart {
public:
    using AccessiblePart::AccessiblePart;

    // An index past the titles, as after `setTitles` shortens the list, makes the part invalid.
    // The other methods that use the control test this first.
    bool isValid() const override { return control() && index() < control()->titles().size(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? control()->titles().value(index()) : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // `segmentRect` answers in the control's coordinates, while accessibility wants screen
        // coordinates.
        const QRect local = control()->segmentRect(index());
        return QRect(control()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.disabled = !control()->isEnabled();
        state.selectable = true;
        state.selected = control()->currentIndex() == index();
        state.focusable = true;
        // The keyboard focus belongs to the whole control, so the chosen segment reports it on the
        // control's behalf.
        state.focused = control()->hasFocus() && state.selected;
        return state;
    }
    QStringList actionNames() const override
    {
        return isValid() && control()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Checking against `actionNames` also turns away a disabled control and an invalid part,
        // for which that list is empty.
        if (actionNames().contains(name))
            control()->setCurrentIndex(index());
    }

private:
    // The cast holds because parts are created only by `SegmentedAccessible`, which passes its own
    // control as the owner.
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(owner()); }
};

// The control is a strip of tabs, one per segment. A screen reader names it by the label its
// owner gave it, the chosen segment following as its description; without a label the chosen
// segment is its name.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(SegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::PageTabList)
        , m_segments([control](int index) { return new SegmentAccessible(control, index); })
    {
    }

    const SegmentedControl* control() const { return static_cast<const SegmentedControl*>(widget()); }
    int childCount() const override { return int(control()->titles().size()); }
    QAccessibleInterface* child(int index) const override { return m_segments.at(index, childCount()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_segments.indexOf(child, childCount()); }
    // A point in the padding around the segments belongs to none of them and gives null.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (control()->segmentRect(i).contains(at))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return control()->hasFocus() ? child(control()->currentIndex()) : nullptr;
    }

    // The chosen title replaces the name when there is no label, or the description when there is
    // a label but no description from the owner. Other requests go to the base class.
    // `announceChosen` makes the same choice between name and description, so the two must change
    // together.
    QString text(QAccessible::Text t) const override
    {
        const auto* control = static_cast<const SegmentedControl*>(widget());
        const QString chosen = control->titles().value(control->currentIndex());
        const bool labelled = !control->accessibleName().isEmpty();
        if ((t == QAccessible::Name && !labelled)
            || (t == QAccessible::Description && labelled && control->accessibleDescription().isEmpty()))
            return chosen;
        return QAccessibleWidget::text(t);
    }

private:
    mutable AccessibleParts m_segments;
};

// Null tells Qt that this factory does not serve the object, so others can be tried.
QAccessibleInterface* segmentedAccessibleFactory(const QString&, QObject* object)
{
    if (auto* control = qobject_cast<SegmentedControl*>(object))
        return new SegmentedAccessible(control);
    return nullptr;
}

} // namespace

SegmentedControl::SegmentedControl(QStringList titles, QWidget* parent)
    : QWidget(parent)
    , m_titles(std::move(titles))
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first control and not again for later ones.
    static const bool factoryInstalled = (QAccessible::installFactory(&segmentedAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setFont(Theme::fontCallout());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setTitles(QStringList titles)
{
    m_titles = std::move(titles);
    // Keeps the choice on a title that exists: with index 2 and a new list of two titles it
    // becomes 1, and with an empty list 0. `currentChanged` is not emitted from here.
    m_current = std::clamp(m_current, 0, std::max(0, int(m_titles.size()) - 1));
    updateGeometry();
    update();
    announceChosen();
}

void SegmentedControl::announceChosen()
{
    QAccessibleEvent chosen(this, accessibleName().isEmpty() ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&chosen);
    // The focus event names a child, so it is sent only when that child exists; with no titles
    // `m_current` is 0 and fails the test.
    if (QAccessible::isActive() && hasFocus() && m_current < m_titles.size()) {
        QAccessibleEvent tab(this, QAccessible::Focus);
        tab.setChild(m_current);
        QAccessible::updateAccessibility(&tab);
    }
}

void SegmentedControl::setCurrentIndex(int index)
{
    // The arrow keys rely on this at the ends of the row, where they ask for -1 or one past the
    // last index. Dropping the current index also stops a slot that sets it back from looping.
    if (index < 0 || index >= m_titles.size() || index == m_current)
        return;
    // Stored before the announcement and the signal, so whoever they reach reads the new choice.
    m_current = index;
    update();
    announceChosen();
    emit currentChanged(index);
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int count = std::max(1, int(m_titles.size()));
    const QRect track = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int width = track.width() / count;
    // The last segment takes what the division leaves over. A control 206 wide has a track 202
    // wide; three segments get 67, 67 and 68. The + 1 is there because `QRect::right()` is the
    // last pixel inside.
    QRect segment(track.left() + index * width, track.top(), index == count - 1 ? track.right() - (track.left() + index * width) + 1 : width,
                  track.height());
    // Mirrors the segment within the control: at that width the first one, 2 to 68, moves to 137
    // to 203.
    if (layoutDirection() == Qt::RightToLeft)
        segment.moveLeft(rect().right() - segment.right());
    return segment;
}

namespace {

// The chosen title's colour: white on the light scheme's deep accent, the dark ground on the dark
// scheme's pale one (white there stands barely 2.4:1 from its fill).
QColor textOnAccent(ColorScheme scheme)
{
    const QColor fill = Theme::accent().resolve(scheme);
    const QColor white(Qt::white);
    const QColor ground = Theme::background().resolve(ColorScheme::dark);
    // Takes whichever contrasts more with the fill, white on a tie. The ground is the dark
    // scheme's whatever `scheme` is.
    return contrastRatio(fill, white) >= contrastRatio(fill, ground) ? white : ground;
}

} // namespace

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& title : m_titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // The face's line height decides, with `kHeight` as the floor.
    const int height = TextBlock::rowHeight(TextBlock::height({font()}, 0), kPadding + 2, kHeight);
    // Segments share one width, so the widest title sets it for all: three titles, the widest 40,
    // ask for 3 * 68 + 4 = 208. An empty list still gets room for one segment.
    return QSize(int(std::max<qsizetype>(1, m_titles.size())) * (widest + 2 * kSegmentPadding) + 2 * kPadding, height);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(track, Theme::textSecondary().resolve(scheme, 0.14));
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRect segment = segmentRect(i);
        const bool chosen = i == m_current;
        if (chosen) {
            QPainterPath raised;
            raised.addRoundedRect(QRectF(segment), 5.5, 5.5);
            p.fillPath(raised, Theme::accent().resolve(scheme, isEnabled() ? 1.0 : 0.4));
            // The ring lies 2 outside the segment, so its radius is 7.5 against the segment's 5.5.
            if (hasFocus())
                KeyboardAccess::paintFocusRing(p, QRectF(segment).adjusted(-2, -2, 2, 2), 7.5, scheme);
        }
        p.setPen(chosen ? textOnAccent(scheme) : Theme::textPrimary().resolve(scheme, isEnabled() ? 1.0 : 0.4));
        p.setFont(font());
        // Leaves 4 free on each side of a title that has to be cut.
        const QString shown = QFontMetrics(font()).elidedText(m_titles.at(i), Qt::ElideRight, segment.width() - 8);
        p.drawText(segment, Qt::AlignCenter, shown);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_titles.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint()))
            setCurrentIndex(i);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // In a right-to-left row the next index lies to the left, so the arrows swap their steps and
    // still move the choice the way they point.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_current + (rtl ? 1 : -1));
        break;
    case Qt::Key_Right:
        setCurrentIndex(m_current + (rtl ? -1 : 1));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

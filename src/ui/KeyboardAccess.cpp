#include "ui/KeyboardAccess.h"

#include "ui/KeyHolds.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace KeyboardAccess {

void paintFocusRing(QPainter& painter, const QPainterPath& shape, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent().resolve(scheme), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    const qreal inset = kRingWidth / 2;
    const QRectF ring = rect.adjusted(inset, inset, -inset, -inset);
    const qreal r = std::clamp(radius - inset, 0.0, std::min(ring.width(), ring.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(ring, r, r);
    paintFocusRing(painter, shape, scheme);
}

bool isActivationKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers others = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

bool isPressKey(const QKeyEvent& event)
{
    const bool space = event.key() == Qt::Key_Space && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return space || isActivationKey(event);
}

namespace {

// A control's keys taken on their release; see actOnRelease.
class ReleaseActivation : public QObject {
public:
    ReleaseActivation(QWidget& control, PressTarget target, std::function<void(const QVariant&)> act)
        : QObject(&control), m_target(std::move(target)), m_act(std::move(act))
    {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusOut) {
            m_pressedKey = 0;
            return false;
        }
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // Asked again here, so a key handed straight to the control is judged as any other; asking
        // about a key that passed the record already changes nothing.
        if (KeyHolds::instance().swallows(watched, event))
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<QVariant> target = m_target(*key);
        switch (type) {
        case QEvent::ShortcutOverride:
            if (!target)
                return false;
            key->accept();
            return true;
        case QEvent::KeyPress:
            // Any other key pressed between (an arrow moving the row, Shift) makes the release
            // another stroke's; a fresh press of the same key starts a stroke of its own.
            if (!key->isAutoRepeat() || key->key() != m_pressedKey)
                m_pressedKey = 0;
            if (!target)
                return false;
            if (!key->isAutoRepeat()) {
                m_pressedKey = key->key();
                m_pressed = *target;
            }
            return true;
        case QEvent::KeyRelease: {
            // A release whose press this control did not take (a stray one, or the press that
            // moved the focus here) is taken and does nothing.
            if (key->isAutoRepeat() || !m_pressedKey || key->key() != m_pressedKey)
                return target.has_value();
            m_pressedKey = 0;
            if (!target || *target != m_pressed)
                return target.has_value();
            // The action may end the control and this watch with it: nothing of either after.
            const std::function<void(const QVariant&)> act = m_act;
            const QVariant pressed = std::exchange(m_pressed, QVariant());
            act(pressed);
            return true;
        }
        default:
            return false;
        }
    }

private:
    PressTarget m_target;
    std::function<void(const QVariant&)> m_act;
    int m_pressedKey = 0;
    QVariant m_pressed;
};

} // namespace

void actOnRelease(QWidget& control, PressTarget target, std::function<void(const QVariant&)> act)
{
    // Held keys are the record's to stop, ahead of the control's own watch.
    KeyHolds::instance();
    keepFocusThroughDeletion();
    new ReleaseActivation(control, std::move(target), std::move(act));
}

namespace {

// Watches one button's own events for as long as the button lives.
class ButtonWatch : public QObject {
public:
    explicit ButtonWatch(QAbstractButton& button) : QObject(&button), m_button(button)
    {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) final
    {
        return watched == &m_button ? buttonEvent(event) : otherEvent(*watched, *event);
    }
    // True when the event was used up.
    virtual bool buttonEvent(QEvent* event) = 0;
    // An event of another object the watch listens to.
    virtual bool otherEvent(QObject&, QEvent&) { return false; }

    QAbstractButton& m_button;
};

// Return and Enter for one button; see activateOnReturn.
class ReturnActivation : public ButtonWatch {
public:
    using ButtonWatch::ButtonWatch;

protected:
    bool buttonEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        case QEvent::FocusOut:
            if (std::exchange(m_pressedKey, 0))
                m_button.setDown(false);
            return false;
        default:
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const bool repeat = key->isAutoRepeat();
        if (!isActivationKey(*key) || inSheet())
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (!m_button.isEnabled())
                return false;
            key->accept();
            return true;
        case QEvent::KeyPress:
            if (!m_button.isEnabled())
                return false;
            // Each press of its own starts the stroke again: one that a held key left behind
            // (its release went to no control) does not linger.
            if (!repeat) {
                m_pressedKey = key->key();
                m_button.setDown(true);
            }
            return true;
        case QEvent::KeyRelease: {
            if (repeat || key->key() != m_pressedKey)
                return m_button.isEnabled();
            m_pressedKey = 0;
            const bool wasDown = m_button.isDown();
            m_button.setDown(false);
            if (wasDown && m_button.isEnabled())
                m_button.click();
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool inSheet() const { return qobject_cast<const QDialog*>(m_button.window()) != nullptr; }

    int m_pressedKey = 0;
};

} // namespace

void activateOnReturn(QAbstractButton& button)
{
    // Held keys are the record's to stop, ahead of the button's own watch.
    KeyHolds::instance();
    keepFocusThroughDeletion();
    new ReturnActivation(button);
}

namespace {

// The focus of one button through its work; see keepFocusThroughWork.
class FocusThroughWork : public ButtonWatch {
public:
    using ButtonWatch::ButtonWatch;

protected:
    bool buttonEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_holds = true;
            setWaiting(nullptr);
            break;
        case QEvent::FocusOut: {
            // The window going to the back (a sheet opening over it) keeps the focus where it is;
            // so does the button's own disabling or hiding, which EnabledChange and Hide answer.
            // Any other move is the person's.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (canBePressed() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_holds = false;
            break;
        }
        case QEvent::EnabledChange:
            if (!m_button.isEnabled())
                hold();
            else
                giveBackLater();
            break;
        case QEvent::Hide:
            // Met before the window passes the focus on along its chain: every control it passed
            // through would take the focus as its own, and the last one would act on the next key.
            // The window's own hiding (closed to the tray) hides the button with it: no work of its.
            if (!event->spontaneous() && m_button.window()->focusWidget() == &m_button &&
                !m_button.isVisibleTo(m_button.window()))
                hold();
            break;
        case QEvent::Show:
            if (!event->spontaneous())
                giveBackLater();
            break;
        default:
            break;
        }
        return false;
    }

    bool otherEvent(QObject& watched, QEvent& event) override
    {
        // The container the focus waits on is hidden in its turn (the pane around the button): the
        // wait moves out to the next container that is still shown, in the same way.
        if (&watched == m_waiting && event.type() == QEvent::Hide && !event.spontaneous()
            && m_button.window()->focusWidget() == m_waiting && !m_waiting->isVisibleTo(m_waiting->window()))
            waitOutside(*m_waiting);
        // The keyboard leaving the place it waits on (by Tab, a click, the program) ends the wait:
        // coming back there later by another way does not hand it to the button. The window going
        // to the back (a sheet over it) keeps it.
        if (&watched == m_waiting && event.type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(event).reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                setWaiting(nullptr);
        }
        return false;
    }

private:
    bool canBePressed() const { return m_button.isEnabled() && m_button.isVisible(); }

    // The button was disabled or hidden while it was its window's focus. Disabling has already
    // moved the window's focus on (to the next control, even while a sheet is in front); hiding
    // is met before it does.
    void hold()
    {
        if (std::exchange(m_holds, false))
            waitOutside(m_button);
    }

    // The focus waits outside `widget` (see restOutside); never outside its window, so a sheet
    // closing keeps its focus to itself.
    void waitOutside(QWidget& widget)
    {
        if (QWidget* holder = restOutside(widget))
            setWaiting(m_button.window()->focusWidget() == holder ? holder : nullptr);
    }

    void setWaiting(QWidget* holder)
    {
        if (m_waiting == holder)
            return;
        if (m_waiting)
            m_waiting->removeEventFilter(this);
        m_waiting = holder;
        if (holder)
            holder->installEventFilter(this);
    }

    // Once the program's turn is over: a button enabled again only for a moment (a clean's end,
    // before the measure after it starts) keeps the keyboard where it waits, which a screen
    // reader would hear go to the button and away again.
    void giveBackLater()
    {
        if (!m_waiting || m_giveBackQueued)
            return;
        m_giveBackQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_giveBackQueued = false;
                giveBack();
            },
            Qt::QueuedConnection);
    }

    void giveBack()
    {
        if (!m_waiting || m_button.window()->focusWidget() != m_waiting || !canBePressed())
            return;
        setWaiting(nullptr);
        // With a sheet in front, the window takes it as its focus for when the sheet closes.
        m_button.setFocus(Qt::OtherFocusReason);
        m_holds = m_button.window()->focusWidget() == &m_button;
    }

    bool m_holds = false;   // the button is its window's focus, seen or not
    QPointer<QWidget> m_waiting;   // where the focus waits for the button
    bool m_giveBackQueued = false;
};

} // namespace

void keepFocusThroughWork(QAbstractButton& button)
{
    keepFocusThroughDeletion();
    new FocusThroughWork(button);
}

namespace {

QWidget* within(const QWidget* inner)
{
    return inner->isWindow() ? nullptr : inner->parentWidget();
}

// Shown, or, in a window closed to the tray, shown again with it: such a window keeps its place
// for the keyboard for when it comes back.
bool shows(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return widget.isVisible() || (!window->isVisible() && &widget != window && widget.isVisibleTo(window));
}

// Rests the keyboard on `holder` or the nearest container around it that can hold it; see
// restOutside.
QWidget* restFrom(QWidget* holder)
{
    while (holder && (!holder->isEnabled() || !shows(*holder) || holder->focusProxy()))
        holder = within(holder);
    // Brought into sight also in a window that is not the active one yet (a sheet just closed):
    // coming back, the window does not move its page to the keyboard.
    if (holder)
        focusInView(*holder);
    return holder;
}

// The keyboard of every window through the deletion of what holds it; see keepFocusThroughDeletion.
// For each window, the control last known to hold its keyboard and the containers around it are
// watched: they go top down, each before what it holds, so the first of them to go is met while
// everything around it still stands.
class DeletionWatch : public QObject {
public:
    explicit DeletionWatch(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now)
                follow(now);
        });
        if (QWidget* focused = QApplication::focusWidget())
            follow(focused);
    }

private:
    // From `focused` out to its window.
    struct Line {
        std::vector<QObject*> widgets;
        std::vector<QMetaObject::Connection> watches;
    };

    void follow(QWidget* focused)
    {
        QWidget* window = focused->window();
        drop(window);
        Line& line = m_lines[window];
        for (QWidget* widget = focused; widget; widget = within(widget)) {
            line.widgets.push_back(widget);
            line.watches.push_back(connect(widget, &QObject::destroyed, this, &DeletionWatch::gone));
        }
    }

    void drop(QObject* window)
    {
        const auto at = m_lines.find(window);
        if (at == m_lines.end())
            return;
        for (const QMetaObject::Connection& watch : at->second.watches)
            disconnect(watch);
        m_lines.erase(at);
    }

    // Called from the destructor of `widget`: it is no widget to ask anything of any more.
    void gone(QObject* widget)
    {
        for (auto& [window, line] : m_lines) {
            const auto at = std::find(line.widgets.begin(), line.widgets.end(), widget);
            if (at == line.widgets.end())
                continue;
            QWidget* const owner = static_cast<QWidget*>(window);
            QWidget* const around = at + 1 == line.widgets.end() ? nullptr : static_cast<QWidget*>(*(at + 1));
            // Whatever follows, the line is done with: all of it from here in goes too.
            drop(window);
            if (!around)
                return;   // the window itself
            // The keyboard is lost when it was on anything inside the widget, or on the widget
            // itself: its own destructor has cleared it from the window already.
            QWidget* focused = owner->focusWidget();
            bool lost = !focused;
            for (QObject* inside = focused; inside && !lost; inside = inside->parent())
                lost = inside == widget;
            if (lost) {
                // The window takes it as its focus even while it is not active, for when it is.
                if (QWidget* holder = restFrom(around); holder && !holder->window()->isActiveWindow())
                    follow(holder);
            }
            return;
        }
    }

    std::map<QObject*, Line> m_lines;   // by window
};

} // namespace

QWidget* restOutside(QWidget& widget)
{
    return restFrom(within(&widget));
}

QWidget* restOn(QWidget& place)
{
    return restFrom(&place);
}

void keepFocusThroughDeletion()
{
    static QPointer<DeletionWatch> watch;
    if (!watch)
        watch = new DeletionWatch(qApp);
}

void targetChanged(QWidget& control)
{
    if (control.window()->focusWidget() == &control)
        restOutside(control);
}

void scrollIntoSight(QWidget& widget)
{
    for (QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(&widget))
            continue;
        // Measured by the widget's own box: the area's own measure goes by the text cursor a
        // widget reports, and a chart's view reports an empty one at its top left corner.
        const QRect box(widget.mapTo(area->widget(), QPoint()), widget.size());
        const QRect seen(-area->widget()->pos(), area->viewport()->size());
        if (seen.contains(box) || (box.height() > seen.height() && box.intersects(seen)))
            continue;
        const int margin = std::clamp((seen.height() - box.height()) / 2, 0, 50);
        const int x = box.center().x();
        area->ensureVisible(x, box.bottom(), std::min(50, box.width() / 2), margin);
        area->ensureVisible(x, box.top(), std::min(50, box.width() / 2), margin);
    }
}

namespace {

// Scrolls the pages around `widget` to show it, now and once the layouts on their way have run,
// while it still holds its window's keyboard.
void bringIntoSight(QWidget& widget)
{
    if (widget.isVisible())
        scrollIntoSight(widget);
    // A control added to a shown page is shown, and the page laid out around it, by events
    // already on their way; its place is known once they are through.
    QMetaObject::invokeMethod(
        &widget,
        [&widget] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (widget.isVisible() && widget.window()->focusWidget() == &widget)
                scrollIntoSight(widget);
        },
        Qt::QueuedConnection);
}

// The keyboard kept in sight; see keepFocusInSight.
class FocusSight : public QObject {
public:
    explicit FocusSight(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        // A click lands where the person sees; a window coming back, or a popup closing, leaves
        // the keyboard where the person left it.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            bringIntoSight(*static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void focusInView(QWidget& widget)
{
    widget.setFocus(Qt::OtherFocusReason);
    bringIntoSight(widget);
}

void keepFocusInSight()
{
    static QPointer<FocusSight> sight;
    if (!sight)
        sight = new FocusSight(qApp);
}

bool moveFocusInList(QWidget& row, const QKeyEvent& event)
{
    const int key = event.key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End) ||
        (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !row.parentWidget())
        return false;
    // A row that hands its focus on (to its switch, say) is reached when that control takes it.
    const auto takesTab = [](const QWidget* widget) {
        while (widget->focusProxy())
            widget = widget->focusProxy();
        return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    };
    std::vector<QWidget*> rows;
    for (QObject* child : row.parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->metaObject() == row.metaObject() && widget->isVisibleTo(row.parentWidget()) &&
            (widget == &row || takesTab(widget)))
            rows.push_back(widget);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    const auto at = std::find(rows.begin(), rows.end(), &row);
    if (at == rows.end())
        return false;
    QWidget* next = nullptr;
    switch (key) {
    case Qt::Key_Up:
        next = at == rows.begin() ? nullptr : *(at - 1);
        break;
    case Qt::Key_Down:
        next = at + 1 == rows.end() ? nullptr : *(at + 1);
        break;
    case Qt::Key_Home:
        next = rows.front();
        break;
    case Qt::Key_End:
        next = rows.back();
        break;
    }
    if (next && next != &row) {
        next->setFocus(Qt::OtherFocusReason);
        // As Tab does: the page scrolls the row into view.
        scrollIntoSight(*next);
    }
    return true;
}

} // namespace KeyboardAccess

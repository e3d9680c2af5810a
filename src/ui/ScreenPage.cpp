#include "ui/ScreenPage.h"

#include "ui/AccessiblePlace.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QVBoxLayout* screenPage(QWidget* screen)
{
    AccessiblePlace::install();
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page scrolls to whichever control has the keyboard; it is no stop of its own, which
    // would hold the keyboard where nothing shows it.
    scroller->setFocusPolicy(Qt::NoFocus);
    // The window's backdrop shows through.
    scroller->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroller);
    auto* body = new QWidget;
    scroller->setWidget(body);
    body->setAutoFillBackground(false);   // after setWidget, which turns the fill on
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(24);
    return column;
}

namespace {

// The page that scrolls `widget`: the nearest scroll area whose body holds it.
QScrollArea* pageOf(QWidget* widget)
{
    QScrollArea* area = nullptr;
    for (QWidget* ancestor = widget->parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget()) {
        area = qobject_cast<QScrollArea*>(ancestor);
        if (area && !(area->widget() && area->widget()->isAncestorOf(widget)))
            area = nullptr;
    }
    return area;
}

void bringIntoSight(QWidget* widget)
{
    QScrollArea* area = pageOf(widget);
    if (!area)
        return;
    // The page lays itself out now and the area takes its new height, where both would otherwise
    // wait for the event loop.
    if (QLayout* layout = area->widget()->layout())
        layout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &request);
    area->ensureWidgetVisible(widget);
}

} // namespace

void scrollIntoView(QWidget* widget)
{
    if (!widget)
        return;
    // After what is already queued: a widget just put in a layout is shown from the event loop.
    QMetaObject::invokeMethod(widget, [widget] { bringIntoSight(widget); }, Qt::QueuedConnection);
}

namespace {

bool whollyInSight(const QScrollArea& area, const QWidget& widget)
{
    const QRect shown(widget.mapTo(area.viewport(), QPoint()), widget.size());
    return area.viewport()->rect().contains(shown);
}

} // namespace

SightHold::SightHold(QWidget* widget, QWidget* focusPlace, QObject* parent)
    : QObject(parent)
    , m_widget(widget)
    , m_focusPlace(focusPlace)
    , m_area(widget ? pageOf(widget) : nullptr)
{
    if (!m_area)
        return;
    m_holding = true;
    // The widget moves when what stands above it changes height; the page's range changes with
    // any growth at all.
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, &SightHold::release);
    m_rangeChanged = connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SightHold::schedule);
    // The person's own moves end the hold: any press of a key, a button or the wheel.
    qApp->installEventFilter(this);
    schedule();
}

SightHold::~SightHold()
{
    release();
}

bool SightHold::isHolding() const
{
    return m_holding && m_widget;
}

void SightHold::schedule()
{
    if (!isHolding() || std::exchange(m_scheduled, true))
        return;
    // After what is already queued, as scrollIntoView: a widget just put in a layout is shown from
    // the event loop, and a page still laying itself out has not placed it yet.
    QMetaObject::invokeMethod(this, [this] {
        m_scheduled = false;
        bring();
    }, Qt::QueuedConnection);
}

void SightHold::bring()
{
    if (!isHolding() || !m_area || !m_widget->isVisible())
        return;
    bringIntoSight(m_widget);
    QWidget* focus = m_widget->window()->focusWidget();
    if (m_focusPlace && focus && focus != m_focusPlace && m_area->widget()->isAncestorOf(focus)
        && !whollyInSight(*m_area, *focus) && m_focusPlace->isVisible())
        m_focusPlace->setFocus(Qt::OtherFocusReason);
}

void SightHold::release()
{
    if (!std::exchange(m_holding, false))
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_widget)
        m_widget->removeEventFilter(this);
    // By the connection, not through the page: the widget's end may come in the middle of the
    // page's own destruction, when it is no longer a scroll area.
    QObject::disconnect(m_rangeChanged);
}

bool SightHold::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_widget)
            schedule();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        // A held key's repeats are not a new move.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat())
            break;
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && m_widget && target->window() == m_widget->window())
            release();
        break;
    }
    default:
        break;
    }
    return false;
}

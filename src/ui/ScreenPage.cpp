#include "ui/ScreenPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout* screenPage(QWidget* screen)
{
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

void bringIntoSight(QWidget* widget)
{
    QScrollArea* area = nullptr;
    for (QWidget* ancestor = widget->parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget()) {
        area = qobject_cast<QScrollArea*>(ancestor);
        if (area && !(area->widget() && area->widget()->isAncestorOf(widget)))
            area = nullptr;
    }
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

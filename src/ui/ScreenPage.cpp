#include "ui/ScreenPage.h"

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

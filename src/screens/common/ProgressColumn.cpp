/*
 * Stacks a spinner and a centred label between two equal stretches, which keep the pair in the
 * middle however tall the box grows.
 */
#include "screens/common/ProgressColumn.h"

#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QVBoxLayout>
#include <QWidget>

QWidget* progressColumn(const QString& text)
{
    // Has no parent yet; the caller must place it in a layout or give it one.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("listProgress"));
    box->setMinimumHeight(200);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new Spinner(22), 0, Qt::AlignHCenter);
    auto* label = new ThemedLabel(text, Theme::fontBody(), Theme::textSecondary());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

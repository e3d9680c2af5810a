/*
 * Builds the header and size row shared by category cards and returns pointers to the parts, so
 * that a card can fill them and add to them. Title, subtitle and size start empty, and the caller
 * sets their text.
 */
#include "ui/CategoryCardFrame.h"

#include "common/Localized.h"
#include "ui/DeveloperToolCard.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The card must not have a layout yet, as the column becomes its layout. Adding the rows to the
// column makes the card the parent of their widgets, so the returned pointers own nothing and hold
// while the card and its parts live.
CategoryCardFrame CategoryCardFrame::build(QWidget* card, const QString& icon, const ThemeColor& tint,
                                           Qt::Alignment sizeAlignment)
{
    CategoryCardFrame frame;
    frame.column = new QVBoxLayout(card);
    frame.column->setContentsMargins(0, 0, 0, 0);   // the card's padding is its own margin
    frame.column->setSpacing(12);

    frame.header = new QHBoxLayout;
    frame.header->setSpacing(12);
    frame.tile = new IconTile(icon, tint, 40);
    frame.header->addWidget(frame.tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A long title wraps once and then elides, rather than running out of the card.
    frame.title = new FitLabel(QString(), Theme::fontHeadline(), Theme::textPrimary());
    frame.title->setMaximumLines(2);
    frame.subtitle = new FitLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    frame.subtitle->setMinimumScale(1);
    titles->addWidget(frame.title);
    titles->addWidget(frame.subtitle);
    frame.header->addLayout(titles, 1);
    frame.column->addLayout(frame.header);

    frame.sizeRow = new QHBoxLayout;
    frame.spinner = new Spinner(14);
    frame.scanning = new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(), Theme::textSecondary());
    frame.size = new FitLabel(QString(), DeveloperToolCard::sizeFont(), Theme::textPrimary());
    frame.size->setAnimatesChanges(true);
    frame.sizeRow->addWidget(frame.spinner);
    frame.sizeRow->addWidget(frame.scanning);
    frame.sizeRow->addWidget(frame.size, 0, sizeAlignment);
    frame.column->addLayout(frame.sizeRow);
    return frame;
}

// build() does not call this, so until the first call neither the spinner row nor the size is
// hidden. It is const because it changes the widgets, not the pointers.
void CategoryCardFrame::setScanning(bool isScanning) const
{
    spinner->setVisible(isScanning);
    scanning->setVisible(isScanning);
    size->setVisible(!isScanning);
}

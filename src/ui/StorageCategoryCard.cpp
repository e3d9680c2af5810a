/*
 * Builds the card's widgets once, in the constructor, and fills them from m_fields in refresh(),
 * which the constructor and setFields() both end with. isScanning and isMeasured decide what the
 * size row shows: the figure once measured, the "not measured" text otherwise, and neither during
 * a scan. sizeText(), itemCountText() and showsNotMeasured() read the same fields, so they can be
 * asked without looking at the widgets' visibility.
 */
#include "ui/StorageCategoryCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CategoryCardFrame.h"
#include "ui/DeveloperToolCard.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/RiskBadge.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

StorageCategoryCard::StorageCategoryCard(Fields fields, QWidget* parent)
    : Card(20, false, parent)
    , m_fields(std::move(fields))
{
    setHoverLift(true);
    m_frame = CategoryCardFrame::build(this, m_fields.icon, m_fields.tint, Qt::AlignBottom);
    m_badge = new RiskBadge(m_fields.level);
    m_frame.header->addWidget(m_badge);

    QHBoxLayout* sizeRow = m_frame.sizeRow;
    m_count = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    // The count shares the figure's baseline: its box ends with the figure's, its text sits
    // higher by the difference of the descents.
    const int drop = QFontMetrics(DeveloperToolCard::sizeFont()).descent() - QFontMetrics(Theme::fontCallout()).descent();
    m_count->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // With descents of 7 and 3 the box grows by 4 and, as the text is top-aligned, those 4 pixels
    // lie below it. A negative drop counts as 0, so the box is never lower than its own line.
    m_count->setFixedHeight(QFontMetrics(Theme::fontCallout()).height() + std::max(0, drop));
    sizeRow->addWidget(m_count, 0, Qt::AlignBottom);
    // As tall as the figure it stands in for, so the card keeps its height.
    m_notMeasured = new ThemedLabel(localized(QStringLiteral("stor.card.notMeasured")), Theme::fontBodyMedium(),
                                    Theme::textSecondary());
    m_notMeasured->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_notMeasured->setMinimumHeight(QFontMetrics(DeveloperToolCard::sizeFont()).height());
    // Goes in right after the figure, ahead of the count added above; refresh() never shows both,
    // so one takes the other's place.
    sizeRow->insertWidget(sizeRow->indexOf(m_frame.size) + 1, m_notMeasured);
    sizeRow->addStretch(1);
    m_review = new QPushButton(localized(QStringLiteral("common.review")));
    // At least 64 wide, and wider when a translated label needs it.
    m_review->setMinimumSize(std::max(64, m_review->sizeHint().width()), 30);
    m_review->setAutoDefault(false);
    KeyboardAccess::activateOnReturn(*m_review);
    // The card is disabled while its clean runs: the keyboard waits beside it, not on the next card.
    KeyboardAccess::keepFocusThroughWork(*m_review);
    // Looks up onReview at the click, so a callback replaced by setFields() needs no new
    // connection. Calling an empty std::function would throw, hence the test.
    connect(m_review, &QPushButton::clicked, this, [this] {
        if (m_fields.onReview)
            m_fields.onReview();
    });
    sizeRow->addWidget(m_review);

    m_location = new FitLabel(QString(), Theme::fontCaption(), Theme::textSecondary());
    m_location->setMinimumScale(1);
    m_location->setElideMode(Qt::ElideMiddle);
    m_location->setTextDirection(Qt::LeftToRight);
    m_frame.column->addWidget(m_location);
    // Comes last because refresh() dereferences every widget created above.
    refresh();
}

void StorageCategoryCard::setFields(Fields fields)
{
    m_fields = std::move(fields);
    refresh();
}

QString StorageCategoryCard::sizeText() const
{
    return showsNotMeasured() ? m_notMeasured->text() : formatBytes(m_fields.sizeBytes);
}

bool StorageCategoryCard::showsNotMeasured() const
{
    // A running scan wins: an unmeasured folder being scanned doesn't count as "not measured".
    return !m_fields.isScanning && !m_fields.isMeasured;
}

QString StorageCategoryCard::itemCountText() const
{
    if (m_fields.isScanning || !m_fields.isMeasured || m_fields.itemCount < 1)
        return {};
    return localizedFormat(QStringLiteral("comp.storCard.itemCount"), {m_fields.itemCount});
}

bool StorageCategoryCard::showsSpinner() const
{
    // isHidden() reflects the spinner's own flag, so the answer holds even before the card is on
    // screen, where isVisible() would be false.
    return !m_frame.spinner->isHidden();
}

void StorageCategoryCard::refresh()
{
    m_frame.tile->setSymbol(m_fields.icon);
    m_frame.tile->setTint(m_fields.tint);
    m_frame.title->setText(m_fields.title);
    // Every card's button reads "Review": the name says which.
    m_review->setAccessibleName(localizedFormat(QStringLiteral("comp.card.reviewLabel"), {m_fields.title}));
    m_frame.subtitle->setText(m_fields.description);
    m_badge->setLevel(m_fields.level);
    m_frame.setScanning(m_fields.isScanning);
    m_frame.size->setText(formatBytes(m_fields.sizeBytes));
    m_frame.size->setVisible(!m_fields.isScanning && m_fields.isMeasured);
    m_notMeasured->setVisible(showsNotMeasured());
    m_count->setText(itemCountText());
    m_count->setVisible(!itemCountText().isEmpty());
    // Without a measurement the button stays disabled, whatever sizeBytes holds.
    m_review->setEnabled(m_fields.isMeasured
                         && DeveloperToolCard::reviewEnabled(m_fields.isScanning, m_fields.sizeBytes));
    m_location->setText(m_fields.locationDescription);
    m_location->setColor(Theme::textSecondary(), 0.8);
}

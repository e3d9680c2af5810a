#include "ui/StorageCategoryCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/DeveloperToolCard.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);   // the card's padding is its own margin
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_tile = new IconTile(m_fields.icon, m_fields.tint, 40);
    header->addWidget(m_tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A long title wraps once and then elides, rather than running out of the card.
    m_title = new FitLabel(QString(), Theme::fontHeadline(), Theme::textPrimary());
    m_title->setMaximumLines(2);
    m_description = new FitLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_description->setMinimumScale(1);
    titles->addWidget(m_title);
    titles->addWidget(m_description);
    header->addLayout(titles, 1);
    m_badge = new RiskBadge(m_fields.level);
    header->addWidget(m_badge);
    column->addLayout(header);

    auto* sizeRow = new QHBoxLayout;
    m_spinner = new Spinner(14);
    m_scanning = new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(), Theme::textSecondary());
    m_size = new FitLabel(QString(), DeveloperToolCard::sizeFont(), Theme::textPrimary());
    m_count = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_size->setAnimatesChanges(true);
    sizeRow->addWidget(m_spinner);
    sizeRow->addWidget(m_scanning);
    sizeRow->addWidget(m_size, 0, Qt::AlignBottom);
    // The count shares the figure's baseline: its box ends with the figure's, its text sits
    // higher by the difference of the descents.
    const int drop = QFontMetrics(DeveloperToolCard::sizeFont()).descent() - QFontMetrics(Theme::fontCallout()).descent();
    m_count->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_count->setFixedHeight(QFontMetrics(Theme::fontCallout()).height() + std::max(0, drop));
    sizeRow->addWidget(m_count, 0, Qt::AlignBottom);
    sizeRow->addStretch(1);
    m_review = new QPushButton(localized(QStringLiteral("common.review")));
    m_review->setMinimumSize(std::max(64, m_review->sizeHint().width()), 30);
    m_review->setAutoDefault(false);
    connect(m_review, &QPushButton::clicked, this, [this] {
        if (m_fields.onReview)
            m_fields.onReview();
    });
    sizeRow->addWidget(m_review);
    column->addLayout(sizeRow);

    m_location = new FitLabel(QString(), Theme::fontCaption(), Theme::textSecondary());
    m_location->setMinimumScale(1);
    m_location->setElideMode(Qt::ElideMiddle);
    m_location->setTextDirection(Qt::LeftToRight);
    column->addWidget(m_location);
    refresh();
}

void StorageCategoryCard::setFields(Fields fields)
{
    m_fields = std::move(fields);
    refresh();
}

QString StorageCategoryCard::sizeText() const
{
    return formatBytes(m_fields.sizeBytes);
}

QString StorageCategoryCard::itemCountText() const
{
    if (m_fields.isScanning || m_fields.itemCount < 1)
        return {};
    return localizedFormat(QStringLiteral("comp.storCard.itemCount"), {m_fields.itemCount});
}

bool StorageCategoryCard::showsSpinner() const
{
    return !m_spinner->isHidden();
}

void StorageCategoryCard::refresh()
{
    m_tile->setSymbol(m_fields.icon);
    m_tile->setTint(m_fields.tint);
    m_title->setText(m_fields.title);
    m_description->setText(m_fields.description);
    m_badge->setLevel(m_fields.level);
    m_spinner->setVisible(m_fields.isScanning);
    m_scanning->setVisible(m_fields.isScanning);
    m_size->setVisible(!m_fields.isScanning);
    m_size->setText(sizeText());
    m_count->setText(itemCountText());
    m_count->setVisible(!itemCountText().isEmpty());
    m_review->setEnabled(DeveloperToolCard::reviewEnabled(m_fields.isScanning, m_fields.sizeBytes));
    m_location->setText(m_fields.locationDescription);
    m_location->setColor(Theme::textSecondary(), 0.8);
}

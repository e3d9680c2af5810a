#include "ui/DeveloperToolCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Divider.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QFont DeveloperToolCard::sizeFont()
{
    QFont font = Theme::font(26, QFont::Bold);
    return font;
}

DeveloperToolCard::Footnote DeveloperToolCard::footnote(bool displayOnly, SafetyLevel level)
{
    if (displayOnly)
        return {u"eye"_sym, QStringLiteral("comp.devCard.displayOnly"), Theme::textSecondary()};
    switch (level) {
    case SafetyLevel::safe:
        return {u"checkmark.shield.fill"_sym, QStringLiteral("comp.devCard.safeToClean"), Theme::success()};
    case SafetyLevel::caution:
    case SafetyLevel::risky:
        break;
    }
    return {u"exclamationmark.triangle.fill"_sym, QStringLiteral("comp.devCard.needsReview"), Theme::warning()};
}

DeveloperToolCard::DeveloperToolCard(Fields fields, QWidget* parent)
    : Card(20, false, parent)
    , m_fields(std::move(fields))
{
    setHoverLift(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);   // the card's padding is its own margin
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_tile = new IconTile(m_fields.icon, Theme::tint(CleanGroup::developer), 40);
    header->addWidget(m_tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A long title wraps once and then elides, rather than running out of the card.
    m_title = new FitLabel(QString(), Theme::fontHeadline(), Theme::textPrimary());
    m_title->setMaximumLines(2);
    m_subtitle = new FitLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_subtitle->setMinimumScale(1);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* sizeRow = new QHBoxLayout;
    m_spinner = new Spinner(14);
    m_scanning = new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(), Theme::textSecondary());
    m_size = new FitLabel(QString(), sizeFont(), Theme::textPrimary());
    m_size->setAnimatesChanges(true);
    sizeRow->addWidget(m_spinner);
    sizeRow->addWidget(m_scanning);
    sizeRow->addWidget(m_size);
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);

    column->addWidget(new Divider);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    m_footSymbol = new SymbolView(QString(), Theme::textSecondary(), 14);
    m_footText = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_date = new ThemedLabel(QString(), Theme::fontCaption(), Theme::textSecondary());
    foot->addWidget(m_footSymbol);
    foot->addWidget(m_footText);
    foot->addStretch(1);
    foot->addWidget(m_date);
    column->addLayout(foot);

    m_note = new ThemedLabel(localized(QStringLiteral("comp.devCard.dockerNote")), Theme::fontCaption(), Theme::textSecondary());
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    m_review = new QPushButton(localized(QStringLiteral("common.review")));
    m_review->setMinimumHeight(30);
    m_review->setAutoDefault(false);
    connect(m_review, &QPushButton::clicked, this, [this] {
        if (m_fields.onReview)
            m_fields.onReview();
    });
    column->addWidget(m_review);
    refresh();
}

void DeveloperToolCard::setFields(Fields fields)
{
    m_fields = std::move(fields);
    refresh();
}

QString DeveloperToolCard::sizeText() const
{
    return formatBytes(m_fields.sizeBytes);
}

QString DeveloperToolCard::footnoteText() const
{
    return localized(footnote(m_fields.displayOnly, m_fields.level).key);
}

QString DeveloperToolCard::dateText() const
{
    return m_fields.lastModified ? formatRelativeDate(m_fields.lastModified, QDateTime::currentDateTime()) : QString();
}

bool DeveloperToolCard::showsSpinner() const
{
    return !m_spinner->isHidden();
}

bool DeveloperToolCard::showsNote() const
{
    return !m_note->isHidden();
}

void DeveloperToolCard::refresh()
{
    m_tile->setSymbol(m_fields.icon);
    m_title->setText(m_fields.title);
    m_subtitle->setText(m_fields.subtitle);
    m_spinner->setVisible(m_fields.isScanning);
    m_scanning->setVisible(m_fields.isScanning);
    m_size->setVisible(!m_fields.isScanning);
    m_size->setText(sizeText());
    const Footnote note = footnote(m_fields.displayOnly, m_fields.level);
    m_footSymbol->setSymbol(note.symbol);
    m_footSymbol->setColor(note.color);
    m_footText->setColor(note.color);
    m_footText->setText(localized(note.key));
    m_date->setVisible(m_fields.lastModified.has_value());
    m_date->setText(dateText());
    m_note->setVisible(m_fields.displayOnly);
    m_review->setVisible(reviewShown(m_fields.displayOnly, bool(m_fields.onReview)));
    m_review->setEnabled(reviewEnabled(m_fields.isScanning, m_fields.sizeBytes));
}

/*
 * Shows one developer tool as a card with its size or a "not measured" text, a footnote, a date
 * and a Review button. The constructor creates the widgets once and setFields replaces the whole
 * data set; both end in refresh, which derives every text, colour and visibility from m_fields.
 * The text getters work from the same fields, while showsSpinner and showsNote ask the widgets.
 */
#include "ui/DeveloperToolCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CategoryCardFrame.h"
#include "ui/Divider.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QFont DeveloperToolCard::sizeFont()
{
    QFont font = Theme::font(26, QFont::Bold);
    return font;
}

// Display-only wins over the safety level, so even a safe item gets the eye. Caution and risky
// share one warning. The result holds a localization key, not finished text, so the caller has to
// look it up.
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

// The argument is moved into m_fields, so the body must read m_fields and not the parameter. The
// footnote widgets start empty and are filled by the refresh at the end, which needs all the
// widgets to exist.
DeveloperToolCard::DeveloperToolCard(Fields fields, QWidget* parent)
    : Card(20, false, parent)
    , m_fields(std::move(fields))
{
    setHoverLift(true);
    m_frame = CategoryCardFrame::build(this, m_fields.icon, Theme::tint(CleanGroup::developer));
    // As tall as the size figure, so a card does not jump when it is measured.
    m_notMeasured = new ThemedLabel(localized(QStringLiteral("comp.devCard.notMeasured")), Theme::fontBodyMedium(),
                                    Theme::textSecondary());
    m_notMeasured->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_notMeasured->setMinimumHeight(QFontMetrics(sizeFont()).height());
    m_frame.sizeRow->addWidget(m_notMeasured);
    m_frame.sizeRow->addStretch(1);
    QVBoxLayout* column = m_frame.column;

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
    KeyboardAccess::activateOnReturn(*m_review);
    // A clean that empties the cache disables Review: the keyboard waits beside it, never on the
    // header's Scan, where the next Return would scan the result away.
    KeyboardAccess::keepFocusThroughWork(*m_review);
    // The callback is looked up at the moment of the click, so setFields can replace it without a
    // new connection.
    connect(m_review, &QPushButton::clicked, this, [this] {
        if (m_fields.onReview)
            m_fields.onReview();
    });
    column->addWidget(m_review);
    refresh();
}

// Nothing is merged with the old fields: a caller passes the complete set, including onReview, or
// the button loses its action.
void DeveloperToolCard::setFields(Fields fields)
{
    m_fields = std::move(fields);
    refresh();
}

QString DeveloperToolCard::sizeText() const
{
    return showsNotMeasured() ? m_notMeasured->text() : formatBytes(m_fields.sizeBytes);
}

QString DeveloperToolCard::footnoteText() const
{
    return localized(footnote(m_fields.displayOnly, m_fields.level).key);
}

QString DeveloperToolCard::dateText() const
{
    // The text is relative to the moment of the call, so the date label ages only when refresh
    // runs again.
    return m_fields.lastModified ? formatRelativeDate(m_fields.lastModified, QDateTime::currentDateTime()) : QString();
}

bool DeveloperToolCard::showsSpinner() const
{
    // isHidden reports the widget's own hidden flag; isVisible would also be false whenever the
    // card's window is not on screen.
    return !m_frame.spinner->isHidden();
}

bool DeveloperToolCard::showsNote() const
{
    return !m_note->isHidden();
}

bool DeveloperToolCard::showsNotMeasured() const
{
    // During a first scan this is false although there is no result yet, so the "not measured"
    // text gives way while the scan runs.
    return !m_fields.isMeasured && !m_fields.isScanning;
}

void DeveloperToolCard::refresh()
{
    m_frame.tile->setSymbol(m_fields.icon);
    m_frame.title->setText(m_fields.title);
    // Every card's button reads "Review": the name says which.
    m_review->setAccessibleName(localizedFormat(QStringLiteral("comp.card.reviewLabel"), {m_fields.title}));
    m_frame.subtitle->setText(m_fields.subtitle);
    m_frame.setScanning(m_fields.isScanning);
    const bool notMeasured = showsNotMeasured();
    m_notMeasured->setVisible(notMeasured);
    // This comes after setScanning, so the figure ends up hidden for an unmeasured tool. Nothing
    // in this method shows it again.
    if (notMeasured)
        m_frame.size->hide();
    m_frame.size->setText(formatBytes(m_fields.sizeBytes));
    const Footnote note = footnote(m_fields.displayOnly, m_fields.level);
    m_footSymbol->setSymbol(note.symbol);
    m_footSymbol->setColor(note.color);
    m_footText->setColor(note.color);
    m_footText->setText(localized(note.key));
    // An unmeasured tool shows no date, even if its fields carry one.
    m_date->setVisible(m_fields.lastModified.has_value() && !notMeasured);
    m_date->setText(dateText());
    m_note->setVisible(m_fields.displayOnly);
    m_review->setVisible(reviewShown(m_fields.displayOnly, bool(m_fields.onReview)));
    // The button also needs a finished measurement and no clean in progress. notMeasured is false
    // during a scan, so it cannot stand in for isScanning, which is passed separately.
    m_review->setEnabled(reviewEnabled(m_fields.isScanning, m_fields.sizeBytes) && !notMeasured && !m_fields.isCleaning);
}

#include "screens/monitors/TelemetryRow.h"

#include "ui/DisplayText.h"
#include "ui/Divider.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

TelemetryRow::TelemetryRow(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(20);
    m_title = new ThemedLabel(title, Theme::fontBody(), Theme::textSecondary());
    const QString shown = shownValue(value);
    m_value = new ThemedLabel(shown, valueFont(shown, 13, QFont::Medium), Theme::textPrimary());
    m_value->setWordWrap(true);
    m_title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_value->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignTop);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setCursor(Qt::IBeamCursor);
    // The value takes the room the title leaves and wraps only when its text needs more.
    m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    alignBaselines();

    row->addWidget(m_title, 0, Qt::AlignTop);
    row->addWidget(m_value, 1);
    column->addLayout(row);
    column->addWidget(new Divider(0.45));
}

QFont TelemetryRow::valueFont(const QString& shown, int pixelSize, QFont::Weight weight)
{
    const bool rightToLeftWords = std::any_of(shown.cbegin(), shown.cend(), [](QChar c) {
        return c.isLetter() && (c.direction() == QChar::DirR || c.direction() == QChar::DirAL);
    });
    return rightToLeftWords ? Theme::font(pixelSize, weight) : Theme::monospaceFont(pixelSize, weight);
}

void TelemetryRow::alignBaselines()
{
    // Both texts hang from the top; the smaller one moves down by the difference of the ascents,
    // so their first lines share a baseline.
    const int titleAscent = QFontMetrics(m_title->font()).ascent();
    const int valueAscent = QFontMetrics(m_value->font()).ascent();
    m_title->setContentsMargins(0, std::max(valueAscent - titleAscent, 0), 0, 0);
    m_value->setContentsMargins(0, std::max(titleAscent - valueAscent, 0), 0, 0);
}

QString TelemetryRow::title() const
{
    return m_title->text();
}

QString TelemetryRow::shownValue(const QString& value)
{
    // Values can come from other programs (a processor or interface name), and the locale's own
    // number formats carry direction marks that the fixed-width font lacks: drawn by a fallback
    // font, they would make the line taller than its neighbours.
    return safeDisplayText(value);
}

QString TelemetryRow::value() const
{
    return m_value->text();
}

void TelemetryRow::setTitle(const QString& title)
{
    if (title != m_title->text())
        m_title->setText(title);
}

void TelemetryRow::setValue(const QString& value)
{
    const QString shown = shownValue(value);
    if (shown == m_value->text())
        return;
    const QFont font = valueFont(shown, 13, QFont::Medium);
    if (font != m_value->font()) {
        m_value->setFont(font);
        alignBaselines();
    }
    m_value->setText(shown);
}

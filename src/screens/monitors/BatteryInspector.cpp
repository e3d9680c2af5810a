/*
 * Shows a battery snapshot as a headline with a charge bar, tiles, tables of rows and a note, or a
 * placeholder when there is no battery. build() creates the widgets and fill() writes the changing
 * values into them, both from the text that batteryInspectorText makes of m_battery. A new
 * snapshot normally needs only fill(); the widgets are rebuilt when the battery appears or
 * disappears.
 */
#include "screens/monitors/BatteryInspector.h"

#include "screens/monitors/BatteryInspectorText.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/Divider.h"
#include "ui/EmptyStateView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Moves the label with the smaller font down so both first lines share a baseline when they
// hang from the same top.
void shareBaseline(QLabel* a, QLabel* b)
{
    // With ascents of 40 for a and 14 for b, b gets a top margin of 26 and a gets 0. Both margins
    // are set, so the order of the arguments does not matter.
    const int ascentA = QFontMetrics(a->font()).ascent();
    const int ascentB = QFontMetrics(b->font()).ascent();
    a->setContentsMargins(0, std::max(ascentB - ascentA, 0), 0, 0);
    b->setContentsMargins(0, std::max(ascentA - ascentB, 0), 0, 0);
}

} // namespace

BatteryInspector::BatteryInspector(const BatterySnapshot& battery, QWidget* parent)
    : QWidget(parent)
    , m_battery(battery)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    build();
    fill();
}

void BatteryInspector::setBattery(const BatterySnapshot& battery)
{
    if (battery == m_battery)
        return;
    // Compared before m_battery is overwritten, since build() and fill() read the new snapshot
    // from there.
    const bool rebuild = battery.isPresent != m_battery.isPresent;
    m_battery = battery;
    if (rebuild)
        build();
    fill();
}

void BatteryInspector::build()
{
    // Deleting the body deletes the labels, bar and rows inside it, so the pointers to them are
    // cleared at once. A null m_charge also tells fill() that there is nothing to write to.
    delete m_body;
    m_charge = nullptr;
    m_state = nullptr;
    m_bar = nullptr;
    m_tileValues.clear();
    m_sectionTitles.clear();
    m_rows.clear();

    const BatteryInspectorText text = batteryInspectorText(m_battery);
    if (!text.isPresent) {
        m_body = new EmptyStateView(u"powerplug"_sym, text.emptyTitle, std::nullopt, this);
        m_layout->addWidget(m_body);
        return;
    }

    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto* headline = new QHBoxLayout;
    m_charge = new ThemedLabel(QString(), Theme::font(42, QFont::Bold), Theme::textPrimary());
    m_state = new ThemedLabel(QString(), Theme::fontBodyMedium(), Theme::textSecondary());
    // The margins work only because both labels are aligned to the top, in themselves and in the
    // headline; centring either one would break the shared baseline.
    shareBaseline(m_charge, m_state);
    m_charge->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_state->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignTop);
    headline->addWidget(m_charge, 0, Qt::AlignTop);
    headline->addStretch(1);
    headline->addWidget(m_state, 0, Qt::AlignTop);
    column->addLayout(headline);

    m_bar = new UsageBar(0, 4, Theme::accent());
    column->addWidget(m_bar);

    auto* tiles = new AdaptiveGridLayout(180, 20, 12);
    // Only the titles are set here. The value labels are kept in tile order, because fill()
    // matches them to the text by index.
    for (const TelemetryLine& tile : text.powerTiles) {
        auto* box = new QWidget;
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        auto* title = new ThemedLabel(tile.title, Theme::fontCallout(), Theme::textSecondary());
        title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        stack->addWidget(title);
        auto* value = new ThemedLabel(QString(), Theme::font(25, QFont::Bold), Theme::textPrimary());
        value->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        stack->addWidget(value);
        // The stretch keeps title and value together at the top if the grid makes the box taller
        // than they need.
        stack->addStretch(1);
        m_tileValues.push_back(value);
        tiles->addWidget(box);
    }
    column->addLayout(tiles);
    column->addWidget(new Divider);

    auto* tables = new AdaptiveGridLayout(270, 24, 24);
    for (const TelemetrySection& section : text.sections) {
        auto* box = new QWidget;
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto* title = new ThemedLabel(section.title, Theme::fontHeadline(), Theme::textPrimary());
        title->setContentsMargins(0, 0, 0, 8);
        title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        stack->addWidget(title);
        m_sectionTitles.push_back(title);
        // The rows of all sections go into one flat list, in the order in which fill() walks them
        // again.
        for (const TelemetryLine& line : section.rows) {
            auto* row = new TelemetryRow(line.title, line.value);
            stack->addWidget(row);
            m_rows.push_back(row);
        }
        stack->addStretch(1);
        tables->addWidget(box);
    }
    column->addLayout(tables);

    auto* note = new ThemedLabel(text.note, Theme::fontCallout(), Theme::textSecondary());
    note->setWordWrap(true);
    note->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(note);
    m_layout->addWidget(m_body);
}

// Titles, section headings and the note are written only in build(). Text that has to change with
// each snapshot must be set here.
void BatteryInspector::fill()
{
    if (!m_charge)
        return;
    const BatteryInspectorText text = batteryInspectorText(m_battery);
    m_charge->setText(text.charge);
    m_state->setText(text.chargeState);
    m_bar->setFraction(text.chargeFraction);
    // Bounded by both lists, so a differing number of tiles cannot index past the end of either.
    for (std::size_t i = 0; i < m_tileValues.size() && i < text.powerTiles.size(); ++i)
        m_tileValues[i]->setText(text.powerTiles[i].value);
    // The index runs on across sections: if the first has three rows, the second section's first
    // value goes to m_rows[3]. Lines beyond the rows that were built are skipped.
    std::size_t row = 0;
    for (const TelemetrySection& section : text.sections)
        for (const TelemetryLine& line : section.rows)
            if (row < m_rows.size())
                m_rows[row++]->setValue(line.value);
}

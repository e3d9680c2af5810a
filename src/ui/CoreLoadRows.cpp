/*
 * Turns a list of processor loads into rows of label, bar and percentage. Each setLoads call
 * formats the loads into lines, remakes the row widgets if the number of lines differs from the
 * number of bars, and then writes the values into the widgets by index. The three pointer vectors
 * run in step with the rows, so they are cleared and refilled together.
 */
#include "ui/CoreLoadRows.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QHBoxLayout>
#include <QWidget>

std::vector<CoreLoadLine> coreLoadLines(const std::vector<double>& loads)
{
    std::vector<CoreLoadLine> lines;
    lines.reserve(loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i)
        lines.push_back({localizedFormat(QStringLiteral("cpu.core"), {qint64(i + 1)}), loads[i],
                         formatPercent(loads[i], 0)});
    return lines;
}

CoreLoadRows::CoreLoadRows(const Look& look) : m_look(look)
{
    setSpacing(look.rowSpacing);
}

void CoreLoadRows::setLoads(const std::vector<double>& loads)
{
    const std::vector<CoreLoadLine> lines = coreLoadLines(loads);
    if (lines.size() != m_bars.size())
        rebuild(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        m_labels[i]->setText(lines[i].label);
        m_bars[i]->setFraction(lines[i].fraction);
        m_percents[i]->setText(lines[i].percent);
    }
}

void CoreLoadRows::rebuild(std::size_t count)
{
    // takeAt gives up the layout item but leaves its widget alive, so both are deleted. Deleting a
    // row widget also deletes the label, bar and percentage inside it, so the stored pointers
    // dangle until the vectors are cleared below.
    while (QLayoutItem* item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_labels.clear();
    m_bars.clear();
    m_percents.clear();
    for (std::size_t i = 0; i < count; ++i) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(m_look.itemSpacing);
        auto* label = new ThemedLabel({}, m_look.font, Theme::textPrimary());
        label->setFixedWidth(m_look.labelWidth);
        label->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        auto* bar = new UsageBar(0, m_look.barHeight);
        auto* percent = new ThemedLabel({}, m_look.font, Theme::textPrimary());
        percent->setFixedWidth(m_look.percentWidth);
        percent->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        line->addWidget(label);
        // The bar takes all the width that the two fixed-width labels leave, which keeps the bars
        // aligned from row to row.
        line->addWidget(bar, 1);
        line->addWidget(percent);
        addWidget(row);
        m_labels.push_back(label);
        m_bars.push_back(bar);
        m_percents.push_back(percent);
    }
}

#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>
#include <vector>

namespace support {

// The characters of a one-line text in the order they stand on screen from left to right, as
// the toolkit lays the line out in a paragraph of the given direction. Characters drawn with no
// glyph (isolates, direction marks) are left out.
inline QString visualOrder(const QString& text, Qt::LayoutDirection paragraph, const QFont& font = QFont())
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(paragraph);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100'000);
    layout.endLayout();
    std::vector<std::pair<qreal, QChar>> placed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = line.glyphRuns(int(i), 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty() || text[i].category() == QChar::Other_Format)
            continue;
        placed.emplace_back(runs.first().positions().first().x(), text[i]);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString shown;
    for (const auto& entry : placed)
        shown += entry.second;
    return shown;
}

} // namespace support

// Risk and safety badges, trend chips and the folder styles.
#include "gallery/GalleryPage.h"
#include "models/SafetyLevel.h"
#include "ui/FolderStyle.h"
#include "ui/IconTile.h"
#include "ui/RiskBadge.h"
#include "ui/SafetyBadge.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/TrendChip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace badgepages {
namespace {

// Adds an empty line to `column`, which takes ownership; the returned pointer is only for filling
// it.
QHBoxLayout* row(QVBoxLayout* column)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    column->addLayout(line);
    return line;
}

// Fills three lines in a single pass over the levels, so the n-th badge in each line belongs to
// the same level: risk, full safety and compact safety.
QWidget* badges()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QHBoxLayout* risk = row(column);
    QHBoxLayout* regular = row(column);
    QHBoxLayout* compact = row(column);
    for (SafetyLevel level : allSafetyLevels()) {
        risk->addWidget(new RiskBadge(level));
        regular->addWidget(new SafetyBadge(level, false));
        compact->addWidget(new SafetyBadge(level, true));
    }
    // Added after the loop, so the free space gathers behind the last badge and the badges keep
    // their natural width.
    for (QHBoxLayout* line : {risk, regular, compact})
        line->addStretch(1);
    return box;
}

// Pairs both values of the first flag with both values of the last, then adds a chip with an empty
// text for the case without a figure.
QWidget* trends()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* line = row(column);
    line->addWidget(new TrendChip(true, QStringLiteral("+12%"), false));
    line->addWidget(new TrendChip(false, QStringLiteral("-3%"), false));
    line->addWidget(new TrendChip(true, QStringLiteral("+4 °C"), true));
    line->addWidget(new TrendChip(false, QStringLiteral("-1.2 GB"), true));
    line->addWidget(new TrendChip(true, QString(), false));
    line->addStretch(1);
    return box;
}

// Shows the style chosen for a name and its kind. The entries include edge cases: "Downloads"
// beside "downloads", an upper-case extension, the double extension of "backup.tar.gz" and
// "Tool.app", a directory whose name looks like a file.
QWidget* folderStyles()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const std::pair<const char*, bool> entries[] = {
        {"Downloads", true}, {"Documents", true}, {"Desktop", true}, {"Videos", true}, {"Music", true},
        {"Pictures", true}, {"Public", true}, {".cache", true}, {"Trash", true}, {"projects", true},
        {"Holiday.JPG", false}, {"talk.mp4", false}, {"song.flac", false}, {"backup.tar.gz", false},
        {"paper.pdf", false}, {"notes.txt", false}, {"Tool.app", true}, {"downloads", true},
    };
    int i = 0;
    for (const auto& [name, isDirectory] : entries) {
        const FolderStyle style = folderStyle(std::filesystem::path("/home/user") / name, isDirectory);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(8);
        cell->addWidget(new IconTile(style.symbol, Theme::accent(), 30, style.colors));
        cell->addWidget(new ThemedLabel(QString::fromUtf8(name), Theme::fontCallout(), Theme::textPrimary()), 1);
        // Three cells to a row, filled row by row: "paper.pdf" is entry 14 and lands in row 4,
        // column 2, both counted from 0. The 18 entries fill six rows.
        grid->addLayout(cell, i / 3, i % 3);
        ++i;
    }
    return box;
}

// These builders take no arguments, so they are registered directly. Only the last page fixes a
// width, 560 plus a margin of 24 on each side; its height follows from the layout.
const bool registered = registerGalleryPages({
    {QStringLiteral("badges-safety-risk"), badges},
    {QStringLiteral("trend-chips"), trends},
    {QStringLiteral("folder-styles"), folderStyles, 560},
});

} // namespace
} // namespace badgepages

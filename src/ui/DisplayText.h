#pragma once

#include <QString>

#include <filesystem>

// Names and paths come from the file system and from other programs: they can hold line
// breaks, bidirectional overrides, bytes that are not UTF-8 or thousands of characters. These
// turn such text into one safe line before it is measured and elided.

// A line break shows as "↵" and a tab as a space; other control characters and the direction
// overrides, embeddings and isolates become U+FFFD, so a name can neither break a row nor
// reorder what is drawn after it; the invisible direction marks are left out. Text longer than `maxLength` keeps its beginning and its
// end around a "…"; the painter elides what is left to the width it has.
QString safeDisplayText(const QString& text, qsizetype maxLength = 512);

// A path's bytes as a person reads them: decoded as UTF-8 with replacement marks for bytes
// that are not, then made safe as above.
QString safeDisplayPath(const std::filesystem::path& path, qsizetype maxLength = 512);

// Text for a tooltip: made safe, escaped as HTML so it is never taken as markup, and allowed
// to wrap anywhere (paths have no spaces).
QString plainToolTip(const QString& text);

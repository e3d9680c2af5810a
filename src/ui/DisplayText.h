#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

class QWidget;

// Names and paths come from the file system and from other programs: they can hold line
// breaks, bidirectional overrides, bytes that are not UTF-8 or thousands of characters. These
// turn such text into one safe line before it is measured and elided.

// A line break shows as "↵" and a tab as a space; other control characters, the direction
// overrides and embeddings, and isolates left open become U+FFFD, so a name can neither break a
// row nor reorder what is drawn after it (an isolate closed again stays: it sets a path or a
// figure apart inside a sentence); the invisible direction marks are left out. Text longer than `maxLength` keeps its beginning and its
// end around a "…"; the painter elides what is left to the width it has.
QString safeDisplayText(const QString& text, qsizetype maxLength = 512);

// A path's bytes as a person reads them: decoded as UTF-8 with replacement marks for bytes
// that are not, then made safe as above.
QString safeDisplayPath(const std::filesystem::path& path, qsizetype maxLength = 512);

// Text for a tooltip: made safe, escaped as HTML so it is never taken as markup, and allowed
// to wrap anywhere (paths have no spaces).
QString plainToolTip(const QString& text);

// Sets `widget`'s tooltip to `lines`, one paragraph each as plainToolTip makes it, and its
// description for assistive technology to the same lines made safe, without the tooltip's markup
// (a screen reader would otherwise read the tooltip's markup out).
void setPlainToolTip(QWidget& widget, const QStringList& lines);

// A folder as a person reads it: a leading home folder (followed by "/" or nothing) becomes
// "~"; the home folder's name inside another name is left alone, and so is everything when the
// home folder is empty, relative or the root.
QString abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home);

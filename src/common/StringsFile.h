#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The pairs of one string-table file, or nothing when the file is not a dictionary whose keys
// and values are all texts. Reads the classic table syntax ("key" = "text"; with /* */ and //
// comments, in UTF-8 or UTF-16 with or without a byte-order mark) as well as XML and binary
// property lists. Never throws; malformed input of any size yields nothing.
std::optional<QHash<QString, QString>> parseStringsFile(const QByteArray& data);

#pragma once

#include "models/CompactPath.h"
#include "platform/FileMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

struct CleanableItem;

// One file of a duplicate group, as the scan saw it. Identity is the path; equality and the
// hash cover every field, so a file re-read with another size or date is a different value.
struct DuplicateFile {
    // As the walk spelled it (the root standardized, then the names as listed). Held as its
    // bytes alone: a large result holds thousands.
    CompactPath url;
    // Bytes, when collected.
    qint64 size = 0;
    // Content modification and creation dates when collected; absent when the system gave none.
    std::optional<QDateTime> modified;
    std::optional<QDateTime> created;
    // The modification time to the nanosecond, as the scan read it: the check before removal
    // compares against this one, since `modified` keeps milliseconds only. Absent for a file
    // recorded without it; the check then falls back to `modified`.
    std::optional<platform::FileTime> modifiedExact;

    const CompactPath& id() const { return url; }

    friend bool operator==(const DuplicateFile&, const DuplicateFile&) = default;
};

// The copy as an item to move to the Trash: named by its last component, of caution (it is a
// copy the user chose, not a cache), ticked, filed with the large files.
CleanableItem removalItem(const DuplicateFile& file);

inline size_t qHash(const DuplicateFile& file, size_t seed = 0) noexcept
{
    const auto msecs = [](const std::optional<QDateTime>& date) { return date ? date->toMSecsSinceEpoch() : -1; };
    const std::int64_t exactSeconds = file.modifiedExact ? file.modifiedExact->seconds : 0;
    const std::int32_t exactNanoseconds = file.modifiedExact ? file.modifiedExact->nanoseconds : -1;
    return qHashMulti(seed, QByteArray::fromStdString(file.url.native()), file.size, msecs(file.modified),
                      msecs(file.created), file.modified.has_value(), file.created.has_value(), exactSeconds,
                      exactNanoseconds);
}

template <>
struct std::hash<DuplicateFile> {
    size_t operator()(const DuplicateFile& file) const noexcept { return qHash(file); }
};

#pragma once

#include "models/DuplicateFile.h"

#include <QString>

#include <vector>

// Files with identical contents. Identity is `id`; equality covers every field, the files
// element by element.
struct DuplicateGroup {
    // SHA-256 of the whole content: 64 lowercase hexadecimal digits.
    QString id;
    // Bytes in each file (all are equal).
    qint64 size = 0;
    // Two or more, in keeper order: the first is the copy kept by default.
    std::vector<DuplicateFile> files;

    // What removing every copy but one would free.
    qint64 wastedBytes() const { return size * (static_cast<qint64>(files.size()) - 1); }

    friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

inline size_t qHash(const DuplicateGroup& group, size_t seed = 0) noexcept
{
    size_t h = qHashMulti(seed, group.id, group.size);
    for (const DuplicateFile& file : group.files)
        h = qHash(file, h);
    return h;
}

template <>
struct std::hash<DuplicateGroup> {
    size_t operator()(const DuplicateGroup& group) const noexcept { return qHash(group); }
};

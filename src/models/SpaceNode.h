#pragma once

#include <QString>

#include <filesystem>
#include <optional>

// One measured entry of a folder in the space map.
struct SpaceNode {
    // The entry as listed in its folder.
    std::filesystem::path url;
    // The last path component; a name ending in exactly ".app" is shown without it.
    QString name;
    // Allocated bytes: a file's own, or the sum over a folder's tree (possibly partial).
    qint64 bytes = 0;
    // True when the space map can open it: a folder that is not a package. A package is
    // measured like a folder but shown as one item.
    bool isDirectory = false;
    // The part of `bytes` emptying would give back; only the Trash and the cache folder carry one.
    std::optional<qint64> reclaimableBytes;

    friend bool operator==(const SpaceNode&, const SpaceNode&) = default;
};

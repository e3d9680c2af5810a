#pragma once

#include <QString>

// Capacity and free space of the start-up volume, in bytes.
struct DiskSnapshot {
    QString volumeName;
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;

    bool operator==(const DiskSnapshot&) const = default;
};

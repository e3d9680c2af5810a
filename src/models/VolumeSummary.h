#pragma once

#include <QString>

// Size and free space of one volume, in bytes.
struct VolumeSummary {
    QString name;
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;

    friend bool operator==(const VolumeSummary&, const VolumeSummary&) = default;
};

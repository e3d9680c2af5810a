#pragma once

#include "models/RemovalMode.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

// One refused or failed removal. `reason` is already localized when the record is made.
// Compared field by field.
struct CleanFailure {
    QUuid id = QUuid::createUuid();
    std::filesystem::path url;
    QString reason;

    friend bool operator==(const CleanFailure&, const CleanFailure&) = default;
};

inline size_t qHash(const CleanFailure& failure, size_t seed = 0) noexcept
{
    return qHashMulti(seed, failure.id, QByteArray::fromStdString(failure.url.native()),
                      failure.reason);
}

template <>
struct std::hash<CleanFailure> {
    size_t operator()(const CleanFailure& failure) const noexcept { return qHash(failure); }
};

// The result of one removal run.
struct CleanOutcome {
    qint64 removedCount = 0;     // items removed or moved to the Trash
    qint64 processedBytes = 0;   // bytes of those items
    std::vector<CleanFailure> failures;
    RemovalMode mode = RemovalMode::trash;
};

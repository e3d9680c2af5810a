#pragma once

#include "models/CleanCategoryID.h"
#include "models/CleanGroup.h"
#include "models/SafetyLevel.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>

// The catalogue entry of a category. Identity, equality and hash are those of `id` alone.
struct CleanCategory {
    CleanCategoryID id = CleanCategoryID::userCache;
    QString systemImage;
    CleanGroup group = CleanGroup::storage;
    SafetyLevel defaultSafety = SafetyLevel::caution;
    bool selectedByDefault = false;
    QString locationDescription;   // "~" stands for the home folder

    // The stored entry of `id`, else a neutral fallback carrying `id`: "questionmark.folder",
    // storage, caution, not selected, no location. Safe on any thread.
    static CleanCategory lookup(CleanCategoryID id);

    // The eleven stored entries, built once on first use and read-only afterwards.
    static const QHash<CleanCategoryID, CleanCategory>& catalogue();

    friend bool operator==(const CleanCategory& a, const CleanCategory& b) { return a.id == b.id; }
};

inline size_t qHash(const CleanCategory& category, size_t seed = 0) noexcept
{
    return qHash(category.id, seed);
}

template <>
struct std::hash<CleanCategory> {
    size_t operator()(const CleanCategory& category) const noexcept { return qHash(category); }
};

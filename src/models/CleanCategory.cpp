#include "models/CleanCategory.h"

#include <array>
#include <utility>

namespace {

QHash<CleanCategoryID, CleanCategory> buildCatalogue()
{
    using ID = CleanCategoryID;
    using G = CleanGroup;
    using S = SafetyLevel;
    // Locations as a Linux desktop spells them by default (the live folders, which XDG settings
    // may move, come from platform::DesktopLocations). The other desktop's IDE folders have no
    // counterpart here, so they describe no location.
    const std::array<CleanCategory, 11> table{{
        {ID::userCache, QStringLiteral("shippingbox.fill"), G::storage, S::safe, true,
         QStringLiteral("~/.cache")},
        {ID::userLogs, QStringLiteral("doc.text.fill"), G::storage, S::safe, true,
         QStringLiteral("~/.local/share/xorg")},
        {ID::trash, QStringLiteral("trash.fill"), G::storage, S::caution, false,
         QStringLiteral("~/.local/share/Trash")},
        {ID::downloadsLargeFiles, QStringLiteral("arrow.down.circle.fill"), G::storage, S::caution,
         false, QStringLiteral("~/Downloads")},
        {ID::xcodeDerivedData, QStringLiteral("hammer.fill"), G::developer, S::safe, true,
         QString()},
        {ID::xcodeArchives, QStringLiteral("archivebox.fill"), G::developer, S::caution, false,
         QString()},
        {ID::simulatorCache, QStringLiteral("iphone.gen3"), G::developer, S::safe, true,
         QString()},
        {ID::swiftPMCache, QStringLiteral("shippingbox.fill"), G::developer, S::safe, true,
         QStringLiteral("~/.cache/org.swift.swiftpm")},
        {ID::homebrewCache, QStringLiteral("mug.fill"), G::developer, S::safe, true,
         QStringLiteral("~/.cache/Homebrew")},
        // Safe, yet left unselected: a cleared Gradle cache costs a long rebuild.
        {ID::gradleCache, QStringLiteral("square.stack.3d.up.fill"), G::developer, S::safe, false,
         QStringLiteral("~/.gradle/caches")},
        {ID::dockerData, QStringLiteral("cube.transparent.fill"), G::developer, S::risky, false,
         QStringLiteral("~/.docker/desktop")},
    }};
    QHash<CleanCategoryID, CleanCategory> map;
    map.reserve(static_cast<qsizetype>(table.size()));
    for (const CleanCategory& entry : table)
        map.insert(entry.id, entry);
    return map;
}

} // namespace

const QHash<CleanCategoryID, CleanCategory>& CleanCategory::catalogue()
{
    // A function-local static is built once, and concurrent first callers wait for it.
    static const QHash<CleanCategoryID, CleanCategory> map = buildCatalogue();
    return map;
}

CleanCategory CleanCategory::lookup(CleanCategoryID id)
{
    const auto& map = catalogue();
    if (const auto it = map.constFind(id); it != map.constEnd())
        return it.value();
    return CleanCategory{id, QStringLiteral("questionmark.folder"), CleanGroup::storage,
                         SafetyLevel::caution, false, QString()};
}

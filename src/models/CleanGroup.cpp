/*
 * Converts catalogue groups to raw text and back, lists them and hashes them by that text.
 */
#include "models/CleanGroup.h"

#include <array>

namespace {

// Parsing walks this list, so a group left out of it could be written but not read back.
constexpr std::array<CleanGroup, 3> kAllGroups{CleanGroup::storage, CleanGroup::developer,
                                               CleanGroup::system};

} // namespace

QString rawValue(CleanGroup group)
{
    switch (group) {
    case CleanGroup::storage:
        return QStringLiteral("storage");
    case CleanGroup::developer:
        return QStringLiteral("developer");
    case CleanGroup::system:
        return QStringLiteral("system");
    }
    // A value outside the enum gives a null string.
    return {};
}

std::optional<CleanGroup> cleanGroupFromRawValue(const QString& raw)
{
    for (CleanGroup group : kAllGroups)
        if (raw == rawValue(group))
            return group;
    return std::nullopt;
}

std::span<const CleanGroup> allCleanGroups()
{
    return kAllGroups;
}

size_t qHash(CleanGroup group, size_t seed) noexcept
{
    return qHash(rawValue(group), seed);
}

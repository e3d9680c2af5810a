/*
 * Maps the category identifiers to raw text and back, and derives title keys, subtitle keys and
 * hashes from that text. A single table holds the spellings, and the list of all identifiers is
 * computed from it, so the two cannot drift apart. Everything here is constant data, which makes
 * the returned span valid for the whole run.
 */
#include "models/CleanCategoryID.h"

#include <array>

namespace {

struct IDInfo {
    CleanCategoryID id;
    const char* raw;
};

// Row order must equal enum order, since rawValue indexes by the identifier's number: trash is 2
// and reads the third row.
constexpr std::array<IDInfo, 18> kIDTable{{
    {CleanCategoryID::userCache, "userCache"},
    {CleanCategoryID::userLogs, "userLogs"},
    {CleanCategoryID::trash, "trash"},
    {CleanCategoryID::downloadsLargeFiles, "downloadsLargeFiles"},
    {CleanCategoryID::xcodeDerivedData, "xcodeDerivedData"},
    {CleanCategoryID::xcodeArchives, "xcodeArchives"},
    {CleanCategoryID::simulatorCache, "simulatorCache"},
    {CleanCategoryID::swiftPMCache, "swiftPMCache"},
    {CleanCategoryID::homebrewCache, "homebrewCache"},
    {CleanCategoryID::gradleCache, "gradleCache"},
    {CleanCategoryID::dockerData, "dockerData"},
    {CleanCategoryID::application, "application"},
    {CleanCategoryID::largeFile, "largeFile"},
    {CleanCategoryID::systemLogs, "systemLogs"},
    {CleanCategoryID::browserCache, "browserCache"},
    {CleanCategoryID::mailCache, "mailCache"},
    {CleanCategoryID::iosBackups, "iosBackups"},
    {CleanCategoryID::updateLeftovers, "updateLeftovers"},
}};

// Filled at compile time from the table. A new category needs its row and a larger size in both
// arrays.
constexpr std::array<CleanCategoryID, 18> kAllIDs = [] {
    std::array<CleanCategoryID, 18> ids{};
    for (std::size_t i = 0; i < kIDTable.size(); ++i)
        ids[i] = kIDTable[i].id;
    return ids;
}();

} // namespace

QString rawValue(CleanCategoryID id)
{
    return QString::fromLatin1(kIDTable[static_cast<std::size_t>(id)].raw);
}

std::optional<CleanCategoryID> cleanCategoryIDFromRawValue(const QString& raw)
{
    // Text that matches no row, empty text included, gives nullopt.
    for (const IDInfo& entry : kIDTable)
        if (raw == QLatin1String(entry.raw))
            return entry.id;
    return std::nullopt;
}

std::span<const CleanCategoryID> allCleanCategoryIDs()
{
    return kAllIDs;
}

QString titleKey(CleanCategoryID id)
{
    // For trash this yields "cat.trash.title", so renaming a raw value also changes the keys
    // looked up for it.
    return QStringLiteral("cat.") + rawValue(id) + QStringLiteral(".title");
}

QString subtitleKey(CleanCategoryID id)
{
    return QStringLiteral("cat.") + rawValue(id) + QStringLiteral(".sub");
}

size_t qHash(CleanCategoryID id, size_t seed) noexcept
{
    return qHash(rawValue(id), seed);
}

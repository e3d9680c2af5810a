/*
 * Turns the kinds of browser data into raw text, label keys, safety levels and hashes, and raw
 * text back into a kind. One table serves both directions: the way out indexes it by the enum's
 * number, the way in searches it by text. Label keys and hashes are built on the raw text, so
 * changing a spelling changes them too.
 */
#include "models/BrowserDataKind.h"

#include <array>

namespace {

struct KindInfo {
    BrowserDataKind kind;
    const char* raw;
};

// Rows must stand in enum order, because rawValue uses the kind's number as the index: history is
// 2 and reads the third row.
constexpr std::array<KindInfo, 6> kKindTable{{
    {BrowserDataKind::cache, "cache"},
    {BrowserDataKind::cookies, "cookies"},
    {BrowserDataKind::history, "history"},
    {BrowserDataKind::session, "session"},
    {BrowserDataKind::downloads, "downloads"},
    {BrowserDataKind::loginData, "loginData"},
}};

constexpr std::array<BrowserDataKind, 6> kAllKinds{
    BrowserDataKind::cache,   BrowserDataKind::cookies,   BrowserDataKind::history,
    BrowserDataKind::session, BrowserDataKind::downloads, BrowserDataKind::loginData};

} // namespace

QString rawValue(BrowserDataKind kind)
{
    return QString::fromLatin1(kKindTable[static_cast<std::size_t>(kind)].raw);
}

std::optional<BrowserDataKind> browserDataKindFromRawValue(const QString& raw)
{
    for (const KindInfo& entry : kKindTable)
        if (raw == QLatin1String(entry.raw))
            return entry.kind;
    return std::nullopt;
}

std::span<const BrowserDataKind> allBrowserDataKinds()
{
    return kAllKinds;
}

QString labelKey(BrowserDataKind kind)
{
    return QStringLiteral("browser.kind.") + rawValue(kind);
}

SafetyLevel safetyLevel(BrowserDataKind kind)
{
    switch (kind) {
    case BrowserDataKind::cache:
    case BrowserDataKind::downloads:
        return SafetyLevel::safe;
    case BrowserDataKind::cookies:
    case BrowserDataKind::history:
    case BrowserDataKind::session:
        return SafetyLevel::caution;
    case BrowserDataKind::loginData:
        return SafetyLevel::risky;
    }
    // Reached only by a value outside the enum, which is then treated as carefully as saved
    // logins.
    return SafetyLevel::risky;
}

size_t qHash(BrowserDataKind kind, size_t seed) noexcept
{
    return qHash(rawValue(kind), seed);
}

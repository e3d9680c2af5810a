/*
 * Gives each browser its raw text, shown name, application identifiers and hash, and finds a
 * browser again from its raw text. Texts and names come from one table, indexed by the enum's
 * number on the way out and searched on the way in. The identifiers are built by a switch of their
 * own, so a new browser needs an entry in both places.
 */
#include "models/BrowserKind.h"

#include <array>

namespace {

struct BrowserInfo {
    BrowserKind kind;
    const char* raw;
    const char* displayName;
};

// Rows follow the enum order that info relies on: edge is 3 and must be the fourth row.
constexpr std::array<BrowserInfo, 5> kBrowserTable{{
    {BrowserKind::safari, "safari", "Safari"},
    {BrowserKind::chrome, "chrome", "Google Chrome"},
    {BrowserKind::chromium, "chromium", "Chromium"},
    {BrowserKind::edge, "edge", "Microsoft Edge"},
    {BrowserKind::firefox, "firefox", "Firefox"},
}};

constexpr std::array<BrowserKind, 5> kAllBrowserKinds{
    BrowserKind::safari, BrowserKind::chrome, BrowserKind::chromium, BrowserKind::edge, BrowserKind::firefox};

// The index is not range-checked, so the kind must be one of the enum's values.
const BrowserInfo& info(BrowserKind kind)
{
    return kBrowserTable[static_cast<std::size_t>(kind)];
}

} // namespace

QString rawValue(BrowserKind kind)
{
    return QString::fromLatin1(info(kind).raw);
}

std::optional<BrowserKind> browserKindFromRawValue(const QString& raw)
{
    for (const BrowserInfo& entry : kBrowserTable)
        if (raw == QLatin1String(entry.raw))
            return entry.kind;
    return std::nullopt;
}

std::span<const BrowserKind> allBrowserKinds()
{
    return kAllBrowserKinds;
}

QString displayName(BrowserKind kind)
{
    return QString::fromLatin1(info(kind).displayName);
}

QSet<QString> bundleIdentifiers(BrowserKind kind)
{
    // Identifiers are compared exactly, so each release channel needs its own entry:
    // "com.google.Chrome" alone would not match a running "com.google.Chrome.beta".
    switch (kind) {
    case BrowserKind::safari:
        return {QStringLiteral("com.apple.Safari")};
    case BrowserKind::chrome:
        return {QStringLiteral("com.google.Chrome"), QStringLiteral("com.google.Chrome.beta"),
                QStringLiteral("com.google.Chrome.canary")};
    case BrowserKind::chromium:
        // The identifier its Flatpak is published under; the running-program table maps its
        // Linux executables to it.
        return {QStringLiteral("org.chromium.Chromium")};
    case BrowserKind::edge:
        return {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("com.microsoft.edgemac.Beta"),
                QStringLiteral("com.microsoft.edgemac.Dev")};
    case BrowserKind::firefox:
        return {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefoxdeveloperedition")};
    }
    return {};
}

size_t qHash(BrowserKind kind, size_t seed) noexcept
{
    return qHash(rawValue(kind), seed);
}

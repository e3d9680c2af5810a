#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// The browsers whose data the browser cleaner knows. Raw values are the case names. Chromium,
// the browser Debian and Ubuntu ship, is a kind of its own beside Chrome: same files, its own
// folders, name and programs.
enum class BrowserKind {
    safari,
    chrome,
    chromium,
    edge,
    firefox,
};

QString rawValue(BrowserKind kind);
// Exact, case-sensitive match of the raw value.
std::optional<BrowserKind> browserKindFromRawValue(const QString& raw);
std::span<const BrowserKind> allBrowserKinds();

// The browser's name as shown, not localized ("Safari", "Google Chrome", …).
QString displayName(BrowserKind kind);

// The application identifiers the browser may run under. A browser runs when a running
// application's identifier is in this set, compared exactly. A new set on every call.
QSet<QString> bundleIdentifiers(BrowserKind kind);

// Hashed by the raw text.
size_t qHash(BrowserKind kind, size_t seed = 0) noexcept;

template <>
struct std::hash<BrowserKind> {
    size_t operator()(BrowserKind kind) const noexcept { return qHash(kind); }
};

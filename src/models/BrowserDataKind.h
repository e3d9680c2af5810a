#pragma once

#include "models/SafetyLevel.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// The kinds of data a browser keeps that the browser cleaner can remove. Raw values are the
// case names; the order is the order the cleaner walks them in.
enum class BrowserDataKind {
    cache,
    cookies,
    history,
    session,
    downloads,
    loginData,
};

QString rawValue(BrowserDataKind kind);
// Exact, case-sensitive match of the raw value.
std::optional<BrowserDataKind> browserDataKindFromRawValue(const QString& raw);
std::span<const BrowserDataKind> allBrowserDataKinds();

// "browser.kind." followed by the raw value, looked up by the screens.
QString labelKey(BrowserDataKind kind);

// How safe removing the kind is, wherever it is listed: caches and downloads are safe, the
// traces of browsing (cookies, history, the open session) need caution, saved logins are risky.
SafetyLevel safetyLevel(BrowserDataKind kind);

// Hashed by the raw text.
size_t qHash(BrowserDataKind kind, size_t seed = 0) noexcept;

template <>
struct std::hash<BrowserDataKind> {
    size_t operator()(BrowserDataKind kind) const noexcept { return qHash(kind); }
};

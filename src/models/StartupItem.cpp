/*
 * Builds identifiers and titles for startup items and validates the names they are known by. A
 * scope's raw text feeds the item id, the title key and the reverse lookup, so changing it affects
 * all three. The two validators are independent: autostart labels accept letters of any script,
 * service unit names a fixed ASCII set.
 */
#include "models/StartupItem.h"

#include "common/Localized.h"

#include <array>

namespace {

constexpr std::array<StartupItem::Scope, 3> kAllScopes{
    StartupItem::Scope::userAgent, StartupItem::Scope::globalAgent, StartupItem::Scope::globalDaemon};

bool isAllowedScalar(char32_t scalar)
{
    if (scalar == U'.' || scalar == U'_' || scalar == U'-')
        return true;
    // Marks are accepted beside letters because many scripts write vowels or accents as separate
    // code points. Spaces, slashes and colons fall to the default and are refused.
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

QString StartupItem::id() const
{
    // The scope prefix keeps ids distinct when the same path occurs under two scopes.
    return rawValue(scope) + QLatin1Char(':') + QString::fromStdString(plistURL.string());
}

QString rawValue(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::userAgent:
        return QStringLiteral("userAgent");
    case StartupItem::Scope::globalAgent:
        return QStringLiteral("globalAgent");
    case StartupItem::Scope::globalDaemon:
        return QStringLiteral("globalDaemon");
    }
    return {};
}

std::optional<StartupItem::Scope> startupScopeFromRawValue(const QString& raw)
{
    for (StartupItem::Scope scope : kAllScopes)
        if (rawValue(scope) == raw)
            return scope;
    return std::nullopt;
}

std::span<const StartupItem::Scope> allStartupScopes()
{
    return kAllScopes;
}

QString titleKey(StartupItem::Scope scope)
{
    return QStringLiteral("speed.scope.") + rawValue(scope);
}

QString title(StartupItem::Scope scope)
{
    return localized(titleKey(scope));
}

bool isValidStartupLabel(const QString& label)
{
    // Working on code points rather than UTF-16 units makes a character outside the basic plane
    // count once towards 255 and lets its category be looked up whole.
    const QList<uint> scalars = label.toUcs4();
    if (scalars.isEmpty() || scalars.size() > 255 || scalars.front() == U'-')
        return false;
    for (uint scalar : scalars)
        if (!isAllowedScalar(char32_t(scalar)))
            return false;
    return true;
}

bool isValidServiceUnitName(const QString& name)
{
    static const QLatin1String suffix(".service");
    if (name.size() > 255 || !name.endsWith(suffix) || name.startsWith(QLatin1Char('-')))
        return false;
    const QString stem = name.chopped(suffix.size());
    const qsizetype at = stem.indexOf(QLatin1Char('@'));
    // The empty test must come first: for an empty stem, indexOf's -1 would equal size() - 1.
    // "getty@tty1" has its "@" at 5 of 10 characters and passes; "getty@" has it at the last
    // position, 5, and fails; "a@b@c" fails on the second "@".
    if (stem.isEmpty() || at == 0 || at == stem.size() - 1 || (at > 0 && stem.indexOf(QLatin1Char('@'), at + 1) >= 0))
        return false;
    for (const QChar c : stem) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ':'
            || u == '_' || u == '.' || u == '-' || u == '\\' || u == '@';
        if (!allowed)
            return false;
    }
    return true;
}

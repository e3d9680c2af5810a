#include "screens/startup/StartupRules.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace StartupRules {

QString scopeIcon(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::userAgent:
        return QStringLiteral("person.crop.circle");
    case StartupItem::Scope::globalAgent:
        return QStringLiteral("person.2.fill");
    case StartupItem::Scope::globalDaemon:
        return QStringLiteral("gearshape.2.fill");
    }
    return QStringLiteral("person.crop.circle");
}

RowLook rowLook(const StartupItem& item, const std::optional<StartupToggleError>& refusal, bool busy)
{
    RowLook look;
    look.symbol = scopeIcon(item.scope);
    const bool switchable = !refusal;
    look.tile = !switchable ? Tile::locked : item.isEnabled ? Tile::enabled : Tile::disabled;
    look.switchOn = item.isEnabled;
    look.switchEnabled = switchable && !busy;
    look.busy = busy;
    if (refusal)
        look.toolTip = refusal->message();
    if (item.isRunning == true)
        look.tags.push_back({QStringLiteral("speed.tag.running"), Tone::success});
    if (item.isLinkedOutside)
        look.tags.push_back({QStringLiteral("speed.tag.linked"), Tone::secondary});
    return look;
}

QString metricText(int count, bool itemsEmpty, bool isLoading)
{
    if (itemsEmpty && isLoading)
        return QStringLiteral("\u2013");
    return QString::number(count);
}

bool showsAdminNote(const std::vector<std::optional<StartupToggleError>>& refusals)
{
    return std::any_of(refusals.begin(), refusals.end(), [](const std::optional<StartupToggleError>& refusal) {
        return refusal && refusal->kind == StartupToggleError::Kind::notUserScope;
    });
}

} // namespace StartupRules

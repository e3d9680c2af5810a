/*
 * Converts a check's state to fixed text and back; the reverse lookup compares against the forward
 * mapping, so the two directions cannot drift apart.
 */
#include "models/ProtectionCheck.h"

QString rawValue(ProtectionCheck::State state)
{
    switch (state) {
    case ProtectionCheck::State::on:
        return QStringLiteral("on");
    case ProtectionCheck::State::off:
        return QStringLiteral("off");
    case ProtectionCheck::State::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

std::optional<ProtectionCheck::State> protectionStateFromRawValue(const QString& raw)
{
    // A new state must be added to this list too, or its text would give nullopt.
    for (auto state : {ProtectionCheck::State::on, ProtectionCheck::State::off, ProtectionCheck::State::unknown})
        if (rawValue(state) == raw)
            return state;
    return std::nullopt;
}

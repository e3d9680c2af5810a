#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own settings page for a check: a program, by absolute path, and its arguments.
struct SettingsPage {
    QString program;
    QStringList arguments;

    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

// One security setting as the protection screen shows it.
struct ProtectionCheck {
    enum class State { on, off, unknown };

    QString id;          // "filevault", "firewall", "gatekeeper", "sip", "updates", "screenlock", "xprotect"
    QString titleKey;    // resolved by the screen, so titles follow a change of language at once
    QString detail;      // already localized when the check was built
    State state = State::unknown;
    int weight = 0;      // 0: shown for information, never scored
    std::optional<SettingsPage> settingsPage;   // where the desktop has a page for it

    friend bool operator==(const ProtectionCheck&, const ProtectionCheck&) = default;
};

QString rawValue(ProtectionCheck::State state);
std::optional<ProtectionCheck::State> protectionStateFromRawValue(const QString& raw);

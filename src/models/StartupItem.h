#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <span>

// One program that starts with the session or the machine: an autostart entry of the user or of
// the system, a systemd unit of the user, or an enabled system service.
struct StartupItem {
    // userAgent: the user's own autostart entries and systemd units; globalAgent: the system's
    // autostart entries; globalDaemon: system services.
    enum class Scope { userAgent, globalAgent, globalDaemon };

    QString label;                          // the entry's id (file name without ".desktop") or the unit's name
    QString displayName;
    std::filesystem::path plistURL;         // the entry or unit file as it lies in its folder (a link stays a link)
    std::optional<QString> programPath;
    Scope scope = Scope::userAgent;
    bool isEnabled = true;
    std::optional<bool> isRunning;          // nothing when the running state is not known
    std::optional<QString> vendor;
    bool isLinkedOutside = false;           // a symbolic link whose target lies outside the folder

    // What the item's file is: an autostart entry (a desktop entry) or a systemd unit.
    enum class Kind { autostartEntry, systemdUnit };
    Kind kind = Kind::autostartEntry;
    // globalAgent only: the user's own file of the same name in the user's autostart folder. The
    // desktop reads it instead of the system's entry, so it decides whether the item starts.
    std::optional<std::filesystem::path> userCopy;
    // Starts nothing whatever its switch says: an entry without Type=Application, or one whose
    // Exec gives nothing to run (none, or quoting left open).
    bool isBroken = false;
    // A user unit enabled for every user (its links lie outside the user's folder): switching it
    // off for one user takes an administrator.
    bool isEnabledForAllUsers = false;
    // Autostart entries only: the program the entry starts is not there (an AppImage moved to the
    // Trash, an uninstalled tool), or its TryExec program is not, so the session never starts it.
    // The entry can still be switched.
    bool isProgramMissing = false;
    // Autostart entries only: the desktop's own start condition of the entry (AutostartCondition
    // on GNOME and Cinnamon, X-KDE-autostart-condition on KDE) does not hold now, so the session
    // does not start it. The entry can still be switched.
    bool isConditionUnmet = false;

    // The scope's raw value, ":" and the file's path.
    QString id() const;

    friend bool operator==(const StartupItem&, const StartupItem&) = default;
};

QString rawValue(StartupItem::Scope scope);
std::optional<StartupItem::Scope> startupScopeFromRawValue(const QString& raw);
std::span<const StartupItem::Scope> allStartupScopes();
// "speed.scope." followed by the raw value, and its text.
QString titleKey(StartupItem::Scope scope);
QString title(StartupItem::Scope scope);

// Not empty, at most 255 characters, no leading "-", and only letters, marks and digits of any
// script or ".", "_", "-". An id that breaks it is never used in a path or handed to a tool.
bool isValidStartupLabel(const QString& label);

// A service unit's name as systemd allows it, and no more: at most 255 characters ending in
// ".service", no leading "-", ASCII letters, digits and ":", "_", ".", "-", "\\", with at most one
// "@" that joins a template's name to a non-empty instance ("getty@tty1.service"). A template
// itself ("getty@.service") starts nothing and is not one.
bool isValidServiceUnitName(const QString& name);

#pragma once

#include "models/StartupItem.h"
#include "services/StartupItems.h"

#include <QString>

#include <filesystem>
#include <optional>

// Why a startup item could not be switched.
struct StartupToggleError {
    enum class Kind {
        commandFailed,   // the user's copy could not be written or systemctl failed; `text` says why when it can
        notUserScope,    // a system service, or a unit enabled for every user: only an administrator can switch it
        linkedOutside,   // the entry (or the user's file standing in for it) is a link leading out of its folder
        invalidLabel,    // the id breaks the label rule (the unit-name rule for units)
        brokenEntry,     // the entry starts nothing whatever its switch says
    };
    Kind kind = Kind::commandFailed;
    QString text;   // commandFailed only: what systemctl said
    int code = 0;   // commandFailed only: the errno of a file that could not be read or written

    // The text shown for the error: localized, the common causes of a file that could not be
    // changed too (as the removal engine tells them), except systemctl's own words and a rarer
    // error's, shown as the system gives them.
    QString message() const;

    friend bool operator==(const StartupToggleError& a, const StartupToggleError& b)
    {
        return a.kind == b.kind && (a.kind != Kind::commandFailed || (a.text == b.text && a.code == b.code));
    }
};

// Validation as the startup screen does it, first reason first: system services;
// links leading out; the label rule (the unit-name rule for units); an entry file outside its
// scope's folder; a unit enabled for every user; an entry that starts nothing.
std::optional<StartupToggleError> validateStartupToggle(const StartupItem& item, const StartupItems::Sources& sources);
// The same with the user's autostart folder and the other sources as on this machine.
std::optional<StartupToggleError> validateStartupToggle(const StartupItem& item, const std::filesystem::path& userAutostart);

// Switches one item for this user, as the desktop does; nothing outside the user's own folders
// is ever written. Validates again first.
//   the user's own entry: off writes Hidden=true into it, on removes Hidden (and turns a false
//     X-GNOME-Autostart-enabled true), each as one atomic replacement of the file; nothing else
//     in it changes. A link inside the folder is written through to its target there.
//   a system entry: off writes Hidden=true into the user's file of its name, or, without one,
//     a copy of the system's entry with Hidden=true. On takes Hidden out of the user's file, or
//     removes the file when it was only there to hide (what is left starts nothing, or is the
//     system's entry as it stands); when the system's entry is itself switched off, on leaves a
//     whole copy of it without Hidden.
//   a user unit: "systemctl --user enable|disable <unit>" through the command runner.
std::optional<StartupToggleError> performStartupToggle(bool on, const StartupItem& item,
                                                        const StartupItems::Sources& sources);
std::optional<StartupToggleError> performStartupToggle(bool on, const StartupItem& item,
                                                        const std::filesystem::path& userAutostart);

#pragma once

#include "models/StartupItem.h"
#include "services/StartupItems.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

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
    QString text;   // commandFailed only

    // The text shown for the error: localized, except a non-empty failure text, shown as it is.
    QString message() const;

    friend bool operator==(const StartupToggleError& a, const StartupToggleError& b)
    {
        return a.kind == b.kind && (a.kind != Kind::commandFailed || a.text == b.text);
    }
};

// What the startup-items screen shows: the listed items, whether a listing runs, which items are
// being switched and the last error. Main thread only; listing and switching run off it.
class SpeedViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int enabledCount READ enabledCount NOTIFY itemsChanged)
    Q_PROPERTY(int switchableCount READ switchableCount NOTIFY itemsChanged)
public:
    using Scan = std::function<std::vector<StartupItem>()>;
    using Perform = std::function<std::optional<StartupToggleError>(bool on, const StartupItem& item)>;

    // Lists and switches over `sources` (StartupItems::scan, performToggle).
    explicit SpeedViewModel(StartupItems::Sources sources = StartupItems::Sources::forThisMachine(),
                            QObject* parent = nullptr);
    // Tests replace the listing or the switch.
    SpeedViewModel(StartupItems::Sources sources, Scan scan, Perform perform, QObject* parent = nullptr);

    // The folder shown with each scope's section.
    std::filesystem::path directory(StartupItem::Scope scope) const { return m_sources.directory(scope); }

    const std::vector<StartupItem>& items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const QSet<QString>& busyIDs() const { return m_busyIDs; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    int enabledCount() const;
    int switchableCount() const;
    std::vector<StartupItem> itemsInScope(StartupItem::Scope scope) const;

    // Nothing when the item may be switched, else the first reason it may not.
    std::optional<StartupToggleError> validateToggle(const StartupItem& item) const;

    // Lists again off the main thread; the current items stay meanwhile. Asked while a listing
    // runs, it lists once more when that one ends, so a switch that ends mid-listing still shows.
    Q_INVOKABLE void refresh();
    // Switches an item on or off, then lists again. Items that may not be switched, or whose
    // switch is under way, are left alone without a message.
    Q_INVOKABLE void toggle(const StartupItem& item, bool on);
    // The user has read the error (closed its banner).
    Q_INVOKABLE void clearErrorMessage();

signals:
    void itemsChanged();
    void isLoadingChanged();
    void busyIDsChanged();
    void errorMessageChanged();

private:
    void refreshThen(std::function<void()> done);
    void startListing();
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);

    StartupItems::Sources m_sources;
    Scan m_scan;
    Perform m_perform;
    std::vector<StartupItem> m_items;
    bool m_isLoading = false;
    QSet<QString> m_busyIDs;
    std::optional<QString> m_errorMessage;
    bool m_listAgain = false;
    std::vector<std::function<void()>> m_waitingForThisListing;
    std::vector<std::function<void()>> m_waitingForNextListing;
};

// Validation as SpeedViewModel::validateToggle does it, first reason first: system services;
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

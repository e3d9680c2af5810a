/*
 * Switches one startup item on or off for the current user and returns an error value, or nothing
 * on success. Each request passes validation first and then takes one of three routes: the user's
 * own autostart file is edited, a system entry is overridden through a file of the same name in
 * the user's folder, and a systemd unit is handed to systemctl. Edits are worked out on bytes in
 * memory, so the system route can judge whether the result would start before it writes. Failures
 * from files carry an errno and those from systemctl carry its output, which message() turns into
 * the text shown.
 */
#include "services/StartupToggle.h"

#include "common/Localized.h"
#include "platform/AtomicFile.h"
#include "platform/FailureCause.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/KeyFileEditor.h"
#include "platform/RemovalError.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Why the entry's file, or the user's copy of it, could not be changed: the causes the removal
// engine names, worded for a switch where its own words speak of removing.
QString fileFailureReason(int code)
{
    // An errno without a common cause keeps the wording RemovalError gives it, so rarer errors
    // still reach the user.
    const std::optional<platform::FailureCause> cause = platform::commonCause(code);
    if (!cause)
        return platform::RemovalError{code}.description();
    switch (*cause) {
    case platform::FailureCause::permission:
        return localized(QStringLiteral("speed.reason.permission"));
    case platform::FailureCause::readOnly:
        return localized(QStringLiteral("speed.reason.readOnly"));
    case platform::FailureCause::missing:
        return localized(QStringLiteral("speed.reason.missing"));
    case platform::FailureCause::nameTooLong:
        return localized(QStringLiteral("speed.reason.nameTooLong"));
    case platform::FailureCause::busy:
        return localized(QStringLiteral("removal.reason.busy"));
    case platform::FailureCause::noSpace:
        return localized(QStringLiteral("removal.reason.noSpace"));
    case platform::FailureCause::notEmpty:
        return localized(QStringLiteral("removal.reason.notEmpty"));
    }
    // The switch has no default, so a cause without a case of its own ends here instead of running
    // off the end.
    return platform::RemovalError{code}.description();
}

} // namespace

QString StartupToggleError::message() const
{
    switch (kind) {
    case Kind::notUserScope:
        return localized(QStringLiteral("speed.adminNote"));
    case Kind::linkedOutside:
        return localized(QStringLiteral("speed.help.linked"));
    case Kind::invalidLabel:
        return localized(QStringLiteral("speed.error.label"));
    case Kind::brokenEntry:
        return localized(QStringLiteral("speed.error.broken"));
    case Kind::commandFailed:
        // A file's errno goes before text. With code 0 and systemctl's output empty, only the
        // general message is left to show.
        if (code)
            return fileFailureReason(code);
        return text.isEmpty() ? localized(QStringLiteral("speed.error.command")) : text;
    }
    return {};
}

namespace {

using Kind = StartupToggleError::Kind;

const QString kEntryGroup = QStringLiteral("Desktop Entry");

StartupToggleError failed(int errnoValue)
{
    // An errnoValue of 0 stands for a failure without a system error: message() then gives the
    // general text.
    return StartupToggleError{Kind::commandFailed, {}, errnoValue};
}

std::optional<StartupToggleError> outcomeOf(const platform::KeyFileEdit& edit)
{
    using Outcome = platform::KeyFileEdit::Outcome;
    switch (edit.outcome) {
    // Unchanged is a success too: the file already says what was asked, as when an entry with
    // Hidden=true is switched off again.
    case Outcome::Written:
    case Outcome::Unchanged:
        return std::nullopt;
    case Outcome::Unreadable:
    case Outcome::WriteFailed:
        return failed(edit.errnoValue);
    case Outcome::NotRegularFile:
    case Outcome::TooLarge:
    case Outcome::Malformed:
        return failed(0);
    }
    return failed(0);
}

// What switching on changes in an entry: Hidden goes, and GNOME's own switch turns on.
std::vector<platform::KeyChange> onChanges(const QByteArray& bytes)
{
    // A key paired with nullopt is taken out, not set to an empty value. Bytes that do not parse
    // get this change alone.
    std::vector<platform::KeyChange> changes{{"Hidden", std::nullopt}};
    const std::optional<platform::KeyFile> file = platform::KeyFile::parse(bytes);
    if (file && file->boolean(kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled")) == false)
        changes.push_back({"X-GNOME-Autostart-enabled", "true"});
    return changes;
}

std::optional<QByteArray> withChanges(const QByteArray& bytes, const std::vector<platform::KeyChange>& changes)
{
    std::optional<QByteArray> edited = bytes;
    for (const platform::KeyChange& change : changes) {
        // Each change is applied to the result of the one before. One that cannot be made drops
        // them all, so the caller never gets half-edited bytes.
        edited = platform::withKeyValue(*edited, "Desktop Entry", change.key, change.value);
        if (!edited)
            return std::nullopt;
    }
    return edited;
}

bool startsHere(const QByteArray& bytes, const StartupItems::Sources& sources)
{
    // Asked of bytes, not of a file, so an edit can be tried before it is written. Bytes that are
    // no desktop entry count as not starting.
    const std::optional<StartupItems::AutostartEntry> entry = StartupItems::readAutostartEntry(bytes, sources);
    return entry && entry->startsHere();
}

// The file an edit goes to: the entry itself, or the target of a link that stays in `folder`.
std::optional<fs::path> editableFile(const fs::path& file, const fs::path& folder)
{
    // symlink_status looks at the link itself. A plain file, or a name that is not there, comes
    // back unchanged.
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(file, error)))
        return file;
    // Both sides are resolved, so a folder that is itself reached through a link still compares
    // rightly. A link to another file in the folder gives that file; one to /opt/tray.desktop
    // gives nothing, and the callers report linkedOutside.
    const std::optional<fs::path> target = platform::resolvedPath(file);
    const std::optional<fs::path> realFolder = platform::resolvedPath(folder);
    if (!target || !realFolder || !platform::liesInside(*target, *realFolder))
        return std::nullopt;
    return target;
}

// A new user file standing in for a system entry, in the user's folder (made when missing).
std::optional<StartupToggleError> writeUserCopy(const fs::path& file, const QByteArray& bytes)
{
    std::error_code error;
    // A folder that is already there is no error here, so only a real failure to make it stops the
    // copy.
    fs::create_directories(file.parent_path(), error);
    if (error)
        return failed(error.value());
    if (const int written = platform::writeFileAtomically(
            file, std::string_view(bytes.constData(), std::size_t(bytes.size())), 0644))
        return failed(written);
    return std::nullopt;
}

std::optional<StartupToggleError> toggleUserEntry(bool on, const StartupItem& item, const fs::path& userAutostart)
{
    // The edit must go to the link's target: an atomic replacement at the link's own path would
    // put a plain file where the link was.
    const std::optional<fs::path> file = editableFile(item.plistURL, userAutostart);
    if (!file)
        return StartupToggleError{Kind::linkedOutside, {}};
    if (!on)
        return outcomeOf(platform::setKeyInFile(*file, "Desktop Entry", "Hidden", "true"));
    // A failed read is not reported here, as these bytes only help to choose the changes. The edit
    // below has its own outcome for an unreadable file.
    const platform::KeyFileBytes current = platform::readKeyFileBytes(*file, false);
    const std::vector<platform::KeyChange> changes = onChanges(current.bytes);
    return outcomeOf(platform::setKeysInFile(*file, "Desktop Entry", changes));
}

std::optional<StartupToggleError> toggleSystemEntry(bool on, const StartupItem& item,
                                                    const StartupItems::Sources& sources)
{
    // Read before anything is touched: its bytes are what the user's file is compared with and
    // what a copy is made from, so an unreadable system entry leaves the user's folder as it was.
    const platform::KeyFileBytes system = platform::readKeyFileBytes(item.plistURL, true);
    if (system.error != platform::KeyFile::ReadError::None)
        return failed(system.errnoValue);
    const fs::path userFile = sources.userAutostart / item.plistURL.filename();

    std::error_code error;
    // Looks at the name without following it, so even a link to nothing counts as the user's file
    // and is not overwritten by a fresh copy.
    if (fs::exists(fs::symlink_status(userFile, error))) {
        const std::optional<fs::path> file = editableFile(userFile, sources.userAutostart);
        if (!file)
            return StartupToggleError{Kind::linkedOutside, {}};
        if (!on)
            return outcomeOf(platform::setKeyInFile(*file, "Desktop Entry", "Hidden", "true"));
        const platform::KeyFileBytes current = platform::readKeyFileBytes(*file, false);
        if (current.error != platform::KeyFile::ReadError::None)
            return failed(current.errnoValue);
        const std::vector<platform::KeyChange> changes = onChanges(current.bytes);
        // Tried in memory only: the result decides whether the file is edited or removed.
        const std::optional<QByteArray> edited = withChanges(current.bytes, changes);
        if (!edited)
            return failed(0);
        // Both tests are needed. A user's file with its own Exec differs from the system's and is
        // kept, less Hidden; one that equals the system's bytes once Hidden is out goes to the
        // removal below. That removal takes userFile itself, so of a link only the link goes, and
        // a file already gone is no failure.
        if (startsHere(*edited, sources) && *edited != system.bytes)
            return outcomeOf(platform::setKeysInFile(*file, "Desktop Entry", changes));
        // The file was only there to hide the system's entry (without Hidden it starts nothing,
        // or is that entry as it stands): gone, the system's entry speaks again.
        if (!fs::remove(userFile, error) && error)
            return failed(error.value());
    } else if (!on) {
        // The copy holds the whole system entry plus Hidden=true, so its name and command stay
        // readable while it is off.
        const std::optional<QByteArray> hidden = platform::withKeyValue(system.bytes, "Desktop Entry", "Hidden", "true");
        return hidden ? writeUserCopy(userFile, *hidden) : failed(0);
    }

    // Only switching on gets this far, with no user's file in the way any more. A system entry
    // that starts by itself needs no copy.
    if (startsHere(system.bytes, sources))
        return std::nullopt;
    // The system's entry is switched off itself: a whole copy of it, switched on, stands in.
    const std::optional<QByteArray> switchedOn = withChanges(system.bytes, onChanges(system.bytes));
    // Checked before writing, because the switch may not be what holds the entry back: one whose
    // OnlyShowIn names another desktop would still not start, so no copy is made.
    if (!switchedOn || !startsHere(*switchedOn, sources))
        return failed(0);
    return writeUserCopy(userFile, *switchedOn);
}

std::optional<StartupToggleError> toggleUserUnit(bool on, const StartupItem& item, const StartupItems::Sources& sources)
{
    // Blocks the caller until systemctl ends or toolTimeout runs out. The label becomes an
    // argument, so validation must have checked it as a unit name first.
    const std::optional<CommandRunner::Result> result = CommandRunner::runSync(
        QString::fromStdString((sources.toolRoot / "usr/bin/systemctl").string()),
        {QStringLiteral("--user"), on ? QStringLiteral("enable") : QStringLiteral("disable"), item.label},
        sources.toolTimeout);
    // No result, a non-zero status and a time-out all count as failure. The trimmed output becomes
    // the message when there is any.
    if (!result || result->status != 0 || result->timedOut)
        return StartupToggleError{Kind::commandFailed, result ? result->output.trimmed() : QString()};
    return std::nullopt;
}

StartupItems::Sources withUserAutostart(const fs::path& userAutostart)
{
    // The other sources keep their defaults, among them /etc/xdg/autostart for system entries, "/"
    // as the tool root and five seconds for systemctl.
    StartupItems::Sources sources;
    sources.userAutostart = userAutostart;
    return sources;
}

} // namespace

std::optional<StartupToggleError> validateStartupToggle(const StartupItem& item, const StartupItems::Sources& sources)
{
    if (item.scope == StartupItem::Scope::globalDaemon)
        return StartupToggleError{Kind::notUserScope, {}};
    if (item.isLinkedOutside)
        return StartupToggleError{Kind::linkedOutside, {}};
    // Units are settled within this block: they follow the unit-name rule and have no autostart
    // folder to be checked against.
    if (item.kind == StartupItem::Kind::systemdUnit) {
        if (item.scope != StartupItem::Scope::userAgent)
            return StartupToggleError{Kind::notUserScope, {}};
        if (!isValidServiceUnitName(item.label))
            return StartupToggleError{Kind::invalidLabel, {}};
        // "systemctl --user disable" takes away only the user's own links, so a unit enabled for
        // everyone would stay enabled.
        if (item.isEnabledForAllUsers)
            return StartupToggleError{Kind::notUserScope, {}};
        return std::nullopt;
    }
    if (!isValidStartupLabel(item.label))
        return StartupToggleError{Kind::invalidLabel, {}};
    const fs::path& folder =
        item.scope == StartupItem::Scope::userAgent ? sources.userAutostart : sources.systemAutostart;
    // Compares the folder of the recorded path with that of the scope: a userAgent item recorded
    // in /etc/xdg/autostart is refused, so the user route cannot edit a system file.
    if (!platform::samePath(platform::standardized(item.plistURL.parent_path()), platform::standardized(folder)))
        return StartupToggleError{Kind::notUserScope, {}};
    if (item.isBroken)
        return StartupToggleError{Kind::brokenEntry, {}};
    return std::nullopt;
}

std::optional<StartupToggleError> validateStartupToggle(const StartupItem& item, const fs::path& userAutostart)
{
    return validateStartupToggle(item, withUserAutostart(userAutostart));
}

std::optional<StartupToggleError> performStartupToggle(bool on, const StartupItem& item,
                                                        const StartupItems::Sources& sources)
{
    // Repeated here because the routes below rely on it and callers may not have asked.
    if (auto refusal = validateStartupToggle(item, sources))
        return refusal;
    // Units must be sorted out before scopes: a user unit has the userAgent scope too and would
    // otherwise be edited as a desktop entry.
    if (item.kind == StartupItem::Kind::systemdUnit)
        return toggleUserUnit(on, item, sources);
    if (item.scope == StartupItem::Scope::globalAgent)
        return toggleSystemEntry(on, item, sources);
    return toggleUserEntry(on, item, sources.userAutostart);
}

std::optional<StartupToggleError> performStartupToggle(bool on, const StartupItem& item, const fs::path& userAutostart)
{
    return performStartupToggle(on, item, withUserAutostart(userAutostart));
}

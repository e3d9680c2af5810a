/*
 * Switches startup entries on and off and keeps the list behind that screen. A listing runs
 * through QtConcurrent and its result replaces the items; a change asked for in the meantime
 * queues one more listing, so no waiter is answered from a scan begun too early. A toggle is
 * checked first, then performed in the background, then followed by a fresh listing, and the
 * item's id stays busy until that listing is in. The check and the file edit are free functions,
 * and the edit repeats the check itself, so it holds for a caller that skipped it.
 */
#include "services/SpeedViewModel.h"

#include "common/Localized.h"
#include "common/ResultGuard.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/KeyFileEditor.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

QString StartupToggleError::message() const
{
    switch (kind) {
    case Kind::notUserScope:
        return localized(QStringLiteral("speed.adminNote"));
    case Kind::linkedOutside:
        return localized(QStringLiteral("speed.help.linked"));
    case Kind::invalidLabel:
        return localized(QStringLiteral("speed.error.label"));
    case Kind::commandFailed:
        return text.isEmpty() ? localized(QStringLiteral("speed.error.command")) : text;
    }
    return {};
}

// An empty result means the switch may go ahead. The scope alone does not settle it: user service
// units are listed with the user scope too, but their files lie outside the autostart folder, so
// the last comparison turns them away as notUserScope.
std::optional<StartupToggleError> validateStartupToggle(const StartupItem& item, const fs::path& userAutostart)
{
    using Kind = StartupToggleError::Kind;
    if (item.scope != StartupItem::Scope::userAgent)
        return StartupToggleError{Kind::notUserScope, {}};
    if (item.isLinkedOutside)
        return StartupToggleError{Kind::linkedOutside, {}};
    if (!isValidStartupLabel(item.label))
        return StartupToggleError{Kind::invalidLabel, {}};
    if (!platform::samePath(platform::standardized(item.plistURL.parent_path()), platform::standardized(userAutostart)))
        return StartupToggleError{Kind::notUserScope, {}};
    return std::nullopt;
}

std::optional<StartupToggleError> performStartupToggle(bool on, const StartupItem& item, const fs::path& userAutostart)
{
    using Kind = StartupToggleError::Kind;
    if (auto refusal = validateStartupToggle(item, userAutostart))
        return refusal;

    // A link is written through to its target, which must still lie in the user's folder.
    fs::path file = item.plistURL;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        const std::optional<fs::path> target = platform::resolvedPath(file);
        const std::optional<fs::path> folder = platform::resolvedPath(userAutostart);
        // Both sides are resolved before they are compared, so an autostart folder that is itself
        // reached through a link still contains its own files. A target that cannot be resolved is
        // refused like one outside.
        if (!target || !folder || !platform::liesInside(*target, *folder))
            return StartupToggleError{Kind::linkedOutside, {}};
        file = *target;
    }

    std::vector<platform::KeyChange> changes;
    if (on) {
        // Switching on passes Hidden without a value, where switching off passes "true". The GNOME
        // key is touched only when it is present and false, so an entry that never had it does not
        // gain one.
        changes.push_back({"Hidden", std::nullopt});
        const platform::KeyFile::Read current = platform::KeyFile::read(file);
        if (current.file && current.file->boolean(QStringLiteral("Desktop Entry"), QStringLiteral("X-GNOME-Autostart-enabled")) == false)
            changes.push_back({"X-GNOME-Autostart-enabled", "true"});
    } else {
        changes.push_back({"Hidden", "true"});
    }
    const platform::KeyFileEdit edit = platform::setKeysInFile(file, "Desktop Entry", changes);
    using Outcome = platform::KeyFileEdit::Outcome;
    switch (edit.outcome) {
    // Unchanged counts as success: the file already says what was asked for.
    case Outcome::Written:
    case Outcome::Unchanged:
        return std::nullopt;
    case Outcome::Unreadable:
    case Outcome::WriteFailed:
        return StartupToggleError{Kind::commandFailed, QString::fromLocal8Bit(std::strerror(edit.errnoValue))};
    case Outcome::NotRegularFile:
    case Outcome::TooLarge:
    case Outcome::Malformed:
        return StartupToggleError{Kind::commandFailed, {}};
    }
    return StartupToggleError{Kind::commandFailed, {}};
}

SpeedViewModel::SpeedViewModel(StartupItems::Sources sources, QObject* parent)
    : SpeedViewModel(sources,
                     [sources] { return StartupItems::scan(sources); },
                     [folder = sources.userAutostart](bool on, const StartupItem& item) {
                         return performStartupToggle(on, item, folder);
                     },
                     parent)
{
}

SpeedViewModel::SpeedViewModel(StartupItems::Sources sources, Scan scan, Perform perform, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_scan(std::move(scan))
    , m_perform(std::move(perform))
{
}

int SpeedViewModel::enabledCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const StartupItem& item) { return item.isEnabled; }));
}

int SpeedViewModel::switchableCount() const
{
    // Counts the items toggle would accept, by the same check, so the number and the refusals
    // cannot drift apart.
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [this](const StartupItem& item) { return !validateToggle(item); }));
}

std::vector<StartupItem> SpeedViewModel::itemsInScope(StartupItem::Scope scope) const
{
    std::vector<StartupItem> result;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(result),
                 [scope](const StartupItem& item) { return item.scope == scope; });
    return result;
}

std::optional<StartupToggleError> SpeedViewModel::validateToggle(const StartupItem& item) const
{
    return validateStartupToggle(item, m_sources.userAutostart);
}

void SpeedViewModel::refresh()
{
    refreshThen({});
}

// While a listing runs, `done` has to wait for the one after it. Any number of requests made in
// that time share a single further listing, because m_listAgain is a flag and not a count.
void SpeedViewModel::refreshThen(std::function<void()> done)
{
    if (m_isLoading) {
        // The running listing may have read the folders before the change being waited for.
        m_listAgain = true;
        if (done)
            m_waitingForNextListing.push_back(std::move(done));
        return;
    }
    if (done)
        m_waitingForThisListing.push_back(std::move(done));
    setLoading(true);
    startListing();
}

void SpeedViewModel::startListing()
{
    whenReady(QtConcurrent::run([scan = m_scan] { return scan(); }), this,
              [this](const std::vector<StartupItem>& items) {
                  m_items = items;
                  emit itemsChanged();
                  // The finished waiters are taken out before the next listing moves its own into
                  // the same member, and are called last. A callback may therefore ask for another
                  // refresh without changing the vector being walked. Loading stays true across
                  // back-to-back listings.
                  std::vector<std::function<void()>> finished = std::exchange(m_waitingForThisListing, {});
                  if (m_listAgain) {
                      m_listAgain = false;
                      m_waitingForThisListing = std::exchange(m_waitingForNextListing, {});
                      startListing();
                  } else {
                      setLoading(false);
                  }
                  for (const auto& done : finished)
                      done();
              });
}

void SpeedViewModel::toggle(const StartupItem& item, bool on)
{
    if (validateToggle(item))
        return;
    const QString id = item.id();
    // A second switch of the same item is dropped until the first has been written and listed
    // again; other items can be switched meanwhile.
    if (m_busyIDs.contains(id))
        return;
    m_busyIDs.insert(id);
    emit busyIDsChanged();
    setErrorMessage(std::nullopt);

    whenReady(QtConcurrent::run([perform = m_perform, item, on] { return perform(on, item); }), this,
              [this, id, name = item.displayName](const std::optional<StartupToggleError>& error) {
                  if (error)
                      setErrorMessage(localizedFormat(QStringLiteral("speed.error.toggle"), {name, error->message()}));
                  // The list is read again after a failure too, so the row shows what the file
                  // holds and not what was asked for. The id is released only then, since the old
                  // state would otherwise be offered for switching.
                  refreshThen([this, id] {
                      m_busyIDs.remove(id);
                      emit busyIDsChanged();
                  });
              });
}

void SpeedViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SpeedViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

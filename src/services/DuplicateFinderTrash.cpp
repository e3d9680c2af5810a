// Moving chosen duplicate copies to the Trash, never the last intact copy of a content.
#include "services/DuplicateFinder.h"

#include "common/Localized.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "services/CleanerService.h"

#include <QPromise>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

CleanFailure refusal(const fs::path& url, QString reason)
{
    CleanFailure failure;
    failure.url = url;
    failure.reason = std::move(reason);
    return failure;
}

// What a chosen file is on the disk now: its identity (the entry itself, a link in the last
// component not followed) and its path with every link resolved.
struct ChosenOnDisk {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> identities;
    std::set<fs::path> realPaths;
};

ChosenOnDisk chosenOnDisk(const std::vector<DuplicateFile>& chosen)
{
    ChosenOnDisk out;
    for (const DuplicateFile& file : chosen) {
        if (const std::optional<platform::FileMetadata> now = platform::readMetadata(file.url))
            out.identities.emplace_back(now->device, now->inode);
        if (const std::optional<fs::path> real = platform::resolvedPath(platform::standardized(file.url)))
            out.realPaths.insert(*real);
    }
    return out;
}

// Whether the checks of `file` against the disk leave nothing to object to.
std::optional<QString> verdict(const DuplicateFile& file, const std::optional<platform::FileMetadata>& now);

// An unchosen copy counts only when it is still the file scanned and a file of its own: a
// chosen file reached by another name (a hard link, a folder on its path swapped for a link
// to a chosen file's folder) would go with the chosen file and leave nothing behind.
bool survives(const DuplicateFile& file, const ChosenOnDisk& chosen)
{
    const std::optional<platform::FileMetadata> now = platform::readMetadata(file.url);
    if (verdict(file, now))
        return false;
    const std::pair<std::uint64_t, std::uint64_t> identity{now->device, now->inode};
    if (std::find(chosen.identities.begin(), chosen.identities.end(), identity) != chosen.identities.end())
        return false;
    const std::optional<fs::path> real = platform::resolvedPath(platform::standardized(file.url));
    return real && !chosen.realPaths.count(*real);
}

CleanerService::Selection decide(const std::vector<DuplicateFile>& chosen, const std::vector<DuplicateGroup>& groups)
{
    CleanerService::Selection decision;
    std::set<fs::path> chosenUrls;
    for (const DuplicateFile& file : chosen)
        chosenUrls.insert(file.url);
    const ChosenOnDisk onDisk = chosenOnDisk(chosen);
    std::set<fs::path> handled;

    for (const DuplicateGroup& group : groups) {
        std::vector<const DuplicateFile*> picked;
        for (const DuplicateFile& file : group.files) {
            if (chosenUrls.count(file.url))
                picked.push_back(&file);
        }
        if (picked.empty())
            continue;
        for (const DuplicateFile* file : picked)
            handled.insert(file->url);
        // Any unchosen copy still intact will do; which one the screen showed as kept does not matter.
        const bool survivor = std::any_of(group.files.begin(), group.files.end(), [&](const DuplicateFile& file) {
            return !chosenUrls.count(file.url) && survives(file, onDisk);
        });
        for (const DuplicateFile* file : picked) {
            if (!survivor) {
                decision.refusals.push_back(refusal(file->url, localized(QStringLiteral("dup.noSurvivor"))));
            } else if (std::optional<QString> reason = DuplicateFinder::verifyBeforeTrash(*file)) {
                decision.refusals.push_back(refusal(file->url, std::move(*reason)));
            } else {
                decision.items.push_back(removalItem(*file));
            }
        }
    }
    // Files of no group passed: nothing says another copy exists.
    for (const DuplicateFile& file : chosen)
        if (!handled.count(file.url))
            decision.refusals.push_back(refusal(file.url, localized(QStringLiteral("dup.noSurvivor"))));
    return decision;
}

// |a - b| below one millisecond, without forming a difference that far-apart times would
// overflow.
bool withinAMillisecond(platform::FileTime a, platform::FileTime b)
{
    if (b < a)
        std::swap(a, b);
    std::int64_t nanoseconds = 0;
    if (a.seconds == b.seconds)
        nanoseconds = std::int64_t{b.nanoseconds} - a.nanoseconds;
    else if (b.seconds - 1 == a.seconds)
        nanoseconds = 1'000'000'000 + std::int64_t{b.nanoseconds} - a.nanoseconds;
    else
        return false;
    return nanoseconds < 1'000'000;
}

std::optional<QString> verdict(const DuplicateFile& file, const std::optional<platform::FileMetadata>& now)
{
    if (!now)
        return localized(QStringLiteral("dup.missing"));
    // A folder or a link in the file's place is a change, not an absence.
    if (!now->isRegularFile() || now->fileSize != file.size)
        return localized(QStringLiteral("dup.changed"));
    if (file.modifiedExact) {
        if (now->modified && withinAMillisecond(*now->modified, *file.modifiedExact))
            return std::nullopt;
        return localized(QStringLiteral("dup.changed"));
    }
    if (!file.modified)
        return std::nullopt;
    if (!now->modified)
        return localized(QStringLiteral("dup.changed"));
    // Recorded in milliseconds only: through the conversion the scan used (held to the
    // calendar's range), so a far-future time is never multiplied past 64 bits.
    if (now->modified->toDateTime() == *file.modified)
        return std::nullopt;
    return localized(QStringLiteral("dup.changed"));
}

} // namespace

std::optional<QString> DuplicateFinder::verifyBeforeTrash(const DuplicateFile& file)
{
    return verdict(file, platform::readMetadata(file.url));
}

QFuture<CleanOutcome> DuplicateFinder::trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups,
                                             const CleanerService& engine)
{
    auto promise = std::make_shared<QPromise<CleanOutcome>>();
    QFuture<CleanOutcome> future = promise->future();
    promise->start();
    // Decided in the batch's own turn on the removal queue: a removal of the same group queued
    // earlier has taken its copies by then, and those no longer count as surviving.
    CleanerService::cleanSelectedOnQueue(
        [promise](CleanOutcome outcome) {
            outcome.mode = RemovalMode::trash;
            promise->addResult(std::move(outcome));
            promise->finish();
        },
        engine, RemovalMode::trash,
        [chosen = std::move(chosen), groups = std::move(groups)] { return decide(chosen, groups); }, {},
        RemovalScope::userFiles);
    return future;
}

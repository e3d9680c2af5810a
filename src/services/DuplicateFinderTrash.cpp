// Moving chosen duplicate copies to the Trash, never the last intact copy of a content.
#include "services/DuplicateFinder.h"

#include "common/Localized.h"
#include "platform/FileMetadata.h"
#include "services/CleanerService.h"

#include <QPromise>
#include <QThreadPool>

#include <cstdlib>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

CleanFailure refusal(const fs::path& url, QString reason)
{
    CleanFailure failure;
    failure.url = url;
    failure.reason = std::move(reason);
    return failure;
}

CleanableItem itemFor(const DuplicateFile& file)
{
    CleanableItem item;
    item.url = file.url;
    const std::string name = file.url.filename().native();
    item.displayName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    item.sizeBytes = file.size;
    item.modifiedDate = file.modified;
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::largeFile;
    item.isDirectory = false;
    item.isSelected = true;
    return item;
}

struct Decision {
    std::vector<CleanableItem> items;
    std::vector<CleanFailure> refusals;
};

Decision decide(const std::vector<DuplicateFile>& chosen, const std::vector<DuplicateGroup>& groups)
{
    Decision decision;
    std::set<fs::path> chosenUrls;
    for (const DuplicateFile& file : chosen)
        chosenUrls.insert(file.url);
    std::set<fs::path> handled;

    for (const DuplicateGroup& group : groups) {
        std::vector<const DuplicateFile*> picked;
        bool survivor = false;
        for (const DuplicateFile& file : group.files) {
            if (chosenUrls.count(file.url))
                picked.push_back(&file);
        }
        if (picked.empty())
            continue;
        for (const DuplicateFile* file : picked)
            handled.insert(file->url);
        // Any unchosen copy still intact will do; which one the screen showed as kept does not matter.
        for (const DuplicateFile& file : group.files) {
            if (!chosenUrls.count(file.url) && !DuplicateFinder::verifyBeforeTrash(file)) {
                survivor = true;
                break;
            }
        }
        for (const DuplicateFile* file : picked) {
            if (!survivor) {
                decision.refusals.push_back(refusal(file->url, localized(QStringLiteral("dup.noSurvivor"))));
            } else if (std::optional<QString> reason = DuplicateFinder::verifyBeforeTrash(*file)) {
                decision.refusals.push_back(refusal(file->url, std::move(*reason)));
            } else {
                decision.items.push_back(itemFor(*file));
            }
        }
    }
    // Files of no group passed: nothing says another copy exists.
    for (const DuplicateFile& file : chosen)
        if (!handled.count(file.url))
            decision.refusals.push_back(refusal(file.url, localized(QStringLiteral("dup.noSurvivor"))));
    return decision;
}

} // namespace

std::optional<QString> DuplicateFinder::verifyBeforeTrash(const DuplicateFile& file)
{
    const std::optional<platform::FileMetadata> now = platform::readMetadata(file.url);
    if (!now)
        return localized(QStringLiteral("dup.missing"));
    // A folder or a link in the file's place is a change, not an absence.
    if (!now->isRegularFile() || now->fileSize != file.size)
        return localized(QStringLiteral("dup.changed"));
    if (!file.modified)
        return std::nullopt;
    if (!now->modified)
        return localized(QStringLiteral("dup.changed"));
    // Through the conversion the scan recorded it with (milliseconds, held to the calendar's
    // range), so a far-future time is never multiplied past 64 bits.
    if (now->modified->toDateTime() == *file.modified)
        return std::nullopt;
    return localized(QStringLiteral("dup.changed"));
}

QFuture<CleanOutcome> DuplicateFinder::trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups,
                                             const CleanerService& engine)
{
    auto promise = std::make_shared<QPromise<CleanOutcome>>();
    QFuture<CleanOutcome> future = promise->future();
    promise->start();
    const auto deliver = [promise](CleanOutcome outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    // The engine is copied now: the caller's instance may be gone when the batch is queued.
    auto service = std::make_shared<CleanerService>(engine);
    QThreadPool::globalInstance()->start([chosen = std::move(chosen), groups = std::move(groups), service, deliver] {
        Decision decision = decide(chosen, groups);
        if (decision.items.empty()) {
            CleanOutcome outcome;
            outcome.failures = std::move(decision.refusals);
            outcome.mode = RemovalMode::trash;
            deliver(std::move(outcome));
            return;
        }
        CleanerService::cleanOnQueue(
            [refusals = std::move(decision.refusals), deliver](CleanOutcome outcome) mutable {
                refusals.insert(refusals.end(), std::make_move_iterator(outcome.failures.begin()),
                                std::make_move_iterator(outcome.failures.end()));
                outcome.failures = std::move(refusals);
                deliver(std::move(outcome));
            },
            *service, RemovalMode::trash, std::move(decision.items), {}, RemovalScope::userFiles);
    });
    return future;
}

#pragma once

// A duplicate finder that answers when the test says: every scan and every move to the Trash is
// recorded with its arguments and a Reply the test resolves later.
//
//     auto finder = std::make_shared<DeferredFinder>();
//     DuplicatesViewModel model(fake.services.get(), fake.home(), finder, disk);
//     model.startScan();
//     finder->scans.at(0).progress(report);        // from a std::thread to play the worker
//     finder->scans.at(0).reply.resolve(result);
//     support::settle();

#include "screens/duplicates/DuplicateFinding.h"
#include "support/DeferredServices.h"

#include <deque>
#include <filesystem>
#include <set>

class DeferredFinder final : public DuplicateFinding {
public:
    struct ScanCall {
        std::vector<std::filesystem::path> roots;
        std::filesystem::path home;
        qint64 minimumSize = 0;
        qint64 maximumCandidates = 0;
        CancellationTokenPtr cancel;
        Progress progress;
        support::Reply<DuplicateScanResult> reply;
    };
    struct TrashCall {
        std::vector<DuplicateFile> chosen;
        std::vector<DuplicateGroup> groups;
        support::Reply<CleanOutcome> reply;
    };

    QFuture<DuplicateScanResult> scan(std::vector<std::filesystem::path> roots, std::filesystem::path home,
                                      qint64 minimumSize, qint64 maximumCandidates, CancellationTokenPtr cancel,
                                      Progress progress) override
    {
        scans.push_back(ScanCall{std::move(roots), std::move(home), minimumSize, maximumCandidates, std::move(cancel),
                                 std::move(progress), {}});
        return scans.back().reply.future();
    }

    QFuture<CleanOutcome> trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups) override
    {
        trashes.push_back(TrashCall{std::move(chosen), std::move(groups), {}});
        return trashes.back().reply.future();
    }

    // Every file of the call removed except those in `failed` (one failure each).
    static CleanOutcome outcomeFor(const TrashCall& call, const std::set<std::filesystem::path>& failed = {})
    {
        CleanOutcome outcome;
        for (const DuplicateFile& file : call.chosen) {
            if (failed.count(file.url)) {
                outcome.failures.push_back(CleanFailure{QUuid::createUuid(), file.url, QStringLiteral("failed")});
                continue;
            }
            ++outcome.removedCount;
            outcome.processedBytes += file.size;
        }
        return outcome;
    }

    std::deque<ScanCall> scans;
    std::deque<TrashCall> trashes;
};

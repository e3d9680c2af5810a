/*
 * Connects the duplicates screen's interface to the real finder by forwarding both calls to
 * DuplicateFinder's static functions. A scan needs no engine; a removal goes through the one held
 * here. The object keeps no other state.
 */
#include "screens/duplicates/DuplicateFinding.h"

#include "services/CleanerService.h"
#include "services/DuplicateFinder.h"

namespace {

class RealFinder final : public DuplicateFinding {
public:
    // The engine must not be null, because trash() dereferences it unchecked.
    explicit RealFinder(std::shared_ptr<const CleanerService> engine) : m_engine(std::move(engine)) {}

    QFuture<DuplicateScanResult> scan(std::vector<std::filesystem::path> roots, std::filesystem::path home,
                                      qint64 minimumSize, qint64 maximumCandidates, CancellationTokenPtr cancel,
                                      Progress progress) override
    {
        return DuplicateFinder::scan(std::move(roots), std::move(home), minimumSize, maximumCandidates,
                                     std::move(cancel), std::move(progress));
    }

    QFuture<CleanOutcome> trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups) override
    {
        // The finder copies the engine into the queued work item: the move outlives this object.
        return DuplicateFinder::trash(std::move(chosen), std::move(groups), *m_engine);
    }

private:
    // Shared ownership keeps the engine alive at least as long as this object, whoever else lets
    // go of it.
    std::shared_ptr<const CleanerService> m_engine;
};

} // namespace

std::shared_ptr<DuplicateFinding> DuplicateFinding::real(std::shared_ptr<const CleanerService> engine)
{
    return std::make_shared<RealFinder>(std::move(engine));
}

#pragma once

#include "platform/CancellationToken.h"
#include "common/ResultGuard.h"
#include "models/SpaceListing.h"
#include "models/VolumeSummary.h"

#include <QDateTime>
#include <QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SpaceMapping;

// What the space map shows: the folders walked down from the root, the measured listing of
// the current one (growing while it is measured), the progress of that measurement, the
// totals of the root's volume, and every complete listing measured so far, so walking back to
// a folder costs nothing. Measuring runs on the worker pool; its progress and result are
// applied only while they belong to the latest request. Never changes anything on disk.
//
// Main thread only. Destroying it trips the running measurement, whose late progress and
// result then find nothing to change.
class SpaceMapViewModel : public QObject {
    Q_OBJECT
public:
    // Directory entries one measurement may read, across all children of the folder.
    static constexpr qint64 kEntryBudget = 4'000'000;

    // `root` is standardized; `limit` is how many entries a listing keeps (12 on the screen).
    SpaceMapViewModel(std::shared_ptr<const SpaceMapping> service, const std::filesystem::path& root, int limit,
                      QObject* parent = nullptr);
    ~SpaceMapViewModel() override;

    // From the root down to the current folder, every element standardized.
    const std::vector<std::filesystem::path>& path() const { return m_path; }
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path currentURL() const;
    // A partial listing while measuring.
    const SpaceListing& listing() const { return m_listing; }
    bool isLoading() const { return m_isLoading; }
    // Children measured so far, and to measure, in the running measurement.
    int measured() const { return m_measured; }
    int total() const { return m_total; }
    // Totals of the volume that holds the root; nothing when they cannot be read.
    const std::optional<VolumeSummary>& volume() const { return m_volume; }
    // When the shown listing was measured.
    const std::optional<QDateTime>& lastMeasured() const { return m_lastMeasured; }

    // Each time the screen is shown: reads the volume, and measures only if nothing is listed.
    void start();
    // Shows the current folder: its cached complete listing, else a new measurement.
    void load();
    // Appends `folder` (standardized) to the path and shows it.
    void open(const std::filesystem::path& folder);
    // To the parent in the path; nothing at the root.
    void goUp();
    // To the breadcrumb at `index` (0 = the root); nothing for the current one or outside.
    void goTo(int index);
    // Forgets the current folder's cached listing, reads the volume and measures again.
    void refresh();
    // Abandons the running measurement; what is shown stays, marked partial.
    void stop();

    // The root as the home text; "Tools.app" as "Tools" (exactly "app"); else the last component.
    QString crumbTitle(const std::filesystem::path& url) const;

signals:
    void pathChanged();
    void listingChanged();
    void loadingChanged();
    void progressChanged();
    void volumeChanged();
    void lastMeasuredChanged();

private:
    struct ProgressMailbox;

    void applyProgress(ResultGuard::Ticket ticket, int measured, int total, SpaceListing partial);
    void applyResult(SpaceListing result, const std::filesystem::path& folder);
    void setLoading(bool loading);
    void readVolume();

    std::shared_ptr<const SpaceMapping> m_service;
    std::filesystem::path m_root;
    int m_limit;
    std::vector<std::filesystem::path> m_path;
    SpaceListing m_listing;
    bool m_isLoading = false;
    int m_measured = 0;
    int m_total = 0;
    std::optional<VolumeSummary> m_volume;
    std::optional<QDateTime> m_lastMeasured;
    std::map<std::filesystem::path, std::pair<SpaceListing, QDateTime>> m_cache;
    ResultGuard m_generation;
    CancellationTokenPtr m_cancel;
};

// The large-files screen in each of its states, over fixed fake services: a scan under way, the
// list (a file over a gigabyte, one without a last-use date, a hostile name, ticked files), a
// scan that found nothing, a first scan stopped, and the confirm sheet offering permanent
// deletion as advanced mode allows.
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/largefiles/LargeFilesView.h"
#include "services/AppServices.h"
#include "services/LargeFileScanning.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QPromise>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace largefilespages {
namespace {

// Shows the large-files view over a scanner whose reply is fixed in advance. screen() maps a State
// to an Answer, servicesFor() puts a SampleLargeFiles with that answer into the sample services,
// and the view's own model runs the scan. confirm() skips the view and hands the ticked sample
// files straight to the sheet.
const fs::path kHome = "/home/sam";

// Dates count back from the present, so the age of a file stays the same whatever day the page is
// drawn. Without a last-use age the accessed date is left unset.
CleanableItem file(const fs::path& path, qint64 size, std::optional<int> usedDaysAgo)
{
    CleanableItem item;
    item.url = kHome / path;
    // The name is decoded as UTF-8, so the bytes \xff\xfe in one sample become replacement
    // characters here, while the path keeps them.
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.modifiedDate = QDateTime::currentDateTime().addDays(-40);
    if (usedDaysAgo)
        item.accessedDate = QDateTime::currentDateTime().addDays(-*usedDaysAgo);
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::largeFile;
    return item;
}

std::vector<CleanableItem> sampleFiles()
{
    // Two sizes sit right at a gigabyte, 1,000,000,000 and 999,999,999, to show where the unit
    // changes.
    std::vector<CleanableItem> files{
        file("Videos/Holidays/lisbon-2023-4k.mov", 7'340'000'000, 210),
        file("Downloads/debian-12.5.0-amd64-DVD-1.iso", 3'994'000'000, 31),
        file("Documents/Backups/phone-backup.tar", 1'000'000'000, std::nullopt),
        // A direction override in the name: shown as written, never reordered.
        file("Downloads/invoice-\u202Egpj.exe", 999'999'999, 2),
        file("Music/Live sets/set-\xff\xfe-raw.wav", 412'000'000, 400),
        file("Pictures/Scans/archive.pdf", 120'500'000, 7),
    };
    // Ticks the ISO and the raw recording by position, so a file inserted above them moves the
    // ticks. confirm() gets these two, 4,406,000,000 bytes in all.
    files[1].isSelected = true;
    files[4].isSelected = true;
    return files;
}

template <typename T>
QFuture<T> never()
{
    // One list per result type, kept until the program ends: a promise destroyed unfinished would
    // cancel its future, and the scan would seem to end.
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    held.back()->start();
    return held.back()->future();
}

enum class Answer { files, nothing, never };

class SampleLargeFiles final : public LargeFileScanning {
public:
    explicit SampleLargeFiles(Answer answer) : m_answer(answer) {}
    QFuture<std::vector<CleanableItem>> scan(std::optional<std::vector<fs::path>>, qint64, CancellationTokenPtr,
                                             Progress progress) override
    {
        switch (m_answer) {
        case Answer::files:
            return QtFuture::makeReadyFuture(sampleFiles());
        case Answer::nothing:
            return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
        case Answer::never:
            break;
        }
        // Reached only for Answer::never, as the other cases have returned. One report is sent
        // before the future that stays open.
        if (progress)
            progress({0.5, QStringLiteral("Videos"), QString::fromStdString((kHome / "Videos").native())});
        return never<std::vector<CleanableItem>>();
    }

private:
    Answer m_answer;
};

AppServices& servicesFor(Answer answer)
{
    // The callback swaps in the scanner while the services are put together. It captures the
    // answer by value, so it does not depend on this call's stack.
    return gallery::sampleServices(kHome, [answer](AppServices::Parts& parts) {
        parts.largeFiles = std::make_shared<SampleLargeFiles>(answer);
    });
}

struct NoReveal : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

enum class State { scanning, files, noneFound, stopped };

LargeFilesView* screen(State state)
{
    // Static because the view is given only a pointer to it and lives on after this function
    // returns.
    static NoReveal noReveal;
    // scanning and stopped share the scan that never ends; they differ only in the cancel below.
    const Answer answer = state == State::files ? Answer::files : state == State::noneFound ? Answer::nothing : Answer::never;
    auto* view = new LargeFilesView(std::make_unique<LargeFilesViewModel>(&servicesFor(answer)), &noReveal);
    // Switched off before the view is shown, so that showing it does not start a second scan
    // beside the one started here.
    view->presenter().setScanOnFirstShow(false);
    view->model().startScan();
    // Lets the report or the result reach the model first, so that a stopped scan was visibly
    // under way.
    gallery::settleEvents();
    if (state == State::stopped)
        view->model().cancelScan();
    return view;
}

QWidget* confirm()
{
    std::vector<CleanableItem> chosen;
    for (const CleanableItem& item : sampleFiles())
        if (item.isSelected)
            chosen.push_back(item);
    auto* sheet = new ConfirmCleanSheet(std::move(chosen), RemovalMode::permanentDelete, true, false, [] {}, [] {});
    // Turns the sheet into a plain widget, so it is drawn within the page and not as a separate
    // window.
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("large-files-scanning"), [] { return screen(State::scanning); }, 860, 620},
    {QStringLiteral("large-files-list"), [] { return screen(State::files); }, 860, 1180},
    {QStringLiteral("large-files-none-found"), [] { return screen(State::noneFound); }, 860, 760},
    {QStringLiteral("large-files-stopped"), [] { return screen(State::stopped); }, 860, 760},
    {QStringLiteral("large-files-confirm-permanent"), [] { return confirm(); }},
});

} // namespace
} // namespace largefilespages

// The browser-data screen in each of its states, over a fixed fake browser service: the first
// refresh, the cards with a selection, nothing found, a running browser in the selection, the
// confirm sheet and an outcome that carries a refusal.
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "models/BrowserDataKind.h"
#include "platform/RunningApplications.h"
#include "screens/browser/BrowserView.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "ui/ConfirmCleanSheet.h"

#include <QPromise>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace browserpages {
namespace {

// Root of the sample paths, also handed to the sample services so that both agree on where home
// is.
const fs::path kHome = "/home/sam";

// Gives a future that has started and stays without a result. The promise must be kept, since an
// unfinished QPromise finishes its future as cancelled when destroyed, which would end the loading
// state this is meant to show.
template <typename T>
QFuture<T> never()
{
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    held.back()->start();
    return held.back()->future();
}

// `loading` and `empty` differ only in the first step, the list of installed browsers; with
// `cards` both browsers are found.
enum class Sample { cards, loading, empty };

// Builds one entry and selects it only when it is a cache. With the sizes below, the selection
// starts as Chrome's 842 MB and Firefox's 512 MB, 1,354 MB together, and outcome() and confirm()
// build on it.
BrowserDataItem data(BrowserKind browser, BrowserDataKind kind, std::vector<fs::path> paths, qint64 size)
{
    BrowserDataItem item;
    item.browser = browser;
    item.kind = kind;
    item.paths = std::move(paths);
    item.sizeBytes = size;
    item.isSelected = kind == BrowserDataKind::cache;
    return item;
}

// Answers the two steps of a refresh, first the browsers and then their data, from constants. The
// answers are ready at once or, for `loading`, held open at the first step.
class SampleBrowser final : public BrowserCleaning {
public:
    explicit SampleBrowser(Sample sample) : m_sample(sample) {}
    QFuture<std::vector<BrowserKind>> installedBrowsers() override
    {
        if (m_sample == Sample::loading)
            return never<std::vector<BrowserKind>>();
        if (m_sample == Sample::empty)
            return QtFuture::makeReadyFuture(std::vector<BrowserKind>{});
        return QtFuture::makeReadyFuture(std::vector<BrowserKind>{BrowserKind::chrome, BrowserKind::firefox});
    }
    QFuture<std::vector<BrowserDataItem>> dataItems(std::vector<BrowserKind> browsers, CancellationTokenPtr) override
    {
        // No browsers means no data. Otherwise the list is not looked at further and the entries
        // of both browsers are returned, which fits because installedBrowsers() names both or
        // none.
        if (browsers.empty())
            return QtFuture::makeReadyFuture(std::vector<BrowserDataItem>{});
        // One entry can cover several paths: Chrome's cookies are the database and its journal,
        // counted as a single size of 3.1 MB.
        const fs::path chrome = kHome / ".config/google-chrome/Default";
        const fs::path firefox = kHome / ".mozilla/firefox/x1y2.default-release";
        return QtFuture::makeReadyFuture(std::vector<BrowserDataItem>{
            data(BrowserKind::chrome, BrowserDataKind::cache, {kHome / ".cache/google-chrome/Default/Cache"}, 842'000'000),
            data(BrowserKind::chrome, BrowserDataKind::cookies, {chrome / "Cookies", chrome / "Cookies-journal"}, 3'100'000),
            data(BrowserKind::chrome, BrowserDataKind::history, {chrome / "History"}, 48'000'000),
            data(BrowserKind::chrome, BrowserDataKind::session, {chrome / "Sessions"}, 6'400'000),
            data(BrowserKind::chrome, BrowserDataKind::loginData, {chrome / "Login Data"}, 120'000),
            data(BrowserKind::firefox, BrowserDataKind::cache, {kHome / ".cache/mozilla/firefox/x1y2.default-release/cache2"},
                 512'000'000),
            data(BrowserKind::firefox, BrowserDataKind::cookies, {firefox / "cookies.sqlite"}, 1'500'000),
            data(BrowserKind::firefox, BrowserDataKind::history, {firefox / "places.sqlite"}, 22'000'000)});
    }

private:
    Sample m_sample;
};

// Replaces only the browser service. The model keeps the address of the result, so the services
// have to outlive it.
AppServices& servicesFor(Sample sample)
{
    return gallery::sampleServices(kHome, [sample](AppServices::Parts& parts) {
        parts.browser = std::make_shared<SampleBrowser>(sample);
    });
}

// Wraps a fixed set of application identifiers, so that which browsers count as running does not
// depend on the machine the gallery runs on.
std::shared_ptr<platform::FixedRunningApplications> running(QSet<QString> identifiers)
{
    return std::make_shared<platform::FixedRunningApplications>(std::move(identifiers));
}

// Sets the running applications before the model is handed out, so that no refresh asks the real
// system. The default empty set means that no browser is running.
std::unique_ptr<BrowserViewModel> modelFor(Sample sample, QSet<QString> runningIds = {})
{
    auto model = std::make_unique<BrowserViewModel>(&servicesFor(sample));
    model->setRunningApplications(running(std::move(runningIds)));
    return model;
}

// Refreshes and then settles with the default twelve turns. The pools are not waited for, since
// the service's futures are already finished or never will be, so the model only needs turns of
// the event loop.
BrowserView* screen(Sample sample, QSet<QString> runningIds = {})
{
    auto* view = new BrowserView(modelFor(sample, std::move(runningIds)));
    view->model().refresh();
    gallery::settleEvents();
    return view;
}

// Both caches confirmed, then Firefox started before the removal began.
BrowserView* outcome()
{
    auto model = modelFor(Sample::cards);
    // Taken before the view becomes the owner; the object stays where it is, so the pointer is
    // good as long as the view.
    BrowserViewModel* vm = model.get();
    auto* view = new BrowserView(std::move(model));
    vm->refresh();
    gallery::settleEvents();
    // Nothing is running at this point, so the request is made for both caches. Firefox appears
    // only on the next line, before performClean(), and the order of these three calls is what
    // produces the refusal.
    vm->requestClean();
    vm->setRunningApplications(running({QStringLiteral("org.mozilla.firefox")}));
    vm->performClean();
    gallery::settleEvents();
    return view;
}

// Shows the confirm sheet over the two caches and Chrome's cookies, 1,357.1 MB in total. Both
// callbacks are empty, so pressing a button cleans nothing.
QWidget* confirm()
{
    static std::vector<std::unique_ptr<BrowserViewModel>> models;
    models.push_back(modelFor(Sample::cards));
    BrowserViewModel& vm = *models.back();
    vm.refresh();
    gallery::settleEvents();
    // Has to follow the settling, since the entries exist in the model only once the refresh has
    // delivered them. The id is made of browser and kind.
    vm.setItemSelected(QStringLiteral("chrome.cookies"), true);
    auto* shown = new ConfirmCleanSheet(BrowserViewModel::removalItems(vm.selectedItems()), RemovalMode::trash, false,
                                        false, [] {}, [] {});
    shown->setWindowFlags(Qt::Widget);
    return shown;
}

// Initialising this constant registers the pages; each builder runs later, when its page is
// rendered. All but the confirm sheet fix both sides, so a page that grows needs a larger height
// here: 860 by 1180 gives a frame of 908 by 1228 with the margins.
const bool registered = registerGalleryPages({
    {QStringLiteral("browser-loading"), [] { return screen(Sample::loading); }, 860, 560},
    {QStringLiteral("browser-cards"), [] { return screen(Sample::cards); }, 860, 1180},
    {QStringLiteral("browser-empty"), [] { return screen(Sample::empty); }, 860, 640},
    {QStringLiteral("browser-running"),
     [] { return screen(Sample::cards, {QStringLiteral("org.mozilla.firefox"), QStringLiteral("com.google.Chrome")}); },
     860, 1240},
    {QStringLiteral("browser-confirm"), [] { return confirm(); }},
    {QStringLiteral("browser-outcome"), [] { return outcome(); }, 860, 1280},
});

} // namespace
} // namespace browserpages

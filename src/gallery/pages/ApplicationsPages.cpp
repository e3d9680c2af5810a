// The uninstaller in each of its states, over a fixed fake inventory: the first load, the list
// (system, running, long-unused and user apps), nothing to show, the related-files sheet while
// it searches, with files and with none, How to remove, the confirm sheet and an outcome that
// carries a refusal.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "platform/UserProcesses.h"
#include "screens/applications/ApplicationsView.h"
#include "screens/applications/RelatedFilesSheet.h"
#include "screens/common/CleaningPresenter.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QPromise>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace applicationspages {
namespace {

// The fixed home directory under which the sample paths sit. servicesFor() hands the same path to
// the sample services, so items and services agree on where home is.
const fs::path kHome = "/home/sam";
// The fixed present of these pages. Install, last-used and modified dates are counted back from it
// and modelFor() sets it as the model's clock, so ages do not drift with the real date: Krita, 240
// days unused, is last used on 2026-03-25 in each run.
const QDateTime kNow = QDateTime(QDate(2026, 11, 20), QTime(10, 0), Qt::UTC);

// Gives a future that is running and never gets a result, which keeps a screen in its busy state
// without holding a worker thread. The list is static, one for each T, because destroying an
// unfinished QPromise cancels and finishes its future, and the busy state would end with it.
template <typename T>
QFuture<T> never()
{
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    held.back()->start();
    return held.back()->future();
}

// Builds one inventory entry, with the flags, identifier and path derived from the origin and
// names so that they stay consistent. An app without `daysUnused` has no last-used date at all,
// which is different from 0 days.
InstalledApp app(const char* id, const char* name, const char* version, qint64 size, AppOrigin origin,
                 std::optional<int> daysUnused, const char* package = "")
{
    InstalledApp a;
    a.id = QString::fromUtf8(id);
    a.name = QString::fromUtf8(name);
    a.version = QString::fromUtf8(version);
    a.sizeBytes = size;
    a.origin = origin;
    a.isSystem = isSystemManaged(origin);
    a.isUserRemovable = origin == AppOrigin::userFolder;
    a.packageName = QString::fromUtf8(package);
    // An app without a package is identified by its lower-case name: Krita becomes "krita", while
    // GIMP keeps its package name "gimp".
    a.bundleID = a.packageName.isEmpty() ? a.name.toLower() : a.packageName;
    // Krita becomes /home/sam/Applications/Krita.AppImage and GIMP
    // /usr/share/applications/gimp.desktop. The process paths in modelFor() and outcome() repeat
    // the AppImage form by hand, so a change here has to be made there too.
    a.bundleURL = origin == AppOrigin::userFolder ? kHome / "Applications" / (a.name.toStdString() + ".AppImage")
                                                  : fs::path("/usr/share/applications") / id;
    a.installDate = kNow.addDays(-400);
    if (daysUnused)
        a.lastUsedDate = kNow.addDays(-*daysUnused);
    return a;
}

// The order matters: sheet(), outcome() and confirm() take apps()[1] as Krita, and howToRemove()
// takes the last entry as GIMP. Sizes fall from 412 MB to 24 MB, so an app added in the middle
// should keep both positions.
std::vector<InstalledApp> sampleApps()
{
    return {app("libreoffice-writer.desktop", "LibreOffice Writer", "4:7.4.7", 412'000'000, AppOrigin::debianPackage, 3,
                "libreoffice-writer"),
            app("appimage-Krita.desktop", "Krita", "5.2.2", 318'400'000, AppOrigin::userFolder, 240),
            app("org.gnome.Maps.desktop", "Maps", "45.5", 96'100'000, AppOrigin::flatpakUser, std::nullopt,
                "org.gnome.Maps"),
            app("appimage-Obsidian.desktop", "Obsidian", "1.5.3", 88'600'000, AppOrigin::userFolder, 1),
            app("spotify_spotify.desktop", "Spotify", "1.2.26", 71'000'000, AppOrigin::snap, 30, "spotify"),
            app("appimage-Etcher.desktop", "balenaEtcher — USB image writer with a very long name", "1.18.11",
                66'000'000, AppOrigin::userFolder, std::nullopt),
            app("gimp.desktop", "GNU Image Manipulation Program", "2.10.34", 24'000'000, AppOrigin::debianPackage,
                400, "gimp")};
}

// Builds one related file or folder. `path` must be relative, since joining an absolute path to
// kHome would drop kHome. The name shown is the last component, so ".local/share/krita" and
// ".cache/krita" both read "krita" and only `place` tells them apart.
CleanableItem related(const char* path, const char* place, qint64 size, bool directory = true)
{
    CleanableItem item;
    item.url = kHome / path;
    item.displayName = QString::fromStdString(item.url.filename().native());
    item.detail = QString::fromUtf8(place);
    item.sizeBytes = size;
    item.modifiedDate = kNow.addDays(-12);
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::application;
    item.isDirectory = directory;
    return item;
}

// Picks which answer the inventory gives. `loading` holds back the app list itself; `searching`
// and `noRelated` still deliver the apps, since the sheet needs one to review, and differ only in
// the related files.
enum class Sample { list, loading, empty, searching, noRelated };

// Answers from the constants above, according to the sample it was made with. Cancellation tokens
// are ignored: an answer is either ready at once or held open for good.
class SampleInventory final : public AppInventory {
public:
    explicit SampleInventory(Sample sample) : m_sample(sample) {}
    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr) override
    {
        if (m_sample == Sample::loading)
            return never<std::vector<InstalledApp>>();
        // Only `empty` gives no apps here; `list`, `searching` and `noRelated` all get the full
        // set.
        return QtFuture::makeReadyFuture(m_sample == Sample::empty ? std::vector<InstalledApp>{} : sampleApps());
    }
    // Gives Krita's files whichever app is asked about, which holds together because the pages
    // review only Krita.
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp, CancellationTokenPtr) override
    {
        if (m_sample == Sample::searching)
            return never<std::vector<CleanableItem>>();
        if (m_sample == Sample::noRelated)
            return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
        std::vector<CleanableItem> items{related(".config/krita", "~/.config", 2'400'000),
                                         related(".local/share/krita", "~/.local/share", 48'200'000),
                                         related(".cache/krita", "~/.cache", 120'500'000),
                                         related(".config/kritarc", "~/.config", 12'000, false)};
        // Only ~/.config/krita, 2.4 MB, is selected explicitly; the other three entries keep the
        // selection a new CleanableItem starts with.
        items[0].isSelected = true;
        return QtFuture::makeReadyFuture(std::move(items));
    }
    // Gives the reason an app cannot be removed here, or nullopt when it can. It has to agree with
    // isUserRemovable in app(): the user folder is the one origin that is removable there and not
    // refused here.
    std::optional<QString> removalRefusal(const InstalledApp& a) const override
    {
        switch (a.origin) {
        case AppOrigin::debianPackage:
            return localizedFormat(QStringLiteral("apps.refusal.package"), {a.name, a.packageName});
        case AppOrigin::flatpakUser:
            return localizedFormat(QStringLiteral("apps.refusal.flatpakUser"), {a.name, a.packageName});
        case AppOrigin::flatpakSystem:
            return localizedFormat(QStringLiteral("apps.refusal.flatpak"), {a.name, a.packageName});
        case AppOrigin::snap:
            return localizedFormat(QStringLiteral("apps.refusal.snap"), {a.name, a.packageName});
        case AppOrigin::systemFolder:
            return localizedFormat(QStringLiteral("apps.refusal.system"), {a.name});
        // Leaves the switch for the nullopt below. With no default label, a compiler that warns
        // about unhandled enum values can point here when an origin is added.
        case AppOrigin::userFolder:
            break;
        }
        return std::nullopt;
    }

private:
    Sample m_sample;
};

// Builds the sample services with only the inventory replaced. The model is given the address of
// the result, so the services must live as long as any model made from them.
AppServices& servicesFor(Sample sample)
{
    return gallery::sampleServices(kHome, [sample](AppServices::Parts& parts) {
        parts.inventory = std::make_shared<SampleInventory>(sample);
    });
}

// Ignores each request to reveal a file, so a page has no effect outside its own picture.
class NoReveal final : public RevealService {
public:
    void reveal(const fs::path&, QWidget*) override {}
};

// One shared instance, static because views and sheets are handed a reference to it and live on
// after the function that built them has returned.
NoReveal& noReveal()
{
    static NoReveal reveal;
    return reveal;
}

// A model over the sample, with Obsidian running.
std::unique_ptr<ApplicationsViewModel> modelFor(Sample sample)
{
    auto model = std::make_unique<ApplicationsViewModel>(&servicesFor(sample));
    // Clock and processes are set before the model is handed out, so the first load() already
    // works with them and not with the real time and the real processes.
    model->setClock([] { return kNow; });
    // The path equals the bundleURL that app() builds for Obsidian, which ties this process to
    // that entry.
    model->setProcesses(std::make_shared<platform::FixedUserProcesses>(std::vector<platform::UserProcess>{
        {4242, kHome / "Applications" / "Obsidian.AppImage", std::nullopt}}));
    return model;
}

// Builds the view around its model, starts the load and turns the event loop until the answer has
// arrived. Waiting for the pools is possible even for `loading`, because never() keeps no worker
// busy and there is no gate to wait on.
ApplicationsView* screen(Sample sample)
{
    auto* view = new ApplicationsView(modelFor(sample), noReveal());
    view->model().load();
    gallery::settleEvents(6, true);
    return view;
}

// The screen after an uninstall of Krita refused at confirm: Krita was started meanwhile.
ApplicationsView* outcome()
{
    auto model = modelFor(Sample::list);
    // Taken before the move below. The pointer stays good afterwards, because moving a unique_ptr
    // hands over the same object, now owned by the view.
    ApplicationsViewModel* vm = model.get();
    auto* view = new ApplicationsView(std::move(model), noReveal());
    vm->load();
    gallery::settleEvents(6, true);
    // Index 1 is Krita. The list must have arrived by now, hence the settling after load(), and
    // the settling after this call lets the related files come in before the uninstall is
    // requested.
    vm->review(vm->apps()[1]);
    gallery::settleEvents(6, true);
    vm->requestUninstall();
    // Swapped in only after the uninstall was requested, so the request is made while Krita is not
    // running and the removal then meets it running. Doing this earlier would show a different
    // case. The new set replaces the old one, so Obsidian no longer runs.
    vm->setProcesses(std::make_shared<platform::FixedUserProcesses>(std::vector<platform::UserProcess>{
        {4343, kHome / "Applications" / "Krita.AppImage", std::nullopt}}));
    vm->refreshRunning();
    gallery::settleEvents(6, true);
    vm->performUninstall();
    gallery::settleEvents(6, true);
    return view;
}

// The related-files sheet of Krita, shown in the frame.
QWidget* sheet(Sample sample)
{
    // Keeps the models for the life of the program, because the sheet is handed a reference and
    // the frame deletes only the widget. Growing the vector moves the pointers and not the models,
    // so earlier references stay good. Each rendering adds one: three sheet pages in the four
    // default variants make twelve.
    static std::vector<std::unique_ptr<ApplicationsViewModel>> models;
    static AppIcons icons;
    models.push_back(modelFor(sample));
    ApplicationsViewModel& vm = *models.back();
    vm.load();
    gallery::settleEvents(6, true);
    vm.review(vm.apps()[1]);
    gallery::settleEvents(6, true);
    auto* shown = new RelatedFilesSheet(vm, vm.apps()[1], icons, noReveal());
    // Clears the window type, so the sheet is laid out as an ordinary child of the frame and not
    // as a window of its own.
    shown->setWindowFlags(Qt::Widget);
    return shown;
}

// Shows the refusal text of the last app, GIMP, a Debian package. The dereference needs an answer,
// so the last sample must stay an app that is refused; one from the user folder would have none.
// The model may end with this function, as the popover is given only texts.
QWidget* howToRemove()
{
    auto model = modelFor(Sample::list);
    model->load();
    gallery::settleEvents(6, true);
    const InstalledApp& gimp = model->apps().back();
    auto* shown = new HowToRemovePopover(localized(QStringLiteral("apps.howToRemove")), *model->removalRefusal(gimp));
    shown->setWindowFlags(Qt::Widget);
    return shown;
}

// Brings a model to the point where an uninstall of Krita awaits confirmation, then shows the
// sheet over its pending items. requestUninstall() has to come first, since the items are read
// straight after it. Both callbacks are empty, so the buttons remove nothing.
QWidget* confirm()
{
    static std::vector<std::unique_ptr<ApplicationsViewModel>> models;
    models.push_back(modelFor(Sample::list));
    ApplicationsViewModel& vm = *models.back();
    vm.load();
    gallery::settleEvents(6, true);
    vm.review(vm.apps()[1]);
    gallery::settleEvents(6, true);
    vm.requestUninstall();
    auto* shown = new ConfirmCleanSheet(vm.pendingItems(), RemovalMode::trash, false, false, [] {}, [] {});
    shown->setWindowFlags(Qt::Widget);
    return shown;
}

// Registers the pages as a side effect of initialising this constant, so nothing needs to call
// into the file. The builders run later, once for each variant rendered. The numbers are width and
// height without the margin: 900 by 560 gives a frame of 948 by 608. Pages without them take the
// size the layout asks for.
const bool registered = registerGalleryPages({
    {QStringLiteral("apps-loading"), [] { return screen(Sample::loading); }, 900, 560},
    {QStringLiteral("apps-list"), [] { return screen(Sample::list); }, 900, 760},
    {QStringLiteral("apps-empty"), [] { return screen(Sample::empty); }, 900, 560},
    {QStringLiteral("apps-sheet-searching"), [] { return sheet(Sample::searching); }},
    {QStringLiteral("apps-sheet-files"), [] { return sheet(Sample::list); }},
    {QStringLiteral("apps-sheet-none"), [] { return sheet(Sample::noRelated); }},
    {QStringLiteral("apps-how-to-remove"), [] { return howToRemove(); }},
    {QStringLiteral("apps-confirm"), [] { return confirm(); }},
    {QStringLiteral("apps-outcome"), [] { return outcome(); }, 900, 860},
});

} // namespace
} // namespace applicationspages

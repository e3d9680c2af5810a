// The uninstaller screen over 2,000 applications with theme icon names: from building the screen
// to its first painted list, against a plain QListWidget holding the same names and icons; and
// a search keystroke to the repainted list (median of the keystrokes of a few typed words).
// Goals: first paint within 1.5x the list widget, a keystroke under 16 ms. Runs offscreen unless
// another platform is asked for.
#include "BenchSupport.h"
#include "platform/UserDefaults.h"
#include "platform/UserProcesses.h"
#include "screens/applications/ApplicationsView.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr int kApps = 2000;
constexpr int kRounds = 5;

// makeApps picks from these two arrays with plain % 10 and % 8, so their lengths and those
// divisors must change together.
const char* const kIcons[] = {"firefox-esr", "org.gnome.Maps", "gimp", "libreoffice-writer", "vlc", "inkscape",
                              "utilities-terminal", "accessories-text-editor", "system-file-manager", "krita"};
const char* const kWords[] = {"Office", "Studio", "Player", "Editor", "Viewer", "Manager", "Browser", "Terminal"};

std::vector<InstalledApp> makeApps()
{
    std::vector<InstalledApp> apps(kApps);
    for (int i = 0; i < kApps; ++i) {
        InstalledApp& app = apps[std::size_t(i)];
        app.id = QStringLiteral("app-%1.desktop").arg(i);
        // The first arg call fills %1 and %2 together and leaves %3 for the number. App 17 becomes
        // "Studio Player 17", which both "Studio" and "17" match.
        app.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(kWords[i % 8]), QLatin1String(kWords[(i / 8) % 8])).arg(i);
        app.version = QStringLiteral("1.%1").arg(i % 17);
        app.bundleURL = fs::path("/home/bench/Applications") / ("app-" + std::to_string(i) + ".AppImage");
        // Sizes fall from 2,000 MB for app 0 to 1 MB for the last, so no two are equal.
        app.sizeBytes = qint64(kApps - i) * 1'000'000;
        app.iconName = QString::fromLatin1(kIcons[i % 10]);
        app.origin = i % 3 == 0 ? AppOrigin::debianPackage : AppOrigin::userFolder;
        app.isSystem = i % 3 == 0;
        app.isUserRemovable = i % 3 != 0;
        app.installDate = QDateTime::currentDateTimeUtc().addDays(-i);
        // Every fourth app has a last use, the rest none. App 404 was installed 404 days ago and
        // used 4 days ago; i % 400 is never above i, so use does not precede installation.
        if (i % 4 == 0)
            app.lastUsedDate = QDateTime::currentDateTimeUtc().addDays(-(i % 400));
    }
    return apps;
}

// Answers with futures that are already finished, so the screen's time holds no search for
// applications on disk.
class ReadyInventory final : public AppInventory {
public:
    explicit ReadyInventory(std::vector<InstalledApp> apps) : m_apps(std::move(apps)) {}
    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr) override
    {
        // Copies the list, so m_apps is still whole for the next round's screen.
        return QtFuture::makeReadyFuture(m_apps);
    }
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp, CancellationTokenPtr) override
    {
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
    }
    std::optional<QString> removalRefusal(const InstalledApp&) const override { return std::nullopt; }

private:
    std::vector<InstalledApp> m_apps;
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform while it is constructed.
    bench::preferOffscreen();
    QApplication application(argc, argv);
    Appearance::setReduceMotion(true);
    const std::vector<InstalledApp> apps = makeApps();

    // Declared before `services`, and therefore destroyed after it, because the settings store is
    // built on this object.
    platform::MemoryUserDefaults defaults;
    const SafetyGuard safety("/home/bench", [] { return std::optional<fs::path>(); });
    AppServices::Parts parts = bench::partsRemovingNothing(safety, defaults);
    parts.inventory = std::make_shared<ReadyInventory>(apps);
    AppServices services(std::move(parts));

    std::vector<double> screen, baseline, keystrokes;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto model = std::make_unique<ApplicationsViewModel>(&services);
        model->setProcesses(std::make_shared<platform::FixedUserProcesses>());
        ApplicationsView view(std::move(model));
        view.resize(900, 700);
        view.show();   // the first show loads; the fake answers at once
        // Runs the event loop by hand until the list is up. There is no time limit, so the
        // inventory has to answer.
        while (view.listState() != ApplicationsView::ListState::list)
            QApplication::processEvents();
        // grab() renders the widget before it returns, so the time includes painting and not just
        // loading.
        view.grab();
        screen.push_back(bench::msSince(timer));

        // Each keystroke of a few words typed into the search field, then a cleared field.
        for (const QString& word : {QStringLiteral("Studio"), QStringLiteral("Edit"), QStringLiteral("17")}) {
            // Growing prefixes stand for typing: 6 + 4 + 2 = 12 keystrokes a round, 60 over the
            // five rounds. Clearing the field is not timed.
            for (qsizetype length = 1; length <= word.size(); ++length) {
                timer.restart();
                view.searchField()->setText(word.left(length));
                // repaint() paints at once, where update() would only queue the work and leave it
                // out of the measurement.
                view.appList()->viewport()->repaint();
                keystrokes.push_back(bench::msSince(timer));
            }
            view.searchField()->clear();
        }

        timer.restart();
        QListWidget list;
        // Lets the list skip measuring every row, so the screen is compared with a fast baseline.
        list.setUniformItemSizes(true);
        list.setIconSize(QSize(40, 40));
        // The icon name is optional, and dereferencing it relies on makeApps setting one for every
        // app. The list owns the items added to it.
        for (const InstalledApp& app : apps)
            list.addItem(new QListWidgetItem(QIcon::fromTheme(*app.iconName), app.name));
        list.resize(900, 560);
        list.show();
        list.grab();
        QApplication::processEvents();
        baseline.push_back(bench::msSince(timer));
    }

    const double ours = bench::median(screen);
    const double plain = bench::median(baseline);
    const double keystroke = bench::median(keystrokes);
    std::printf("applications screen, %d apps with theme icon names\n", kApps);
    // The first round is shown apart because it may carry one-off costs, which the median of five
    // hides.
    std::printf("  screen built to first painted list: median %.1f ms over %d rounds (first %.1f ms)\n", ours, kRounds,
                screen.front());
    std::printf("  QListWidget with the same names and icons: median %.1f ms\n", plain);
    std::printf("  ratio screen / list widget: %.2f (goal 1.5)\n", ours / plain);
    std::printf("  search keystroke to repaint: median %.2f ms over %zu keystrokes (goal 16 ms)\n", keystroke,
                keystrokes.size());
    // Succeeds only when both goals hold: with a list widget at 20 ms, the screen may take up to
    // 30 ms.
    return ours <= 1.5 * plain && keystroke < 16 ? 0 : 1;
}

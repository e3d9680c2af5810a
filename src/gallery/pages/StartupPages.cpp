// The startup-items screen in each of its states, over fixed lists.
#include "gallery/GalleryPage.h"
#include "gallery/ScreenSettle.h"
#include "platform/HomeFolder.h"
#include "screens/startup/SpeedView.h"

#include <cerrno>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace startuppages {
namespace {

using Scope = StartupItem::Scope;

// Nothing is read from disk here; the three paths are plain values. sampleList() takes its user
// folders from this same function, so the sample entries lie in the folders the view is given.
StartupItems::Sources sources()
{
    StartupItems::Sources s;
    s.userAutostart = platform::homeDirectory() / ".config/autostart";
    s.userUnits = platform::homeDirectory() / ".config/systemd/user";
    return s;
}

// An absent running state is kept apart from false: "ssh" is listed with none, "syncthing-start"
// with false. The same holds for an absent program, as in "backup-reminder".
StartupItem item(Scope scope, const char* label, const char* name, const fs::path& folder, bool enabled,
                 std::optional<QString> program, std::optional<bool> running = std::nullopt, bool linked = false)
{
    StartupItem i;
    i.scope = scope;
    i.label = QString::fromUtf8(label);
    i.displayName = QString::fromUtf8(name);
    // The label doubles as the file name and the scope picks the suffix. "cups" as a global daemon
    // becomes /etc/systemd/system/cups.service, while "blueman" as a global agent becomes
    // /etc/xdg/autostart/blueman.desktop.
    i.plistURL = folder / (std::string(label) + (scope == Scope::globalDaemon ? ".service" : ".desktop"));
    i.programPath = std::move(program);
    i.isEnabled = enabled;
    i.isRunning = running;
    i.isLinkedOutside = linked;
    return i;
}

// Takes and returns the item by value, so it can be wrapped around item() inside the list below.
StartupItem missingProgram(StartupItem i)
{
    i.isProgramMissing = true;
    return i;
}

StartupItem conditionUnmet(StartupItem i)
{
    i.isConditionUnmet = true;
    return i;
}

StartupItem userUnit(StartupItem i)
{
    i.kind = StartupItem::Kind::systemdUnit;
    // item() has already added .desktop for this scope, so the suffix is swapped, not appended:
    // pipewire.desktop becomes pipewire.service. Dots within the label survive, since the last
    // suffix alone is replaced.
    i.plistURL.replace_extension(".service");
    return i;
}

// Must give at least two entries, because listed() switches the model's second item.
std::vector<StartupItem> sampleList()
{
    const fs::path user = sources().userAutostart;
    const fs::path system = "/etc/xdg/autostart";
    const fs::path units = "/etc/systemd/system";
    return {
        item(Scope::userAgent, "org.keepassxc.KeePassXC", "KeePassXC", user, true, QStringLiteral("/usr/bin/keepassxc"), true),
        item(Scope::userAgent, "syncthing-start", "Syncthing", user, true,
             QStringLiteral("/usr/bin/syncthing"), false),
        item(Scope::userAgent, "backup-reminder", "Backup reminder", user, false, std::nullopt),
        item(Scope::userAgent, "shared-notes", "Shared notes", user, true, QStringLiteral("/opt/notes/bin/notes"), std::nullopt,
             true),
        missingProgram(item(Scope::userAgent, "org.example.Editor", "Editor", user, true,
                            QString::fromStdString((platform::homeDirectory() / "Applications/Editor-4.0.1-x86_64.AppImage").string()))),
        userUnit(item(Scope::userAgent, "pipewire", "PipeWire Multimedia Service", sources().userUnits, true,
                      QStringLiteral("/usr/bin/pipewire"), true)),
        item(Scope::globalAgent, "blueman", "Blueman Applet", system, true, QStringLiteral("/usr/bin/blueman-applet"), true),
        item(Scope::globalAgent, "print-applet", "Print Queue Applet", system, true,
             QStringLiteral("/usr/share/system-config-printer/applet.py")),
        conditionUnmet(item(Scope::globalAgent, "onboard-autostart", "Onboard", system, true,
                            QStringLiteral("/usr/bin/onboard"), false)),
        item(Scope::globalDaemon, "cups", "CUPS Scheduler", units, true, QStringLiteral("/usr/sbin/cupsd"), true),
        item(Scope::globalDaemon, "ssh", "OpenBSD Secure Shell server", units, true, QStringLiteral("/usr/sbin/sshd")),
    };
}

// The callbacks that wait hold their own shared_ptr to the gate, so it stays valid for them even
// after the view is gone.
SpeedView* view(std::shared_ptr<gallery::Gate> gate, SpeedViewModel::Scan scan, SpeedViewModel::Perform perform)
{
    auto* view = new SpeedView(sources(), std::move(scan), std::move(perform));
    gallery::openWhenDestroyed(gate, view);
    return view;
}

// The scan waits at the gate, so the page is returned while its refresh is still under way. For
// that reason there is no settle() here: the load it would wait for cannot end before the gate
// opens.
QWidget* loading()
{
    auto gate = std::make_shared<gallery::Gate>();
    auto* screen = view(gate, [gate] {
        gate->wait();
        return std::vector<StartupItem>{};
    }, {});
    screen->viewModel().refresh();
    return screen;
}

// With both flags false the list is just loaded. A busy row comes from a switch that waits at the
// gate, an error from one that fails at once; if both flags were set, the failure would win.
QWidget* listed(bool busyRow, bool failedSwitch)
{
    auto gate = std::make_shared<gallery::Gate>();
    auto* screen = view(gate, [] { return sampleList(); },
                        [gate, failedSwitch](bool, const StartupItem&) -> std::optional<StartupToggleError> {
                            if (failedSwitch)
                                return StartupToggleError{StartupToggleError::Kind::commandFailed, {}, EACCES};
                            gate->wait();
                            return std::nullopt;
                        });
    SpeedViewModel& model = screen->viewModel();
    model.refresh();
    // The rows exist once loading has ended, and items()[1] below would have nothing to index
    // before that.
    gallery::settle([&model] { return !model.isLoading(); });
    if (busyRow || failedSwitch)
        model.toggle(model.items()[1], false);
    // A failing switch returns at once, so it can be waited for, along with any reload that
    // follows. The busy one is left alone, since it stays at the gate while the picture is taken.
    if (failedSwitch)
        gallery::settle([&model] { return model.busyIDs().isEmpty() && !model.isLoading(); });
    return screen;
}

QWidget* empty()
{
    auto gate = std::make_shared<gallery::Gate>();
    auto* screen = view(gate, [] { return std::vector<StartupItem>{}; }, {});
    screen->viewModel().refresh();
    // Without this wait the page could be returned still loading, and look like the loading
    // picture.
    gallery::settle([screen] { return !screen->viewModel().isLoading(); });
    return screen;
}

// Initialising this constant is what makes the registration run, at program start.
const bool registered = registerGalleryPages({
    {QStringLiteral("startup-loading"), loading, 820, 640},
    {QStringLiteral("startup-sections"), [] { return listed(true, false); }, 820, 1280},
    {QStringLiteral("startup-error"), [] { return listed(false, true); }, 820, 1340},
    {QStringLiteral("startup-empty"), empty, 820, 700},
    // The first switch as the keyboard reaches it.
    {QStringLiteral("startup-focus"), [] { return listed(false, false); }, 820, 1280, QStringLiteral("switch")},
});

} // namespace
} // namespace startuppages

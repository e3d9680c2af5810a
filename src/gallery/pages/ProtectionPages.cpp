// The protection screen in each of its states, over fixed reports.
#include "gallery/GalleryPage.h"
#include "gallery/ScreenSettle.h"
#include "screens/protection/ProtectionView.h"
#include "services/SecurityChecks.h"

#include <QDateTime>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace protectionpages {
namespace {

using State = ProtectionCheck::State;

// Turns a compact row of check states into a full protection report and puts it behind a real
// view. `report` expands a `Sample`, `shown` feeds that to the view's model as the result of its
// check, and `firstRun` holds the check back so that no result arrives. A shared gate does the
// holding, and is tied to the view's destruction so that a blocked check can end with its view.
struct Sample {
    State filevault, firewall, gatekeeper, sip, updates;
    std::optional<State> screenlock;
    std::optional<QString> signatures;
    // The checks whose page the desktop has (KDE's modules on a fully installed Plasma).
    QStringList withPages = {};
};

ProtectionReport report(const Sample& s)
{
    ProtectionReport r;
    r.checks = {SecurityChecks::check(QStringLiteral("filevault"), 25, s.filevault),
                SecurityChecks::check(QStringLiteral("firewall"), 20, s.firewall),
                SecurityChecks::check(QStringLiteral("gatekeeper"), 20, s.gatekeeper),
                SecurityChecks::check(QStringLiteral("sip"), 20, s.sip),
                SecurityChecks::check(QStringLiteral("updates"), 15, s.updates)};
    // An empty `screenlock` leaves the row out altogether, unlike `unknown`, which keeps a row in
    // that state. The signature row below is added either way, and receives the empty value
    // itself.
    if (s.screenlock)
        r.checks.push_back(SecurityChecks::check(QStringLiteral("screenlock"), 10, *s.screenlock));
    r.checks.push_back(SecurityChecks::malwareSignatureCheck(s.signatures));
    // Matches by id, so an entry in `withPages` that names no check in this report has no effect.
    for (ProtectionCheck& check : r.checks)
        if (s.withPages.contains(check.id))
            check.settingsPage = SettingsPage{QStringLiteral("/usr/bin/systemsettings"), {check.id}};
    // Comes after the optional rows have been added, so the score is worked out over the complete
    // list.
    r.score = protectionScore(r.checks);
    // A fixed moment instead of the clock keeps the picture the same from run to run.
    r.checkedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 41));
    return r;
}

// A screen whose first check has ended with `sample`; with `rechecking` a second one runs on.
QWidget* shown(const Sample& sample, bool rechecking = false)
{
    auto gate = std::make_shared<gallery::Gate>();
    auto calls = std::make_shared<int>(0);
    // Captures `sample` by value because callers pass a temporary that is gone once `shown`
    // returns, while the check may still run later.
    auto* view = new ProtectionView([gate, calls, sample] {
        // The first call passes straight through and delivers the report; from the second on, the
        // check waits at the gate.
        if (++*calls > 1)
            gate->wait();
        return report(sample);
    });
    gallery::openWhenDestroyed(gate, view);
    view->viewModel().refresh();
    // The first report has to be in before the second refresh, or the picture would lack the
    // earlier result that a recheck is drawn over.
    gallery::settle([view] { return view->viewModel().report().has_value(); });
    if (rechecking)
        view->viewModel().refresh();
    return view;
}

QWidget* firstRun()
{
    auto gate = std::make_shared<gallery::Gate>();
    auto* view = new ProtectionView([gate] {
        gate->wait();
        return ProtectionReport{};
    });
    gallery::openWhenDestroyed(gate, view);
    // No settling on a report here: the check is held at the gate, so that wait would have nothing
    // to end it.
    view->viewModel().refresh();
    return view;
}

constexpr State on = State::on, off = State::off, unknown = State::unknown;

const bool registered = registerGalleryPages({
    {QStringLiteral("protection-first-run"), firstRun, 820, 560},
    {QStringLiteral("protection-all-on"),
     [] { return shown({on, on, on, on, on, on, QStringLiteral("27125")}); }, 820, 900},
    {QStringLiteral("protection-incomplete"),
     [] { return shown({unknown, unknown, on, on, on, std::nullopt, std::nullopt}); }, 820, 840},
    {QStringLiteral("protection-failures-amber"),
     [] { return shown({off, off, on, on, on, on, QStringLiteral("27125")}); }, 820, 900},
    {QStringLiteral("protection-failures-red"),
     [] { return shown({off, off, off, unknown, on, off, std::nullopt}); }, 820, 900},
    {QStringLiteral("protection-all-unknown"),
     [] { return shown({unknown, unknown, unknown, unknown, unknown, std::nullopt, std::nullopt}); }, 820, 840},
    {QStringLiteral("protection-settings-pages"),
     [] {
         // Read in member order: disk encryption off, firewall and gatekeeper on, sip unknown,
         // updates off, screen lock on. The three listed ids thus give pages to checks that are on
         // as well as to one that is off.
         return shown({off, on, on, unknown, off, on, QStringLiteral("27125"),
                       {QStringLiteral("screenlock"), QStringLiteral("firewall"), QStringLiteral("updates")}});
     },
     820, 900},
    {QStringLiteral("protection-rechecking"),
     [] { return shown({on, off, on, on, on, on, QStringLiteral("27125")}, true); }, 820, 900},
});

} // namespace
} // namespace protectionpages

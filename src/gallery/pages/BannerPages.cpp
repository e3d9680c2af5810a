// Banners, the empty state, the outcome banner and the danger zone.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "models/CleanOutcome.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/DangerZone.h"
#include "ui/DisclosureButton.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace bannerpages {
namespace {

// Shows one banner of each kind. Only the warning has a button, and its action is empty, so the
// picture shows the button without anything behind it.
QWidget* banners()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("browser.warning"))));
    column->addWidget(new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("cpu.dangerMessage")),
                                     localized(QStringLiteral("common.refresh")), [] {}));
    column->addWidget(new InfoBanner(InfoBanner::Kind::danger, localizedFormat(QStringLiteral("browser.running"), {QStringLiteral("Firefox")})));
    return box;
}

// Builds a result with a chosen number of failures. The removed count and the bytes stay the same
// whatever that number is, so the banners differ only in their failures: 0 leaves the list empty,
// 12 gives entry-0.png to entry-11.png, each with an id of its own.
CleanOutcome outcome(int failures)
{
    CleanOutcome result;
    result.removedCount = 42;
    result.processedBytes = 1'734'000'000;
    for (int i = 0; i < failures; ++i)
        result.failures.push_back({QUuid::createUuid(),
                                   std::filesystem::path("/home/user/.cache/thumbnails/large") /
                                       ("entry-" + std::to_string(i) + ".png"),
                                   localized(QStringLiteral("guard.outside"))});
    return result;
}

// Opens the list through the banner's own toggle, so the picture shows the state a user reaches by
// pressing it.
QWidget* outcomeWithFailures(bool open)
{
    auto* banner = new CleanOutcomeBanner(outcome(12));
    if (open)
        banner->failureToggle()->setChecked(true);
    return banner;
}

// The contents are passed as a function that builds them, and the widget it returns has no parent
// yet, so the zone has to adopt it. The button has no action connected.
QWidget* dangerZone(bool open)
{
    auto* zone = new DangerZone(localized(QStringLiteral("comp.danger.title")), localized(QStringLiteral("cpu.dangerMessage")), [] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new ThemedLabel(QStringLiteral("firefox — 1204"), Theme::fontCallout(), Theme::textPrimary()));
        column->addWidget(new SoftCapsuleButton(localized(QStringLiteral("cpu.terminate"))), 0, Qt::AlignLeading);
        return content;
    });
    // toggle() flips the state and does not set it, so this relies on a new zone starting out
    // collapsed.
    if (open)
        zone->toggle();
    return zone;
}

// The empty states fix their height as well as their width, so 520 by 260 gives a frame of 568 by
// 308. The other pages fix only the width and grow with their text, which differs in length
// between languages.
const bool registered = registerGalleryPages({
    {QStringLiteral("info-banners"), banners, 520},
    {QStringLiteral("empty-state"),
     [] {
         return new EmptyStateView(u"magnifyingglass"_sym, localized(QStringLiteral("large.empty.title")),
                                   localized(QStringLiteral("large.empty.message")));
     },
     520, 260},
    {QStringLiteral("empty-state-title-only"),
     [] { return new EmptyStateView(u"powerplug"_sym, localized(QStringLiteral("dash.battery.noBattery"))); }, 520, 200},
    {QStringLiteral("outcome-banner-success"), [] { return new CleanOutcomeBanner(outcome(0)); }, 520},
    {QStringLiteral("outcome-banner-failures"), [] { return outcomeWithFailures(false); }, 520},
    {QStringLiteral("outcome-banner-failures-open"), [] { return outcomeWithFailures(true); }, 520},
    {QStringLiteral("danger-zone-collapsed"), [] { return dangerZone(false); }, 560},
    {QStringLiteral("danger-zone-expanded"), [] { return dangerZone(true); }, 560},
});

} // namespace
} // namespace bannerpages

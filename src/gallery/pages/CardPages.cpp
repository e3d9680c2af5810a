// The location cards, the glance tile, metric and stat cards, and the process views.
#include "common/Formatters.h"
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "models/CleanCategory.h"
#include "ui/DeveloperToolCard.h"
#include "ui/GlanceTile.h"
#include "ui/MetricCard.h"
#include "ui/ProcessRow.h"
#include "ui/ProcessTable.h"
#include "ui/StatCard.h"
#include "ui/StorageCategoryCard.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace cardpages {
namespace {

// Lays the widgets out row by row, and the box becomes their owner. `columns` must be at least 1,
// as it divides the index: the fifth of five cards in two columns has index 4 and lands in row 2,
// column 0.
QWidget* grid(std::initializer_list<QWidget*> widgets, int columns)
{
    auto* box = new QWidget;
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(16);
    int i = 0;
    for (QWidget* widget : widgets) {
        // Top alignment lets each card keep its own height, so cards of different heights can be
        // compared within a row; without it, shorter ones would be stretched to the row.
        layout->addWidget(widget, i / columns, i % columns, Qt::AlignTop);
        ++i;
    }
    // Equal stretch shares the spare width evenly, so that a card with long text does not take all
    // of it.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return box;
}

// Builds a card from the few values that vary between the samples; icon and texts need no thought
// at the call. Without `daysAgo` the date stays unset, and without `withAction` there is no review
// callback.
DeveloperToolCard* developer(CleanCategoryID id, qint64 size, SafetyLevel level, bool scanning, bool displayOnly,
                             std::optional<int> daysAgo, bool withAction = true)
{
    DeveloperToolCard::Fields fields;
    fields.icon = u"hammer.fill"_sym;
    fields.title = localized(titleKey(id));
    fields.subtitle = localized(subtitleKey(id));
    fields.sizeBytes = size;
    fields.level = level;
    fields.isScanning = scanning;
    fields.displayOnly = displayOnly;
    // Counted from the real clock, so that 2 still means two days ago on whichever day the
    // pictures are made.
    if (daysAgo)
        fields.lastModified = QDateTime::currentDateTime().addDays(-*daysAgo);
    if (withAction)
        fields.onReview = [] {};
    return new DeveloperToolCard(fields);
}

// Takes icon, tint and safety level from the category itself, so the card follows any change to
// them. Size, count and scanning state come from the caller.
StorageCategoryCard* storage(CleanCategoryID id, qint64 size, int count, bool scanning, const QString& location = {})
{
    const CleanCategory category = CleanCategory::lookup(id);
    StorageCategoryCard::Fields fields;
    fields.icon = category.systemImage;
    fields.tint = Theme::tint(category.group);
    fields.title = localized(titleKey(id));
    fields.description = localized(subtitleKey(id));
    // An empty `location` means the category's own description; the long path in the last storage
    // card overrides it.
    fields.locationDescription = location.isEmpty() ? category.locationDescription : location;
    fields.sizeBytes = size;
    fields.level = category.defaultSafety;
    fields.itemCount = count;
    fields.isScanning = scanning;
    fields.onReview = [] {};
    return new StorageCategoryCard(fields);
}

// Turns the fixed pair into the list a GlanceTile takes, a form that can also be empty, as the
// third tile in glances() shows.
std::vector<QColor> colors(const GradientPair& pair)
{
    return {pair[0], pair[1]};
}

// Makes 40 samples from a sine with a small sawtooth on top, the same on each run. Sample 0 is 30
// and sample 7 about 49.7; the values stay between 10 and 62. Dividing by 4.0 matters, as
// whole-number division would turn the curve into steps of four.
std::vector<double> wave()
{
    std::vector<double> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back(30 + 20 * std::sin(i / 4.0) + (i % 7) * 2);
    return samples;
}

MetricCard* metric(MetricCard::Fields fields)
{
    return new MetricCard(std::move(fields));
}

// Shows three mixes of the optional fields: samples with a trend and an action, a progress value
// with a status, and a progress value with a long number and a long caption.
QWidget* metrics()
{
    MetricCard::Fields cpu;
    cpu.title = localized(QStringLiteral("nav.cpu"));
    cpu.icon = u"cpu.fill"_sym;
    cpu.tint = Theme::accent();
    cpu.value = QStringLiteral("37");
    cpu.unit = QStringLiteral("%");
    cpu.samples = wave();
    cpu.statusText = localized(QStringLiteral("pressure.normal"));
    cpu.statusColor = Theme::success();
    cpu.trend = MetricCard::Trend{true, QStringLiteral("+4%"), true};
    cpu.action = [] {};

    // No unit, samples, trend or action are set here, so this card shows how the layout closes up
    // without them. Progress is a fraction, 0.93 for 93%.
    MetricCard::Fields memory;
    memory.title = localized(QStringLiteral("nav.memory"));
    memory.icon = u"memorychip.fill"_sym;
    memory.tint = Theme::info();
    memory.value = formatBytes(14'800'000'000);
    memory.progress = 0.93;
    memory.statusText = localized(QStringLiteral("pressure.critical"));
    memory.statusColor = Theme::danger();

    MetricCard::Fields disk;
    disk.title = localized(QStringLiteral("nav.storage"));
    disk.icon = u"externaldrive.fill"_sym;
    disk.tint = Theme::warning();
    disk.value = QStringLiteral("123,456,789.12345");
    disk.unit = QStringLiteral("GB");
    disk.progress = 0.95;
    disk.caption = QString(QStringLiteral("A caption long enough to need more than two lines of text in this card. ")).repeated(3);
    return grid({metric(cpu), metric(memory), metric(disk)}, 3);
}

// The first tile has all its parts, the second has no unit but a long number and caption, and the
// third gets an empty colour list, which the tile has to cope with.
QWidget* glances()
{
    return grid({new GlanceTile(localized(QStringLiteral("nav.smartScan")), u"sparkles"_sym, colors(Theme::gradientIndigo()),
                                QStringLiteral("4.2"), QStringLiteral("GB"), localized(QStringLiteral("ui.subtitle")),
                                localized(QStringLiteral("tile.cleanup.action")), [] {}),
                 new GlanceTile(localized(QStringLiteral("nav.largeFiles")), u"doc.text.magnifyingglass"_sym,
                                colors(Theme::gradientOrange()), QStringLiteral("1,234,567,890"), std::nullopt,
                                QString(QStringLiteral("Three lines of caption are cut to two at the end. ")).repeated(3),
                                localized(QStringLiteral("tile.cleanup.action")), [] {}),
                 new GlanceTile(QStringLiteral("empty colours"), u"bolt.fill"_sym, {}, QStringLiteral("—"), std::nullopt,
                                QStringLiteral("x"), QStringLiteral("Go"), [] {})},
                3);
}

// Goes from the least to the most a card can hold: title and value alone, then a subtitle and an
// icon, then a long value with a subtitle of twenty repeated words.
QWidget* stats()
{
    return grid({new StatCard(localized(QStringLiteral("comp.procTable.threads")), QStringLiteral("1,204")),
                 new StatCard(localized(QStringLiteral("nav.cpu")), QStringLiteral("37.5 %"), QStringLiteral("8 cores"),
                              u"cpu.fill"_sym, Theme::accent()),
                 new StatCard(localized(QStringLiteral("nav.memory")), QStringLiteral("123,456,789,012 bytes in use"),
                              QString(QStringLiteral("subtitle ")).repeated(20), u"memorychip.fill"_sym, Theme::info())},
                3);
}

// Besides ordinary entries, the list holds values the process views must survive: CPU above 100, a
// thread count of 0, 80.0 next to 80.1, a CPU value that is not a number, negative memory, and a
// name of over 640 characters with a line break and a right-to-left override character. The order
// matters to rows().
std::vector<ProcessSample> processes()
{
    const auto make = [](qint32 pid, const QString& name, double cpu, qint64 memory, bool owned, qint64 threads) {
        ProcessSample sample;
        sample.pid = pid;
        sample.name = name;
        sample.cpuPercent = cpu;
        sample.memoryBytes = memory;
        sample.isOwnedByCurrentUser = owned;
        sample.threadCount = threads;
        return sample;
    };
    return {
        make(3120, QStringLiteral("firefox"), 250.0, 1'800'000'000, true, 112),
        make(1, QStringLiteral("systemd"), 80.0, 14'000'000, false, 1),
        make(3344, QStringLiteral("Web Content"), 80.1, 420'000'000, true, 31),
        make(877, QStringLiteral("Xorg"), 3.2, 96'000'000, false, 0),
        make(5001, QString(QStringLiteral("a-process-with-a-very-long-name-")).repeated(20) + QStringLiteral("\nsecond line\u202E"),
             std::nan(""), -5, true, 4),
        make(5123, QString::fromUtf8("\xd9\x85\xd8\xaa\xd8\xb5\xd9\x81\xd8\xad"), 0.4, 210'000'000, true, 22),
    };
}

// Without an action the table is given an empty TerminateAction, which differs from an action that
// does nothing. The last argument, 3344, is the pid of "Web Content" in processes(), so the two
// must be changed together.
QWidget* table(bool withAction)
{
    auto* view = new ProcessTable(280, withAction ? ProcessTable::TerminateAction([](const ProcessSample&) {})
                                                  : ProcessTable::TerminateAction(), 3344);
    view->setProcesses(processes());
    // The focused page names this object, and renderPage() finds the control by it. If the two
    // names differ, that page fails instead of being drawn.
    view->setObjectName(QStringLiteral("processTable"));
    return view;
}

// Alternates the metric so that both kinds appear: rows 0, 2 and 4 show CPU, rows 1, 3 and 5
// memory. Only row 0, firefox, has the third argument set, and 3344 is again the pid of "Web
// Content".
QWidget* rows()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<ProcessSample> list = processes();
    for (std::size_t i = 0; i < list.size(); ++i)
        column->addWidget(new ProcessRow(list[i], i % 2 ? ProcessRow::Metric::memory : ProcessRow::Metric::cpu, i == 0,
                                         [] {}, 3344));
    return box;
}

// Registers the pages when this constant is initialised; the builders run once for each variant
// rendered. Most entries give only a width, and a height of 0 also means that the layout decides.
// The focused table spells out that 0 only to reach the field after it, the name of the control
// that takes the focus.
const bool registered = registerGalleryPages({
    {QStringLiteral("developer-cards"),
     [] {
         // Covers the states of a card: a normal one, one of size 0, one still scanning, one for
         // display only and one without a review action.
         return grid({developer(CleanCategoryID::gradleCache, 2'340'000'000, SafetyLevel::safe, false, false, 2),
                      developer(CleanCategoryID::homebrewCache, 0, SafetyLevel::caution, false, false, std::nullopt),
                      developer(CleanCategoryID::swiftPMCache, 0, SafetyLevel::risky, true, false, std::nullopt),
                      developer(CleanCategoryID::dockerData, 18'000'000'000, SafetyLevel::risky, false, true, 30),
                      developer(CleanCategoryID::gradleCache, 5'000, SafetyLevel::safe, false, false, std::nullopt, false)},
                     2);
     },
     760},
    {QStringLiteral("storage-cards"),
     [] {
         // Sets an empty category beside one still being scanned, both with size and count 0, so
         // that the two can be told apart. The last location is 215 characters long, 12 + 40 × 5 +
         // 3, to show how the card copes with a path that cannot fit.
         return grid({storage(CleanCategoryID::userCache, 3'400'000'000, 1204, false),
                      storage(CleanCategoryID::userLogs, 0, 0, false),
                      storage(CleanCategoryID::trash, 0, 0, true),
                      storage(CleanCategoryID::downloadsLargeFiles, 12'000'000'000, 1, false,
                              QStringLiteral("~/Downloads/") + QString(QStringLiteral("deep/")).repeated(40) + QStringLiteral("end"))},
                     2);
     },
     800},
    {QStringLiteral("metric-cards"), metrics, 900},
    {QStringLiteral("glance-tiles"), glances, 900},
    {QStringLiteral("stat-cards"), stats, 760},
    {QStringLiteral("process-table"), [] { return table(true); }, 620},
    {QStringLiteral("process-table-focused"), [] { return table(true); }, 620, 0, QStringLiteral("processTable")},
    {QStringLiteral("process-table-no-action"), [] { return table(false); }, 620},
    {QStringLiteral("process-rows"), rows, 520},
});

} // namespace
} // namespace cardpages

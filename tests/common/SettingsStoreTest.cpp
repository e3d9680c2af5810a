/*
 * Checks how SettingsStore loads, corrects, announces and writes its settings. Most tests run over
 * in-memory defaults that count writes, and one goes through a real plist file. A store reads its
 * defaults once, on construction, and corrects bad values only in its own fields; its setters take
 * values unchecked, so a bad one lasts until the next load. The parameterised suite seeds raw
 * values before it builds a store, while the MetricOperations fixture starts each scenario from a
 * known metric list with its counters cleared. The defaults object is declared before the store
 * that uses it, so it outlives that store.
 */
#include "common/SettingsStore.h"

#include "common/Localized.h"
#include "platform/PlistUserDefaults.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <functional>

using platform::MemoryUserDefaults;
using platform::PlistUserDefaults;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace settingsstoretest {
namespace {

// Counts the writes that reach the persistent domain.
class CountingDefaults : public MemoryUserDefaults {
public:
    // Tests set this back to zero after preparing their data, so that the number they check covers
    // only the calls under test.
    int writes = 0;
    // Holds the whole map of the latest write, not just the changed key; a test picks its key out
    // of it. It is not cleared when the counter is.
    QVariantMap lastPersisted;

protected:
    // Only records the call and does not pass it on to the base class. The map is copied, so a
    // test can look at it after the write has ended.
    void persistLocked(const QVariantMap& stored) override
    {
        ++writes;
        lastPersisted = stored;
    }
};

// Builds the list form in which metrics are stored. The conversion is Latin-1, which suits the
// plain ASCII raw values used here; a UTF-8 literal with other characters would come out garbled.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromLatin1(item));
    return list;
}

using Metrics = QList<MenuBarMetric>;
// The list a store falls back to when nothing usable is stored. QList compares element by element,
// so the order counts as well as the content.
const Metrics kDefaultMetrics{MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::temperature};

} // namespace

// Builds a store over empty defaults and reads each setting once. This pins the fallback values
// that the load cases below expect for rejected input.
TEST(SettingsStore, AFreshUserGetsTheDefaultsAndNothingIsWritten)
{
    CountingDefaults defaults;
    const SettingsStore store(defaults);
    EXPECT_EQ(store.appearance(), AppearanceMode::system);
    EXPECT_FALSE(store.autoScanOnLaunch());
    EXPECT_EQ(store.removalMode(), RemovalMode::trash);
    EXPECT_FALSE(store.advancedMode());
    EXPECT_FALSE(store.showRiskyItems());
    EXPECT_FALSE(store.menuBarMonitor());
    EXPECT_EQ(store.menuBarMetrics(), kDefaultMetrics);
    EXPECT_EQ(store.menuBarDisplayStyle(), MenuBarDisplayStyle::detailed);
    EXPECT_EQ(store.menuBarRefreshRate(), MenuBarRefreshRate::balanced);
    EXPECT_TRUE(store.menuBarShowIcon());
    EXPECT_FALSE(store.menuBarMemoryBytes());
    EXPECT_FALSE(store.menuBarDiskPercent());
    EXPECT_FALSE(store.menuBarFahrenheit());
    EXPECT_FALSE(store.menuBarSeparators());
    EXPECT_EQ(store.menuBarSensorID(), QString());
    EXPECT_EQ(store.menuBarFontSize(), 12);
    EXPECT_TRUE(store.menuBarExpandedDetails());
    EXPECT_EQ(store.downloadsThresholdMB(), 100);
    EXPECT_EQ(store.temperatureSource(), TemperatureSource::average);
    EXPECT_FALSE(store.usesPermanentDelete());

    // Construction only reads. Were a default written here, it would become a stored value, and a
    // later change of that default would no longer reach this user.
    EXPECT_EQ(defaults.writes, 0);
    // Twelve registered defaults, visible through the defaults but not stored.
    EXPECT_EQ(defaults.value(QStringLiteral("menuBarMetrics")), texts({"cpu", "memory", "temperature"}));
    EXPECT_EQ(defaults.value(QStringLiteral("downloadsThresholdMB")), qint64(100));
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("appearance")));
    // The font size and the expanded details have no registered default, so the defaults return an
    // invalid value for them. The 12 and the true checked above therefore come from the store
    // itself.
    EXPECT_FALSE(defaults.value(QStringLiteral("menuBarFontSize")).isValid());
    EXPECT_FALSE(defaults.value(QStringLiteral("menuBarExpandedDetails")).isValid());
    // Compares addresses: the store works on the caller's object, not on a copy, so that object
    // has to live at least as long as the store.
    EXPECT_EQ(&store.defaults(), &defaults);
}

// One scenario for loading: the raw values to place in the defaults and a predicate for the store
// then built over them.
struct LoadCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and consist of
    // letters, digits and underscores.
    const char* name;
    // Written before the store exists, because corrections happen while it is constructed. The
    // variant types matter: 0 and false lead to different results for some keys.
    QVariantMap stored;
    std::function<bool(const SettingsStore&)> check;
};

class SettingsLoadCorrections : public ::testing::TestWithParam<LoadCase> {};

// Seeds the defaults, builds a store and checks two things: the corrected value in the store and
// the untouched value in the defaults. A threshold of 5001, for example, reads as 5000 from the
// store but stays 5001 in the defaults.
TEST_P(SettingsLoadCorrections, CorrectOnlyTheLoadedValue)
{
    const LoadCase& c = GetParam();
    CountingDefaults defaults;
    for (auto it = c.stored.constBegin(); it != c.stored.constEnd(); ++it)
        defaults.setValue(it.key(), it.value());
    // Seeding may itself count as writing, so the counter starts again here; after this, any write
    // comes from the store's constructor.
    defaults.writes = 0;

    const SettingsStore store(defaults);
    EXPECT_TRUE(c.check(store));
    // Nothing is written back: the stored values stay as they were.
    EXPECT_EQ(defaults.writes, 0);
    // The counter alone would not show which value was changed, so each seeded key is read back
    // and compared, with the key printed on failure.
    for (auto it = c.stored.constBegin(); it != c.stored.constEnd(); ++it)
        EXPECT_EQ(defaults.value(it.key()), it.value()) << it.key().toStdString();
}

// Wraps an expression on s into a predicate. The preprocessor does not treat braces as grouping,
// so an expression with commas inside braces needs its own pair of parentheses, as the metric
// lists below have.
#define CHECK(expr) [](const SettingsStore& s) { return (expr); }

// In MetricsFilteredAndCut, gpu, network and the second cpu drop out first, leaving five, and then
// the list is cut to four, so diskFree is lost. A single element that is not text rejects the
// whole list. Thresholds are clamped to 10 to 5000, so -300 gives 10, whereas a font size of 14 or
// 12.5 falls back to 12 rather than to the nearest size. The expanded details accept only a real
// boolean, so 0 leaves them true; other switches also take 1, YES or no.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsLoadCorrections, ::testing::Values(
    LoadCase{"PermanentWithoutAdvancedLoadsTrash",
             {{"removalMode", "permanentDelete"}, {"advancedMode", false}},
             CHECK(s.removalMode() == RemovalMode::trash && !s.usesPermanentDelete())},
    LoadCase{"PermanentWithAdvancedLoads",
             {{"removalMode", "permanentDelete"}, {"advancedMode", true}},
             CHECK(s.removalMode() == RemovalMode::permanentDelete && s.usesPermanentDelete())},
    LoadCase{"RemovalModeMatchesExactly",
             {{"removalMode", "PermanentDelete"}, {"advancedMode", true}},
             CHECK(s.removalMode() == RemovalMode::trash)},
    LoadCase{"MetricsFilteredAndCut",
             {{"menuBarMetrics", texts({"gpu", "cpu", "cpu", "memory", "battery", "network", "networkUp", "diskFree"})}},
             CHECK((s.menuBarMetrics() == Metrics{MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::battery,
                                                  MenuBarMetric::networkUp}))},
    LoadCase{"MetricsAsAGenericList",
             {{"menuBarMetrics", QVariantList{QStringLiteral("systemPower"), QStringLiteral("diskFree")}}},
             CHECK((s.menuBarMetrics() == Metrics{MenuBarMetric::systemPower, MenuBarMetric::diskFree}))},
    LoadCase{"MetricsAllUnknown", {{"menuBarMetrics", texts({"gpu", "fan"})}}, CHECK(s.menuBarMetrics() == kDefaultMetrics)},
    LoadCase{"MetricsEmpty", {{"menuBarMetrics", QStringList()}}, CHECK(s.menuBarMetrics() == kDefaultMetrics)},
    LoadCase{"MetricsNotTexts", {{"menuBarMetrics", QVariantList{1, QStringLiteral("cpu")}}},
             CHECK(s.menuBarMetrics() == kDefaultMetrics)},
    LoadCase{"MetricsNotAList", {{"menuBarMetrics", "cpu"}}, CHECK(s.menuBarMetrics() == kDefaultMetrics)},
    LoadCase{"FontSize11", {{"menuBarFontSize", 11.0}}, CHECK(s.menuBarFontSize() == 11)},
    LoadCase{"FontSize13AsInteger", {{"menuBarFontSize", 13}}, CHECK(s.menuBarFontSize() == 13)},
    LoadCase{"FontSizeHalf", {{"menuBarFontSize", 12.5}}, CHECK(s.menuBarFontSize() == 12)},
    LoadCase{"FontSize14", {{"menuBarFontSize", 14.0}}, CHECK(s.menuBarFontSize() == 12)},
    LoadCase{"FontSize0", {{"menuBarFontSize", 0.0}}, CHECK(s.menuBarFontSize() == 12)},
    LoadCase{"Threshold0", {{"downloadsThresholdMB", 0}}, CHECK(s.downloadsThresholdMB() == 10)},
    LoadCase{"Threshold5", {{"downloadsThresholdMB", 5}}, CHECK(s.downloadsThresholdMB() == 10)},
    LoadCase{"Threshold5001", {{"downloadsThresholdMB", 5001}}, CHECK(s.downloadsThresholdMB() == 5000)},
    LoadCase{"ThresholdHuge", {{"downloadsThresholdMB", qint64(1) << 60}}, CHECK(s.downloadsThresholdMB() == 5000)},
    LoadCase{"ThresholdNegative", {{"downloadsThresholdMB", -300}}, CHECK(s.downloadsThresholdMB() == 10)},
    LoadCase{"ThresholdInRange", {{"downloadsThresholdMB", 250}}, CHECK(s.downloadsThresholdMB() == 250)},
    LoadCase{"ExpandedFalse", {{"menuBarExpandedDetails", false}}, CHECK(!s.menuBarExpandedDetails())},
    LoadCase{"ExpandedText", {{"menuBarExpandedDetails", "false"}}, CHECK(s.menuBarExpandedDetails())},
    LoadCase{"ExpandedInteger", {{"menuBarExpandedDetails", 0}}, CHECK(s.menuBarExpandedDetails())},
    LoadCase{"UnknownAppearance", {{"appearance", "Dark"}}, CHECK(s.appearance() == AppearanceMode::system)},
    LoadCase{"KnownAppearance", {{"appearance", "dark"}}, CHECK(s.appearance() == AppearanceMode::dark)},
    LoadCase{"AppearanceNotText", {{"appearance", true}}, CHECK(s.appearance() == AppearanceMode::system)},
    LoadCase{"UnknownStyle", {{"menuBarDisplayStyle", "tiny"}}, CHECK(s.menuBarDisplayStyle() == MenuBarDisplayStyle::detailed)},
    LoadCase{"KnownStyle", {{"menuBarDisplayStyle", "valuesOnly"}}, CHECK(s.menuBarDisplayStyle() == MenuBarDisplayStyle::valuesOnly)},
    LoadCase{"UnknownRate", {{"menuBarRefreshRate", ""}}, CHECK(s.menuBarRefreshRate() == MenuBarRefreshRate::balanced)},
    LoadCase{"KnownRate", {{"menuBarRefreshRate", "relaxed"}}, CHECK(s.menuBarRefreshRate() == MenuBarRefreshRate::relaxed)},
    LoadCase{"SourceFieldName", {{"temperatureSource", "maxValue"}}, CHECK(s.temperatureSource() == TemperatureSource::average)},
    LoadCase{"SourceMax", {{"temperatureSource", "max"}}, CHECK(s.temperatureSource() == TemperatureSource::max)},
    LoadCase{"ShowIconOff", {{"menuBarShowIcon", false}}, CHECK(!s.menuBarShowIcon())},
    LoadCase{"SensorID", {{"menuBarSensorID", "hwmon1/temp2"}}, CHECK(s.menuBarSensorID() == QStringLiteral("hwmon1/temp2"))},
    LoadCase{"BooleansFromNumbers", {{"menuBarFahrenheit", 1}, {"menuBarSeparators", "YES"}, {"autoScanOnLaunch", "no"}},
             CHECK(s.menuBarFahrenheit() && s.menuBarSeparators() && !s.autoScanOnLaunch())}),
    [](const auto& info) { return std::string(info.param.name); });

#undef CHECK

// Pins the order inside a setter: aboutToChange is emitted, then the field changes and is written,
// and last the field's own signal goes out. Observers rely on this to see the old state in the
// first signal and the stored new one in the second.
TEST(SettingsStore, AssignmentNotifiesBeforeAndAfterAndAlwaysWrites)
{
    CountingDefaults defaults;
    SettingsStore store(defaults);
    QSignalSpy changed(&store, &SettingsStore::menuBarFahrenheitChanged);

    // Pairs what the store reports with what the defaults hold, both taken at the moment of
    // aboutToChange.
    std::vector<std::pair<bool, QVariant>> seenBefore;
    // A functor connected without a context object runs directly inside the emit, so it sees the
    // state at that very moment. It borrows local variables by reference, so the setters may only
    // be called while those are alive.
    QObject::connect(&store, &SettingsStore::aboutToChange, [&] {
        seenBefore.emplace_back(store.menuBarFahrenheit(), defaults.value(QStringLiteral("menuBarFahrenheit")));
    });
    std::vector<QVariant> storedAtSignal;
    QObject::connect(&store, &SettingsStore::menuBarFahrenheitChanged,
                     [&](bool) { storedAtSignal.push_back(defaults.value(QStringLiteral("menuBarFahrenheit"))); });

    store.setMenuBarFahrenheit(true);
    store.setMenuBarFahrenheit(true);   // an equal value still notifies and writes

    // The size is asserted first because the lines below index into the list; a plain expectation
    // would carry on and read past the end.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0], true);
    EXPECT_EQ(defaults.writes, 2);
    ASSERT_EQ(seenBefore.size(), 2u);
    EXPECT_FALSE(seenBefore[0].first);   // observers hear before the value changes
    // This key has no registered default either, so before the first write the defaults return an
    // invalid value rather than false.
    EXPECT_FALSE(seenBefore[0].second.isValid());
    ASSERT_EQ(storedAtSignal.size(), 2u);
    // The listener reads the defaults, not the signal's argument, which shows that the write was
    // finished before the signal went out.
    EXPECT_EQ(storedAtSignal[0], true);   // and the field's own signal after it is written
}

// Setters store whatever they are given, even values that loading would correct. Code that calls
// them has to keep to the ranges itself if the running store is to stay within them.
TEST(SettingsStore, AssignmentDoesNotValidate)
{
    CountingDefaults defaults;
    SettingsStore store(defaults);
    store.setMenuBarFontSize(14);
    store.setDownloadsThresholdMB(3);
    // Advanced mode comes on first, so that both conditions of usesPermanentDelete hold after the
    // next call.
    store.setAdvancedMode(true);
    store.setRemovalMode(RemovalMode::permanentDelete);
    EXPECT_TRUE(store.usesPermanentDelete());
    // Switching advanced mode off does not reset the removal mode. Only usesPermanentDelete
    // combines the two, so code that deletes has to ask it and not removalMode alone.
    store.setAdvancedMode(false);
    EXPECT_EQ(store.removalMode(), RemovalMode::permanentDelete);   // left as it was
    EXPECT_FALSE(store.usesPermanentDelete());
    EXPECT_EQ(store.menuBarFontSize(), 14);
    // The raw 3 reaches the defaults although a load would raise it to 10.
    EXPECT_EQ(defaults.value(QStringLiteral("downloadsThresholdMB")), qint64(3));

    // The next start corrects what was written.
    const SettingsStore reloaded(defaults);
    // A second store over the same defaults turns 14 into 12 and 3 into 10. It also replaces
    // permanentDelete by trash, because advanced mode was stored as off.
    EXPECT_EQ(reloaded.menuBarFontSize(), 12);
    EXPECT_EQ(reloaded.downloadsThresholdMB(), 10);
    EXPECT_EQ(reloaded.removalMode(), RemovalMode::trash);
}

// Advanced mode alone is not enough. The opposite half, permanentDelete without advanced mode, is
// checked in the test above.
TEST(SettingsStore, UsesPermanentDeleteNeedsBoth)
{
    CountingDefaults defaults;
    SettingsStore store(defaults);
    store.setRemovalMode(RemovalMode::trash);
    store.setAdvancedMode(true);
    EXPECT_FALSE(store.usesPermanentDelete());
    store.setRemovalMode(RemovalMode::permanentDelete);
    EXPECT_TRUE(store.usesPermanentDelete());
}

// Writes with one pair of objects, then reads the file with a fresh pair, first as raw typed
// values and then through a new store.
TEST(SettingsStore, EverySettingRoundTripsThroughTheFileWithItsType)
{
    TempDir dir;
    // Nothing in this test creates the fernsby folder, so writing has to cope with a parent folder
    // that is not there yet.
    const std::filesystem::path file = dir / "fernsby/settings.plist";
    {
        // The inner scope destroys the store and then its defaults before the file is opened
        // again, so what is read below comes from disk and not from memory.
        PlistUserDefaults defaults(file);
        SettingsStore store(defaults);
        EXPECT_FALSE(std::filesystem::exists(file));   // loading writes nothing

        // Each value set here differs from the default, so a setting that never reached the file
        // would show up as its default below.
        store.setAppearance(AppearanceMode::dark);
        store.setAutoScanOnLaunch(true);
        // Has to be on as well: with advanced mode off, loading would turn permanentDelete back
        // into trash and the check on the removal mode would fail.
        store.setAdvancedMode(true);
        store.setRemovalMode(RemovalMode::permanentDelete);
        store.setShowRiskyItems(true);
        store.setMenuBarMonitor(true);
        store.setMenuBarMetrics({MenuBarMetric::networkUp, MenuBarMetric::batteryPower});
        store.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
        store.setMenuBarRefreshRate(MenuBarRefreshRate::fast);
        store.setMenuBarShowIcon(false);
        store.setMenuBarMemoryBytes(true);
        store.setMenuBarDiskPercent(true);
        store.setMenuBarFahrenheit(true);
        store.setMenuBarSeparators(true);
        store.setMenuBarSensorID(QStringLiteral("coretemp/Package id 0"));
        store.setMenuBarFontSize(13);
        store.setMenuBarExpandedDetails(false);
        store.setDownloadsThresholdMB(750);
        store.setTemperatureSource(TemperatureSource::max);
    }

    // A new object on the same path, sharing nothing with the one that wrote the file.
    PlistUserDefaults defaults(file);
    const struct {
        const char* key;
        // A property list tells booleans, integers and reals apart, and so does loading: expanded
        // details written as the integer 0 instead of false would be read back as true.
        QMetaType::Type type;
        QVariant value;
    } written[] = {
        {"appearance", QMetaType::QString, QStringLiteral("dark")},
        {"autoScanOnLaunch", QMetaType::Bool, true},
        {"advancedMode", QMetaType::Bool, true},
        {"removalMode", QMetaType::QString, QStringLiteral("permanentDelete")},
        {"menuBarMetrics", QMetaType::QStringList, texts({"networkUp", "batteryPower"})},
        {"menuBarShowIcon", QMetaType::Bool, false},
        {"menuBarFontSize", QMetaType::Double, 13.0},
        {"downloadsThresholdMB", QMetaType::LongLong, qint64(750)},
        {"menuBarExpandedDetails", QMetaType::Bool, false},
        {"temperatureSource", QMetaType::QString, QStringLiteral("max")},
        {"menuBarSensorID", QMetaType::QString, QStringLiteral("coretemp/Package id 0")},
    };
    for (const auto& w : written) {
        const QVariant value = defaults.value(QString::fromLatin1(w.key));
        // The type needs its own check, because QVariant compares numbers across types: an integer
        // 13 would equal the expected 13.0 on the next line.
        EXPECT_EQ(value.typeId(), w.type) << w.key;
        EXPECT_EQ(value, w.value) << w.key;
    }

    // The raw table covers only some of the settings; this store covers them all, by way of the
    // same conversions a normal start uses.
    const SettingsStore store(defaults);
    EXPECT_EQ(store.appearance(), AppearanceMode::dark);
    EXPECT_TRUE(store.autoScanOnLaunch());
    EXPECT_EQ(store.removalMode(), RemovalMode::permanentDelete);
    EXPECT_TRUE(store.advancedMode());
    EXPECT_TRUE(store.showRiskyItems());
    EXPECT_TRUE(store.menuBarMonitor());
    EXPECT_EQ(store.menuBarMetrics(), (Metrics{MenuBarMetric::networkUp, MenuBarMetric::batteryPower}));
    EXPECT_EQ(store.menuBarDisplayStyle(), MenuBarDisplayStyle::compact);
    EXPECT_EQ(store.menuBarRefreshRate(), MenuBarRefreshRate::fast);
    EXPECT_FALSE(store.menuBarShowIcon());
    EXPECT_TRUE(store.menuBarMemoryBytes());
    EXPECT_TRUE(store.menuBarDiskPercent());
    EXPECT_TRUE(store.menuBarFahrenheit());
    EXPECT_TRUE(store.menuBarSeparators());
    EXPECT_EQ(store.menuBarSensorID(), QStringLiteral("coretemp/Package id 0"));
    EXPECT_EQ(store.menuBarFontSize(), 13);
    EXPECT_FALSE(store.menuBarExpandedDetails());
    EXPECT_EQ(store.downloadsThresholdMB(), 750);
    EXPECT_EQ(store.temperatureSource(), TemperatureSource::max);
}

namespace {

// Gives each metric test a store with a write counter and a signal spy. Members are built in the
// order of their declaration, and the store needs the defaults, as the spy needs the store, so the
// three must not be reordered.
class MetricOperations : public ::testing::Test {
protected:
    void SetUp() override { m_defaults.writes = 0; }
    // Puts a list in place through the ordinary setter, which writes and notifies, then clears
    // both counts. Later expectations thus cover only what follows this call. The setter does not
    // check the list, so tests can also start from repeated metrics.
    void start(const Metrics& metrics)
    {
        m_store.setMenuBarMetrics(metrics);
        m_defaults.writes = 0;
        m_spy.clear();
    }
    // Reads from the latest write. After start() that is the starting list, so an operation that
    // writes nothing leaves that list visible here; check the counter as well.
    QStringList written() const { return m_defaults.lastPersisted.value(QStringLiteral("menuBarMetrics")).toStringList(); }

    CountingDefaults m_defaults;
    SettingsStore m_store{m_defaults};
    QSignalSpy m_spy{&m_store, &SettingsStore::menuBarMetricsChanged};
};

} // namespace

// The offset is added to the metric's index and the two entries trade places: memory at 1 with -1
// goes to 0, and cpu takes 1. One move makes one write and one signal.
TEST_F(MetricOperations, MoveSwapsWithTheNeighbour)
{
    start(kDefaultMetrics);
    m_store.moveMenuBarMetric(MenuBarMetric::memory, -1);
    EXPECT_EQ(m_store.menuBarMetrics(), (Metrics{MenuBarMetric::memory, MenuBarMetric::cpu, MenuBarMetric::temperature}));
    EXPECT_EQ(written(), texts({"memory", "cpu", "temperature"}));
    EXPECT_EQ(m_spy.size(), 1);
    EXPECT_EQ(m_defaults.writes, 1);

    m_store.moveMenuBarMetric(MenuBarMetric::memory, 2);   // two places: swaps with the last
    // Memory goes from 0 to 2 and temperature from 2 to 0, while cpu stays in the middle. Shifting
    // the entries along instead would have put cpu first.
    EXPECT_EQ(m_store.menuBarMetrics(), (Metrics{MenuBarMetric::temperature, MenuBarMetric::cpu, MenuBarMetric::memory}));
}

// The targets are -1 for cpu, 3 for temperature and 3 again for cpu, all outside indexes 0 to 2,
// and battery is not in the list. A target is refused, not clamped to the nearest end, and no
// signal or write follows.
TEST_F(MetricOperations, MoveOutOfBoundsOrOfAnAbsentMetricDoesNothing)
{
    start(kDefaultMetrics);
    m_store.moveMenuBarMetric(MenuBarMetric::cpu, -1);
    m_store.moveMenuBarMetric(MenuBarMetric::temperature, 1);
    m_store.moveMenuBarMetric(MenuBarMetric::battery, 1);
    m_store.moveMenuBarMetric(MenuBarMetric::cpu, 3);
    EXPECT_EQ(m_store.menuBarMetrics(), kDefaultMetrics);
    EXPECT_EQ(m_spy.size(), 0);
    EXPECT_EQ(m_defaults.writes, 0);
}

// Enabling appends at the end and does nothing when the metric is already shown or four are shown.
// Unlike a direct assignment, it keeps the limit that loading enforces.
TEST_F(MetricOperations, AddingAppendsUpToFourDistinctMetrics)
{
    start(kDefaultMetrics);
    m_store.setMenuBarMetricEnabled(MenuBarMetric::cpu, true);   // already shown
    EXPECT_EQ(m_defaults.writes, 0);
    m_store.setMenuBarMetricEnabled(MenuBarMetric::networkDown, true);
    EXPECT_EQ(m_store.menuBarMetrics().last(), MenuBarMetric::networkDown);
    EXPECT_EQ(m_defaults.writes, 1);
    m_store.setMenuBarMetricEnabled(MenuBarMetric::battery, true);   // a fifth
    EXPECT_EQ(m_store.menuBarMetrics().size(), 4);
    EXPECT_EQ(m_defaults.writes, 1);
    // Of the three calls only the one for networkDown changed the list, so there is one signal to
    // match the one write.
    EXPECT_EQ(m_spy.size(), 1);
}

// Disabling takes a metric out unless that would leave the list empty, since an empty stored list
// would load as the defaults.
TEST_F(MetricOperations, RemovingKeepsAtLeastOne)
{
    start({MenuBarMetric::battery});
    m_store.setMenuBarMetricEnabled(MenuBarMetric::battery, false);
    EXPECT_EQ(m_store.menuBarMetrics(), Metrics{MenuBarMetric::battery});
    EXPECT_EQ(m_defaults.writes, 0);

    start(kDefaultMetrics);
    m_store.setMenuBarMetricEnabled(MenuBarMetric::memory, false);
    EXPECT_EQ(m_store.menuBarMetrics(), (Metrics{MenuBarMetric::cpu, MenuBarMetric::temperature}));
    // Removing an absent metric still assigns and writes the unchanged list.
    m_store.setMenuBarMetricEnabled(MenuBarMetric::battery, false);
    EXPECT_EQ(m_store.menuBarMetrics(), (Metrics{MenuBarMetric::cpu, MenuBarMetric::temperature}));
    // Both removals count, the one of memory and the one of the absent battery, because start()
    // cleared the counter before them.
    EXPECT_EQ(m_defaults.writes, 2);
    EXPECT_EQ(m_spy.size(), 2);

    // A repeated metric assigned directly is removed everywhere, but never down to nothing.
    start({MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::cpu});
    m_store.setMenuBarMetricEnabled(MenuBarMetric::cpu, false);
    EXPECT_EQ(m_store.menuBarMetrics(), Metrics{MenuBarMetric::memory});
    // The guard has to look at what would remain, not at the present length: this list has two
    // entries, yet removing cpu would leave none, so it stays as it is.
    start({MenuBarMetric::cpu, MenuBarMetric::cpu});
    m_store.setMenuBarMetricEnabled(MenuBarMetric::cpu, false);
    EXPECT_EQ(m_store.menuBarMetrics(), (Metrics{MenuBarMetric::cpu, MenuBarMetric::cpu}));
}

// The result is what the list does not show, in the fixed order of the metrics and not in the
// order of display. With three of nine shown, six remain.
TEST_F(MetricOperations, AvailableMetricsFollowCaseOrder)
{
    start(kDefaultMetrics);
    EXPECT_EQ(m_store.availableMenuBarMetrics(),
              (Metrics{MenuBarMetric::diskFree, MenuBarMetric::networkDown, MenuBarMetric::networkUp,
                       MenuBarMetric::battery, MenuBarMetric::batteryPower, MenuBarMetric::systemPower}));
    // Systempower is shown first here, but the remaining metrics still begin with memory, the
    // first one in the fixed order that is not shown.
    start({MenuBarMetric::systemPower, MenuBarMetric::cpu});
    EXPECT_EQ(m_store.availableMenuBarMetrics().first(), MenuBarMetric::memory);
    EXPECT_FALSE(m_store.availableMenuBarMetrics().contains(MenuBarMetric::systemPower));
}

// Raw values are what the defaults store, so each must convert back to its own case; a changed raw
// value would make stored settings fall back to their defaults.
TEST(SettingsEnums, RawValuesAndTitleKeys)
{
    // Counts are pinned so that a new case makes this test fail until someone updates it here.
    EXPECT_EQ(allAppearanceModes().size(), 3u);
    EXPECT_EQ(allMenuBarMetrics().size(), 9u);
    EXPECT_EQ(allMenuBarDisplayStyles().size(), 3u);
    EXPECT_EQ(allMenuBarRefreshRates().size(), 4u);
    for (MenuBarMetric m : allMenuBarMetrics())
        EXPECT_EQ(menuBarMetricFromRawValue(rawValue(m)), m);
    for (AppearanceMode m : allAppearanceModes())
        EXPECT_EQ(appearanceModeFromRawValue(rawValue(m)), m);
    for (MenuBarDisplayStyle m : allMenuBarDisplayStyles())
        EXPECT_EQ(menuBarDisplayStyleFromRawValue(rawValue(m)), m);
    for (MenuBarRefreshRate m : allMenuBarRefreshRates())
        EXPECT_EQ(menuBarRefreshRateFromRawValue(rawValue(m)), m);
    // The match is exact, so a different case gives no metric at all instead of cpu.
    EXPECT_EQ(menuBarMetricFromRawValue(QStringLiteral("CPU")), std::nullopt);

    // The keys that do not follow the pattern of their neighbours.
    EXPECT_EQ(titleKey(MenuBarMetric::batteryPower), QStringLiteral("power.batteryWatts"));
    EXPECT_EQ(titleKey(MenuBarMetric::systemPower), QStringLiteral("power.system"));
    EXPECT_EQ(titleKey(MenuBarDisplayStyle::valuesOnly), QStringLiteral("menubar.valuesOnly"));
    EXPECT_EQ(titleKey(MenuBarMetric::diskFree), QStringLiteral("menubar.metric.diskFree"));
    EXPECT_EQ(titleKey(MenuBarRefreshRate::efficient), QStringLiteral("menubar.refresh.efficient"));
    EXPECT_EQ(titleKey(AppearanceMode::light), QStringLiteral("appearance.light"));
    // Compared with the result of localized() and not with a fixed text, so the check does not
    // depend on the language in use.
    EXPECT_EQ(title(MenuBarDisplayStyle::compact), localized(QStringLiteral("menubar.style.compact")));
}
} // namespace settingsstoretest

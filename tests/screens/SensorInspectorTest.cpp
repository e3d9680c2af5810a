/*
 * Tests the temperature list in two layers: the plain functions that filter, order, stripe and
 * label readings and widen their ranges, then the SensorInspector widget that shows the outcome.
 * Readings and snapshots are built by hand, so no result depends on the sensors of the machine.
 * The case table feeds visibleReadings and compares the names it returns, in order. The widget
 * tests change the query, the switch or the ranges and then read back rows, headings and message.
 * Expected headings and messages are looked up through localized(), not spelled out in one
 * language.
 */
#include "screens/monitors/SensorInspector.h"
#include "screens/monitors/SensorReadings.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CheckBox.h"

#include <QLineEdit>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace sensorinspectortest {
namespace {

// Most cases need only a name and a temperature. An empty id and an absent channel are the
// defaults, and the range and label tests rely on both meaning "none".
TemperatureReading reading(const char* name, double celsius, const char* id = "", std::optional<qint64> channel = {})
{
    // Decoded as UTF-8 because the case table writes accented letters as raw bytes, such as
    // \xc3\xa9.
    return TemperatureReading{QString::fromUtf8(name), celsius, QString::fromUtf8(id), channel};
}

// Adds "@id" where a reading has an id, so that readings with the same name stay distinguishable:
// three named "Core" become "Core@c", "Core@b" and "Core@a", and a wrong order among them shows.
QStringList namesOf(const std::vector<TemperatureReading>& readings)
{
    QStringList names;
    for (const TemperatureReading& r : readings)
        names << r.name + (r.sensorID.isEmpty() ? QString() : QLatin1Char('@') + r.sensorID);
    return names;
}

struct VisibleCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<TemperatureReading> readings;
    const char* query;
    // False orders by name, true by falling temperature.
    bool hottestFirst;
    // In the form namesOf gives, so a case whose readings have ids must list them as "name@id".
    QStringList expected;
};

class VisibleReadingsTable : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleReadingsTable, FiltersByNameAndOrdersStably)
{
    const VisibleCase& c = GetParam();
    EXPECT_EQ(namesOf(visibleReadings(c.readings, QString::fromUtf8(c.query), c.hottestFirst)), c.expected);
}

// Where the sort key ties, the input order decides: "Core" at 40, 60 and 40 with ids b, c, a gives
// c, then b before a, so the id must not break the tie. Digits inside names count as numbers,
// giving x1, x2, x10, where comparing characters would put x10 ahead of x2. The literal
// "Au\xc3\x9f" "en" is split because a hex escape takes in each hex digit that follows, and the
// "e" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Sensors, VisibleReadingsTable,
    ::testing::Values(
        VisibleCase{"NoReadings", {}, "cpu", false, {}},
        VisibleCase{"NoMatch", {reading("CPU Package", 50), reading("GPU Edge", 40)}, "nvme", false, {}},
        VisibleCase{"EmptyQueryKeepsAll", {reading("b", 1), reading("a", 2)}, "", false, {"a", "b"}},
        VisibleCase{"LowerCaseQueryOnCapitals",
                    {reading("CPU Package", 50), reading("GPU Edge", 40), reading("Acpitz", 30)},
                    "cpu",
                    false,
                    {"CPU Package"}},
        // Letters compare as the language compares them: case aside, accents significant, an
        // accent typed as a letter and a combining mark finding the composed one.
        VisibleCase{"AccentsCountCaseDoesNot",
                    {reading("Temp\xc3\xa9rature CPU", 50), reading("Temperature GPU", 40)},
                    "TEMP\xc3\x89RATURE",
                    false,
                    {"Temp\xc3\xa9rature CPU"}},
        VisibleCase{"PlainLettersMissAnAccent",
                    {reading("Temp\xc3\xa9rature CPU", 50), reading("Temperature GPU", 40)},
                    "temperature",
                    false,
                    {"Temperature GPU"}},
        VisibleCase{"AccentWrittenEitherWay",
                    {reading("Temp\xc3\xa9rature CPU", 50), reading("Temperature GPU", 40)},
                    "tempe\xcc\x81rature",
                    false,
                    {"Temp\xc3\xa9rature CPU"}},
        VisibleCase{"SharpSAndDoubleS", {reading("Au\xc3\x9f" "en", 20), reading("Innen", 30)}, "AUSSEN", false, {"Au\xc3\x9f" "en"}},
        // Taken as typed: a blank is not trimmed away, so it finds only names holding one.
        VisibleCase{"QueryOfBlanks", {reading("CPU Package", 50), reading("acpitz", 30)}, " ", false, {"CPU Package"}},
        VisibleCase{"TwoBlanksFindNone", {reading("CPU Package", 50)}, "  ", false, {}},
        VisibleCase{"EqualTemperaturesKeepSnapshotOrder",
                    {reading("Core", 40, "b"), reading("Core", 60, "c"), reading("Core", 40, "a")},
                    "",
                    true,
                    {"Core@c", "Core@b", "Core@a"}},
        VisibleCase{"HottestFirst",
                    {reading("a", 40), reading("b", 71.5), reading("c", 71.4)},
                    "",
                    true,
                    {"b", "c", "a"}},
        VisibleCase{"NumbersCompareByValue",
                    {reading("sensor x10", 1), reading("Sensor x2", 2), reading("sensor x1", 3)},
                    "",
                    false,
                    {"sensor x1", "Sensor x2", "sensor x10"}},
        VisibleCase{"EqualNamesKeepSnapshotOrder",
                    {reading("Core", 1, "z"), reading("Core", 2, "a")},
                    "",
                    false,
                    {"Core@z", "Core@a"}},
        // Neither the channel nor the sensor id is searched.
        VisibleCase{"ChannelDigitsNotSearched", {reading("Core", 40, "hwmon:coretemp:3", 3)}, "3", false, {}},
        VisibleCase{"SensorIdNotSearched", {reading("Core", 40, "hwmon:coretemp")}, "hwmon", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A range is kept under the sensor's id, or under its name when the id is empty. Two readings of
// chip:1 in one snapshot, 50 and 44, already give 44 to 50.
TEST(SensorRanges, WidenWithinASnapshotKeyByNameWithoutIdAndOutliveTheirSensor)
{
    SensorRanges ranges;
    widenRanges(ranges, {reading("Core", 50, "chip:1"), reading("Core", 44, "chip:1"), reading("acpitz", 30)});
    EXPECT_EQ(ranges.at(QStringLiteral("chip:1")), (TemperatureRange{44, 50}));
    EXPECT_EQ(ranges.at(QStringLiteral("acpitz")), (TemperatureRange{30, 30}));

    widenRanges(ranges, {reading("Core", 47, "chip:1")});   // inside: nothing narrows
    EXPECT_EQ(ranges.at(QStringLiteral("chip:1")), (TemperatureRange{44, 50}));
    EXPECT_EQ(ranges.at(QStringLiteral("acpitz")), (TemperatureRange{30, 30}));   // gone, kept
    // Above the old maximum: only that end moves, from 50 to 52.5, and the minimum stays 44.
    widenRanges(ranges, {reading("Core", 52.5, "chip:1")});
    EXPECT_EQ(ranges.at(QStringLiteral("chip:1")), (TemperatureRange{44, 52.5}));
    // Readings that share an id share one entry, so four readings of chip:1 and one of acpitz
    // leave two.
    EXPECT_EQ(ranges.size(), 2u);
}

TEST(SensorStripes, FollowPositionsAndARepeatTakesItsFirst)
{
    const TemperatureReading a = reading("a", 1), b = reading("b", 2);
    // Counted from 0, even positions are striped: a at 0 and c at 4, but not b at 1. The repeats
    // at 2 and 3 would get the same stripes from their own positions, so this list alone cannot
    // show that a repeat follows its first; the next one does.
    EXPECT_EQ(readingStripes({a, b, a, b, reading("c", 3)}), (std::vector<bool>{true, false, true, false, true}));
    // The second "a" sits at an odd position but is striped as the first one is.
    EXPECT_EQ(readingStripes({b, a, a}), (std::vector<bool>{true, false, false}));
}

TEST(SensorLabel, AddsTheChannelAfterAMiddleDot)
{
    EXPECT_EQ(readingLabel(reading("Core", 40, "", 3)), QStringLiteral("Core \u00B7 3"));
    EXPECT_EQ(readingLabel(reading("Core", 40)), QStringLiteral("Core"));
}

TemperatureSnapshot snapshotOf(std::vector<TemperatureReading> readings)
{
    TemperatureSnapshot snapshot;
    // Counted before the move below, after which the parameter's size no longer tells how many
    // readings there were.
    snapshot.sensorCount = qint64(readings.size());
    snapshot.readings = std::move(readings);
    return snapshot;
}

TEST(SensorInspectorView, WithoutReadingsSaysSoWhateverTheQuery)
{
    SensorInspector inspector(TemperatureSnapshot::empty(), {});
    EXPECT_EQ(inspector.headerText(), localizedFormat(QStringLiteral("sensor.list"), {qint64(0)}));
    EXPECT_EQ(inspector.columnHeadings(),
              (QStringList{localized(QStringLiteral("sensor.name")), localized(QStringLiteral("sensor.current"))}));
    EXPECT_TRUE(inspector.rowTexts().empty());
    EXPECT_EQ(inspector.message(), localized(QStringLiteral("dash.temp.unsupported")));
    // Having no readings at all outranks having no match: a query must not turn this message into
    // "no results".
    inspector.setQuery(QStringLiteral("cpu"));
    EXPECT_EQ(inspector.message(), localized(QStringLiteral("dash.temp.unsupported")));
}

TEST(SensorInspectorView, NoMatchCountsEveryReadingAndSaysNoResults)
{
    SensorInspector inspector(snapshotOf({reading("CPU", 50), reading("GPU", 40)}), {});
    // QLineEdit::setText emits textChanged but not textEdited, so a filter following textEdited
    // alone would keep both rows here.
    inspector.searchField()->setText(QStringLiteral("nvme"));   // as typed by the user
    EXPECT_TRUE(inspector.rowTexts().empty());
    EXPECT_EQ(inspector.message(), localized(QStringLiteral("sensor.noResults")));
    // The header still says 2 with no row shown: it counts the snapshot, not the matches.
    EXPECT_EQ(inspector.headerText(), localizedFormat(QStringLiteral("sensor.list"), {qint64(2)}));
    inspector.setQuery({});
    EXPECT_EQ(inspector.rowTexts().size(), 2u);
    EXPECT_TRUE(inspector.message().isEmpty());
}

TEST(SensorInspectorView, RangesAddColumnsAndAMissingEntryShowsDashes)
{
    // One key is an id and the other a name, matching how widenRanges files them. The nvme reading
    // below has the id nvme:1 and no entry here.
    const SensorRanges ranges{{QStringLiteral("chip:1"), {38.25, 61}}, {QStringLiteral("acpitz"), {27.8, 30}}};
    SensorInspector inspector(
        snapshotOf({reading("CPU", 50, "chip:1", 2), reading("acpitz", 29), reading("nvme", 35, "nvme:1")}), ranges);
    EXPECT_EQ(inspector.columnHeadings().size(), 4);
    // Ordered by name with case aside, so acpitz comes before CPU although the snapshot lists CPU
    // first.
    const std::vector<SensorInspector::RowText> rows = inspector.rowTexts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (SensorInspector::RowText{QStringLiteral("acpitz"), formatMeasurement(29, QStringLiteral("°C"), 1),
                                                 formatMeasurement(27.8, QStringLiteral("°C"), 1),
                                                 formatMeasurement(30, QStringLiteral("°C"), 1), true}));
    EXPECT_EQ(rows[1].label, QStringLiteral("CPU \u00B7 2"));
    EXPECT_EQ(rows[1].minimum, formatMeasurement(38.25, QStringLiteral("°C"), 1));
    EXPECT_EQ(rows[1].maximum, formatMeasurement(61, QStringLiteral("°C"), 1));
    EXPECT_FALSE(rows[1].striped);
    // Without a recorded range the row shows dashes; its current 35 does not stand in for either
    // end.
    EXPECT_EQ(rows[2].minimum, QStringLiteral("—"));
    EXPECT_EQ(rows[2].maximum, QStringLiteral("—"));

    // The sheet's form: two columns only.
    inspector.setRanges({});
    EXPECT_EQ(inspector.columnHeadings().size(), 2);
    // With no ranges at all the text is empty, unlike the dash of a single missing entry.
    EXPECT_TRUE(inspector.rowTexts()[0].minimum.isEmpty());
}

TEST(SensorInspectorView, SwitchingReordersAndRestripesAtOnce)
{
    SensorInspector inspector(snapshotOf({reading("a", 30), reading("b", 70), reading("c", 50)}), {});
    // Reads the rows afresh at each call and marks a striped one with "*", so one comparison
    // covers both order and stripes.
    auto labels = [&] {
        QStringList result;
        for (const auto& row : inspector.rowTexts())
            result << row.label + (row.striped ? QStringLiteral("*") : QString());
        return result;
    };
    EXPECT_EQ(labels(), (QStringList{"a*", "b", "c*"}));
    inspector.hottestSwitch()->click();
    EXPECT_TRUE(inspector.hottestFirst());
    // By temperature the order is b 70, c 50, a 30. Stripes belong to the place in the shown list,
    // not to the sensor: c loses its stripe on moving to the middle and b gains one at the top.
    EXPECT_EQ(labels(), (QStringList{"b*", "c", "a*"}));
    inspector.setQuery(QStringLiteral("A"));
    EXPECT_EQ(labels(), (QStringList{"a*"}));
}

} // namespace
} // namespace sensorinspectortest

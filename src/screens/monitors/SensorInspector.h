#pragma once

#include "models/TemperatureSnapshot.h"
#include "screens/monitors/SensorReadings.h"

#include <QWidget>

#include <vector>

class CheckBox;
class QLineEdit;
class QVBoxLayout;
class ThemedLabel;
class SensorRow;

// Every temperature reading of one snapshot: a header counting them with a hottest-first
// switch, a search field, column headings, one row per reading with its temperature and, when
// the embedding screen keeps them, the lowest and highest value seen, and a note. The query and
// the switch are the inspector's own and last as long as it does; it reads no service, its
// owner hands it every new snapshot and ranges.
class SensorInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kValueColumnWidth = 82;

    SensorInspector(const TemperatureSnapshot& snapshot, const SensorRanges& ranges, QWidget* parent = nullptr);
    ~SensorInspector() override;

    void setSnapshot(const TemperatureSnapshot& snapshot);
    void setRanges(const SensorRanges& ranges);
    void setQuery(const QString& query);
    void setHottestFirst(bool hottestFirst);

    const TemperatureSnapshot& snapshot() const { return m_snapshot; }
    const SensorRanges& ranges() const { return m_ranges; }
    QString query() const;
    bool hottestFirst() const;
    // The rows shown, in order, from the current snapshot, query and switch.
    std::vector<TemperatureReading> visibleReadings() const;

    // For tests and pictures: what the rows show and how they are striped.
    struct RowText {
        QString label;
        QString current;
        QString minimum;   // empty without ranges
        QString maximum;
        bool striped = false;

        bool operator==(const RowText&) const = default;
    };
    std::vector<RowText> rowTexts() const;
    QString headerText() const;
    // The headings in order: name, current, and min and max only with ranges.
    QStringList columnHeadings() const;
    // The message under an empty list; empty while rows show.
    QString message() const;
    QLineEdit* searchField() const { return m_search; }
    CheckBox* hottestSwitch() const { return m_hottest; }

private:
    void redraw();

    TemperatureSnapshot m_snapshot;
    SensorRanges m_ranges;
    ThemedLabel* m_header = nullptr;
    CheckBox* m_hottest = nullptr;
    QLineEdit* m_search = nullptr;
    ThemedLabel* m_nameHeading = nullptr;
    ThemedLabel* m_currentHeading = nullptr;
    ThemedLabel* m_minHeading = nullptr;
    ThemedLabel* m_maxHeading = nullptr;
    QVBoxLayout* m_list = nullptr;
    std::vector<SensorRow*> m_rows;
    ThemedLabel* m_message = nullptr;
};

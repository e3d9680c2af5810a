#pragma once

#include <QFont>
#include <QString>
#include <QVBoxLayout>

#include <vector>

class ThemedLabel;
class UsageBar;

// One processor's line: "Core N" counted from 1, its load and the load as a percentage (the
// text is limited to 100 %, the fraction is not).
struct CoreLoadLine {
    QString label;
    double fraction = 0;
    QString percent;

    bool operator==(const CoreLoadLine&) const = default;
};

// One line per processor, in order; none without per-processor loads.
std::vector<CoreLoadLine> coreLoadLines(const std::vector<double>& loads);

// The per-processor rows: a label, a usage bar and the percentage, one row per processor. The
// processor monitor and the dashboard's detail sheet show the same rows, each at its own size.
class CoreLoadRows : public QVBoxLayout {
public:
    struct Look {
        QFont font;
        int labelWidth = 0;
        int percentWidth = 0;
        qreal barHeight = 0;
        int rowSpacing = 0;    // between rows
        int itemSpacing = 0;   // between the label, the bar and the percentage
    };

    explicit CoreLoadRows(const Look& look);

    // Shows one row per load; the rows are made again only when the count changes.
    void setLoads(const std::vector<double>& loads);

    // In processor order.
    const std::vector<ThemedLabel*>& labels() const { return m_labels; }
    const std::vector<UsageBar*>& bars() const { return m_bars; }
    const std::vector<ThemedLabel*>& percents() const { return m_percents; }

private:
    void rebuild(std::size_t count);

    Look m_look;
    std::vector<ThemedLabel*> m_labels;
    std::vector<UsageBar*> m_bars;
    std::vector<ThemedLabel*> m_percents;
};

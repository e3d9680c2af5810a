#pragma once

#include "ui/Card.h"
#include "ui/ThemeColor.h"

#include <functional>

class FitLabel;
class QVBoxLayout;
#include <optional>
#include <vector>

// A live metric on a standard card: icon tile and title with an optional trend chip, a big
// figure with an optional unit, a sparkline of recent samples or a usage bar, and at the foot a
// status line with a coloured dot or a caption. With an action the whole card is a button.
class MetricCard : public Card {
    Q_OBJECT
public:
    struct Trend {
        bool up = true;
        QString text;
        bool positiveWhenDown = false;
    };
    struct Fields {
        QString title;
        QString icon;
        ThemeColor tint;
        QString value;
        std::optional<QString> unit;
        std::optional<QString> caption;
        std::optional<double> progress;
        std::optional<std::vector<double>> samples;
        std::optional<QString> statusText;
        std::optional<ThemeColor> statusColor;
        std::optional<Trend> trend;
        std::function<void()> action;
    };

    enum class Graph { none, sparkline, usageBar };
    // A sparkline for more than one sample, else a usage bar for a progress, else nothing.
    static Graph graphFor(const std::optional<std::vector<double>>& samples, const std::optional<double>& progress);
    enum class Foot { none, status, caption };
    static Foot footFor(const Fields& fields);
    // The usage bar's colour: the status colour, else the card's tint (never the usage rule).
    static ThemeColor barTint(const Fields& fields);

    static constexpr int kMinimumContentHeight = 148;

    explicit MetricCard(Fields fields, QWidget* parent = nullptr);
    // New figures, samples or status; the card keeps its hover state.
    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }

    QWidget* graph() const { return m_graph; }
    bool showsActionHint() const { return m_hint != nullptr; }
    QWidget* actionHint() const { return m_hint; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // `previous`: the fields shown so far; the header and the foot are rebuilt only when what
    // they show changed (a monitor sets new fields every sample). None: everything is built.
    void rebuild(const Fields* previous = nullptr);
    void buildHeader();
    void updateFigureAndGraph();
    void buildFoot();
    // The foot's new texts and colour on the widgets it has; false when it has none to take them.
    bool updateFoot();

    Fields m_fields;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    FitLabel* m_value = nullptr;
    FitLabel* m_unit = nullptr;
    Graph m_graphKind = Graph::none;
    QWidget* m_graph = nullptr;
    QWidget* m_foot = nullptr;
    QWidget* m_footDot = nullptr;
    FitLabel* m_footText = nullptr;
    QWidget* m_hint = nullptr;
};

/*
 * Shows a snapshot's readings as a filtered, ordered list of row widgets. A new snapshot, new
 * ranges, typed text and a toggled box all end in redraw(), which works out the visible readings
 * afresh and fits the existing rows to them by position. The query and the order live only in the
 * input widgets: their setters change the widget, and its signal brings about the redraw. An empty
 * range map hides the lowest and highest columns in the headings and the rows alike.
 */
#include "screens/monitors/SensorInspector.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CheckBox.h"
#include "ui/DisplayText.h"
#include "ui/SearchField.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Takes an optional so that a sensor without a recorded range goes through the same formatting as
// a measured value, with one decimal.
QString celsiusText(std::optional<double> value)
{
    return formatMeasurement(value, QStringLiteral("°C"), 1);
}

// Headings and row values are both built here: the shared fixed width keeps the columns aligned
// without a grid, and the trailing edge lines up the digits.
ThemedLabel* valueColumn(const QFont& font, const ThemeColor& color)
{
    auto* label = new ThemedLabel({}, font, color);
    label->setFixedWidth(SensorInspector::kValueColumnWidth);
    label->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

// One reading: its label taking the free width, then the current value and, with ranges, the
// lowest and highest; a faint band behind the rows at even positions.
class SensorRow : public QWidget {
public:
    SensorRow()
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 10, 8, 10);
        line->setSpacing(12);
        m_label = new ThemedLabel({}, Theme::monospaceFont(12), Theme::textPrimary());
        m_label->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_label->setCursor(Qt::IBeamCursor);
        // Ignoring the label's own width hint keeps a long sensor name from forcing the row wider;
        // the stretch below gives it whatever the value columns leave.
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(m_label, 1);
        const QFont valueFont = Theme::monospaceFont(12, QFont::Medium);
        m_current = valueColumn(valueFont, Theme::textPrimary());
        m_minimum = valueColumn(valueFont, Theme::textPrimary());
        m_maximum = valueColumn(valueFont, Theme::textPrimary());
        line->addWidget(m_current);
        line->addWidget(m_minimum);
        line->addWidget(m_maximum);
    }

    // Fills the row for whichever reading now holds its position, since rows are reused between
    // redraws. The name hides QWidget::show(), so this call does not change the visibility of the
    // row itself.
    void show(const SensorInspector::RowText& text, bool withRanges)
    {
        // Unchanged texts are left alone, so a selection survives the next sample.
        setText(m_label, text.label);
        setText(m_current, text.current);
        setText(m_minimum, text.minimum);
        setText(m_maximum, text.maximum);
        m_minimum->setVisible(withRanges);
        m_maximum->setVisible(withRanges);
        if (text.striped != m_striped) {
            m_striped = text.striped;
            update();
        }
    }

    SensorInspector::RowText text() const
    {
        // isVisibleTo() asks whether the label is hidden within the row, so the answer holds even
        // while the window is off screen, where isVisible() would be false. Hidden columns read as
        // empty.
        return {m_label->text(), m_current->text(), m_minimum->isVisibleTo(this) ? m_minimum->text() : QString(),
                m_maximum->isVisibleTo(this) ? m_maximum->text() : QString(), m_striped};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_striped)
            return;
        QPainter painter(this);
        // The colour is resolved on each paint, so the band follows the scheme in force at that
        // moment.
        painter.fillRect(rect(), Theme::textSecondary().resolve(schemeOf(*this), 0.045));
    }

private:
    static void setText(ThemedLabel* label, const QString& text)
    {
        if (label->text() != text)
            label->setText(text);
    }

    ThemedLabel* m_label = nullptr;
    ThemedLabel* m_current = nullptr;
    ThemedLabel* m_minimum = nullptr;
    ThemedLabel* m_maximum = nullptr;
    bool m_striped = false;
};

// Builds the fixed parts, connects the inputs and leaves all content that depends on the data to
// one redraw(). That call has to come last, because it reads the search field and the box and
// writes to the labels created above it.
SensorInspector::SensorInspector(const TemperatureSnapshot& snapshot, const SensorRanges& ranges, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_ranges(ranges)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    m_header = new ThemedLabel({}, Theme::fontHeadline(), Theme::textPrimary());
    header->addWidget(m_header, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_hottest = new CheckBox(localized(QStringLiteral("sensor.hottest")));
    m_hottest->setFont(Theme::fontCallout());
    header->addWidget(m_hottest, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_search = new SearchField(localized(QStringLiteral("sensor.search")));
    column->addWidget(m_search);

    // The headings share the rows' side padding, so their columns line up.
    auto* headings = new QHBoxLayout;
    headings->setContentsMargins(8, 0, 8, 0);
    headings->setSpacing(12);
    m_nameHeading = new ThemedLabel(localized(QStringLiteral("sensor.name")), Theme::fontCallout(), Theme::textSecondary());
    m_nameHeading->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    headings->addWidget(m_nameHeading, 1);
    m_currentHeading = valueColumn(Theme::fontCallout(), Theme::textSecondary());
    m_currentHeading->setText(localized(QStringLiteral("sensor.current")));
    m_minHeading = valueColumn(Theme::fontCallout(), Theme::textSecondary());
    m_minHeading->setText(localized(QStringLiteral("sensor.min")));
    m_maxHeading = valueColumn(Theme::fontCallout(), Theme::textSecondary());
    m_maxHeading->setText(localized(QStringLiteral("sensor.max")));
    headings->addWidget(m_currentHeading);
    headings->addWidget(m_minHeading);
    headings->addWidget(m_maxHeading);
    column->addLayout(headings);

    // The rows and the empty message sit together, so the column's spacing does not part them.
    auto* listBox = new QVBoxLayout;
    listBox->setSpacing(0);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    listBox->addLayout(m_list);
    m_message = new ThemedLabel({}, Theme::fontBody(), Theme::textSecondary());
    m_message->setContentsMargins(0, 24, 0, 24);
    m_message->setWordWrap(true);
    m_message->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    listBox->addWidget(m_message);
    column->addLayout(listBox);

    auto* note = new ThemedLabel(localized(QStringLiteral("sensor.note")), Theme::fontCallout(), Theme::textSecondary());
    note->setWordWrap(true);
    note->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(note);

    // textChanged also fires for text set by code, unlike textEdited; setQuery() depends on this
    // to reach redraw().
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_hottest, &QCheckBox::toggled, this, [this] { redraw(); });
    redraw();
}

SensorInspector::~SensorInspector() = default;

void SensorInspector::setSnapshot(const TemperatureSnapshot& snapshot)
{
    // An equal snapshot changes nothing on screen, so the filtering and sorting are skipped.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    redraw();
}

void SensorInspector::setRanges(const SensorRanges& ranges)
{
    if (ranges == m_ranges)
        return;
    m_ranges = ranges;
    redraw();
}

void SensorInspector::setQuery(const QString& query)
{
    // Does not redraw by itself: the field signals only a real change, so setting the same query
    // again does nothing.
    m_search->setText(query);
}

void SensorInspector::setHottestFirst(bool hottestFirst)
{
    // As with the query, the redraw comes from the box's toggled signal, which stays silent when
    // the state is unchanged.
    m_hottest->setChecked(hottestFirst);
}

QString SensorInspector::query() const
{
    return m_search->text();
}

bool SensorInspector::hottestFirst() const
{
    return m_hottest->isChecked();
}

std::vector<TemperatureReading> SensorInspector::visibleReadings() const
{
    // The leading :: is needed: without it the name would resolve to this member function, which
    // takes no arguments.
    return ::visibleReadings(m_snapshot.readings, query(), hottestFirst());
}

void SensorInspector::redraw()
{
    const bool withRanges = !m_ranges.empty();
    // Counts the whole snapshot, not the matches, so typing a query leaves the number as it is.
    m_header->setText(localizedFormat(QStringLiteral("sensor.list"), {qint64(m_snapshot.readings.size())}));
    m_minHeading->setVisible(withRanges);
    m_maxHeading->setVisible(withRanges);

    const std::vector<TemperatureReading> visible = visibleReadings();
    const std::vector<bool> stripes = readingStripes(visible);
    // Only the surplus or shortfall at the end is deleted or created. Going from five visible
    // readings to three deletes the last two rows and refills the other three. Deleting a widget
    // also takes it out of its layout.
    while (m_rows.size() > visible.size()) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    while (m_rows.size() < visible.size()) {
        auto* row = new SensorRow;
        // The row is created without a parent; adding it to the layout makes it a child of the
        // inspector, which then owns it.
        m_list->addWidget(row);
        m_rows.push_back(row);
    }
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const TemperatureReading& reading = visible[i];
        RowText text{safeDisplayText(readingLabel(reading)), celsiusText(reading.celsius), {}, {}, stripes[i]};
        if (withRanges) {
            const auto range = m_ranges.find(reading.id());
            // A sensor can be missing from a map that is not empty; both of its columns then get
            // an absent value while the columns stay in place.
            text.minimum = celsiusText(range == m_ranges.end() ? std::nullopt : std::optional(range->second.lower));
            text.maximum = celsiusText(range == m_ranges.end() ? std::nullopt : std::optional(range->second.upper));
        }
        m_rows[i]->show(text, withRanges);
    }

    // An empty list has two causes with different messages: the snapshot holds no readings at all,
    // or it holds some and none match the query.
    if (visible.empty()) {
        m_message->setText(localized(m_snapshot.readings.empty() ? QStringLiteral("dash.temp.unsupported")
                                                                 : QStringLiteral("sensor.noResults")));
        m_message->show();
    } else {
        // Hiding alone would not do: message() returns the label's text whether or not it is
        // visible, and must be empty while rows show.
        m_message->clear();
        m_message->hide();
    }
}

std::vector<SensorInspector::RowText> SensorInspector::rowTexts() const
{
    std::vector<RowText> texts;
    // Read back from the widgets rather than worked out from the snapshot, so the result reflects
    // what redraw() really put there.
    for (const SensorRow* row : m_rows)
        texts.push_back(row->text());
    return texts;
}

QString SensorInspector::headerText() const
{
    return m_header->text();
}

QStringList SensorInspector::columnHeadings() const
{
    QStringList headings{m_nameHeading->text(), m_currentHeading->text()};
    // The two headings keep their text while hidden, so the ranges decide whether they are listed,
    // by the same test redraw() uses to show them.
    if (!m_ranges.empty())
        headings << m_minHeading->text() << m_maxHeading->text();
    return headings;
}

QString SensorInspector::message() const
{
    return m_message->text();
}

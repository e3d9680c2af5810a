#include "ui/MetricCard.h"

#include "ui/AccessiblePlace.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/Sparkline.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/TrendChip.h"
#include "ui/UsageBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// The status line's dot.
class Dot : public QWidget {
public:
    explicit Dot(const ThemeColor& color) : m_color(color) { setFixedSize(6, 6); }
    void setColor(const ThemeColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(schemeOf(*this)));
        p.drawEllipse(QRectF(rect()));
    }

private:
    ThemeColor m_color;
};

} // namespace

MetricCard::Graph MetricCard::graphFor(const std::optional<std::vector<double>>& samples,
                                       const std::optional<double>& progress)
{
    if (samples && samples->size() > 1)
        return Graph::sparkline;
    if (progress)
        return Graph::usageBar;
    return Graph::none;
}

MetricCard::Foot MetricCard::footFor(const Fields& fields)
{
    if (fields.statusText)
        return Foot::status;
    if (fields.caption)
        return Foot::caption;
    return Foot::none;
}

ThemeColor MetricCard::barTint(const Fields& fields)
{
    return fields.statusColor ? *fields.statusColor : fields.tint;
}

MetricCard::MetricCard(Fields fields, QWidget* parent)
    : Card(20, false, parent)
    , m_fields(std::move(fields))
{
    setHoverLift(true);
    setMinimumHeight(kMinimumContentHeight + 40);
    // A card with an action is a button: Return, Enter and Space act on a clean stroke.
    KeyboardAccess::actOnRelease(
        *this,
        [this](const QKeyEvent& key) -> std::optional<QVariant> {
            if (!m_fields.action || !KeyboardAccess::isPressKey(key))
                return std::nullopt;
            return QVariant(true);
        },
        [this](const QVariant&) {
            if (const std::function<void()> action = m_fields.action)
                action();
        });
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);   // the card's padding is its own margin
    m_column->setSpacing(12);

    // The figure stays one widget for the card's life, so a new value can roll in.
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    const QFont big = Theme::font(30, QFont::Bold);
    m_value = new FitLabel(QString(), big, Theme::textPrimary());
    m_value->setAnimatesChanges(true);
    valueRow->addWidget(m_value, 0, Qt::AlignBottom);
    m_unit = new FitLabel(QString(), Theme::fontBodyMedium(), Theme::textSecondary());
    m_unit->setMinimumScale(1);
    m_unit->setReadsInLayoutDirection(true);
    m_unit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_unit->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    valueRow->addWidget(m_unit, 0, Qt::AlignBottom);
    valueRow->addStretch(1);
    m_column->addLayout(valueRow);
    m_column->addStretch(1);
    rebuild();
}

namespace {

bool sameHeader(const MetricCard::Fields& a, const MetricCard::Fields& b)
{
    const auto trend = [](const std::optional<MetricCard::Trend>& t) {
        return t ? std::make_tuple(true, t->up, t->text, t->positiveWhenDown) : std::make_tuple(false, false, QString(), false);
    };
    return a.icon == b.icon && a.tint == b.tint && a.title == b.title && trend(a.trend) == trend(b.trend)
           && bool(a.action) == bool(b.action);
}

bool sameFoot(const MetricCard::Fields& a, const MetricCard::Fields& b)
{
    return MetricCard::footFor(a) == MetricCard::footFor(b) && a.statusText == b.statusText
           && a.statusColor == b.statusColor && a.caption == b.caption;
}

} // namespace

void MetricCard::setFields(Fields fields)
{
    const Fields previous = std::exchange(m_fields, std::move(fields));
    rebuild(&previous);
}

void MetricCard::rebuild(const Fields* previous)
{
    const bool header = !previous || !m_header || !sameHeader(*previous, m_fields);
    const bool foot = !previous || !sameFoot(*previous, m_fields);
    if (header)
        buildHeader();
    updateFigureAndGraph();
    // A foot of the same kind takes its new words and colour in place (the processor's status
    // changes with nearly every sample); only another kind of foot is built anew.
    if (foot && !(previous && footFor(*previous) == footFor(m_fields) && updateFoot()))
        buildFoot();
    setCursor(m_fields.action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_fields.action ? Qt::TabFocus : Qt::NoFocus);
    // A card that opens its details is heard as the button it is.
    AccessiblePlace::setRole(*this, m_fields.action ? QAccessible::Button : QAccessible::Grouping);
    // A screen reader hears the card as one control: its title and its figure, as they are now.
    QStringList spoken{m_fields.title, m_fields.value};
    if (m_fields.unit)
        spoken << *m_fields.unit;
    spoken.removeAll(QString());
    if (const QString name = spoken.join(QLatin1Char(' ')); name != accessibleName())
        setAccessibleName(name);
}

void MetricCard::buildHeader()
{
    // Header: rebuilt, it holds no state.
    delete m_header;
    m_header = new QWidget;
    m_hint = nullptr;
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new IconTile(m_fields.icon, m_fields.tint, 36));
    auto* title = new FitLabel(m_fields.title, Theme::font(13, QFont::Medium), Theme::textSecondary());
    title->setMinimumScale(1);
    header->addWidget(title, 1);
    if (m_fields.trend)
        header->addWidget(new TrendChip(m_fields.trend->up, m_fields.trend->text, m_fields.trend->positiveWhenDown));
    if (m_fields.action) {
        // Only a hint that the card can be pressed, kept quieter than the title; not announced.
        auto* hint = new SymbolView(u"arrow.up.right"_sym, fadedColor(Theme::textSecondary(), 0.7), 12);
        hint->setAccessibleName(QString());
        m_hint = hint;
        header->addWidget(hint);
    }
    m_column->insertWidget(0, m_header);
}

void MetricCard::updateFigureAndGraph()
{
    // Figure and unit: updated in place. The unit's box ends where the figure's does and its
    // text sits higher by the difference of the descents, so both share a baseline.
    m_value->setText(m_fields.value);
    m_unit->setVisible(m_fields.unit.has_value());
    if (m_fields.unit && (m_unit->text() != *m_fields.unit || m_unit->maximumWidth() == QWIDGETSIZE_MAX)) {
        m_unit->setText(*m_fields.unit);
        const int drop = QFontMetrics(m_value->font()).descent() - QFontMetrics(m_unit->font()).descent();
        m_unit->setFixedSize(m_unit->sizeHint().width(), m_unit->sizeHint().height() + std::max(0, drop));
    }

    // Graph: kept while its kind stays, so the bar eases and the line redraws in place.
    const Graph kind = graphFor(m_fields.samples, m_fields.progress);
    if (kind != m_graphKind) {
        delete m_graph;
        m_graph = nullptr;
        m_graphKind = kind;
        switch (kind) {
        case Graph::sparkline:
            m_graph = new Sparkline({}, Theme::accent(), 1.5);
            m_graph->setFixedHeight(28);
            break;
        case Graph::usageBar:
            m_graph = new UsageBar(0, 8, barTint(m_fields));
            break;
        case Graph::none:
            break;
        }
        if (m_graph)
            m_column->insertWidget(2, m_graph);
    }
    switch (kind) {
    case Graph::sparkline:
        static_cast<Sparkline*>(m_graph)->setValues(*m_fields.samples);
        break;
    case Graph::usageBar:
        static_cast<UsageBar*>(m_graph)->setTint(barTint(m_fields));
        static_cast<UsageBar*>(m_graph)->setFraction(*m_fields.progress);
        break;
    case Graph::none:
        break;
    }
}

bool MetricCard::updateFoot()
{
    switch (footFor(m_fields)) {
    case Foot::status: {
        if (!m_footDot || !m_footText)
            return false;
        const ThemeColor color = m_fields.statusColor ? *m_fields.statusColor : Theme::textSecondary();
        static_cast<Dot*>(m_footDot)->setColor(color);
        m_footText->setColor(color);
        m_footText->setText(*m_fields.statusText);
        return true;
    }
    case Foot::caption:
        if (!m_footText)
            return false;
        m_footText->setText(*m_fields.caption);
        return true;
    case Foot::none:
        return true;
    }
    return false;
}

void MetricCard::buildFoot()
{
    // Foot: rebuilt.
    delete m_foot;
    m_foot = nullptr;
    m_footDot = nullptr;
    m_footText = nullptr;
    switch (footFor(m_fields)) {
    case Foot::status: {
        const ThemeColor color = m_fields.statusColor ? *m_fields.statusColor : Theme::textSecondary();
        m_foot = new QWidget;
        auto* foot = new QHBoxLayout(m_foot);
        foot->setContentsMargins(0, 0, 0, 0);
        foot->setSpacing(6);
        // The dot sits on the middle of the first line, however many lines follow.
        auto* dotBox = new QVBoxLayout;
        dotBox->setContentsMargins(0, (QFontMetrics(Theme::font(13, QFont::Medium)).height() - 6) / 2, 0, 0);
        m_footDot = new Dot(color);
        dotBox->addWidget(m_footDot);
        dotBox->addStretch(1);
        foot->addLayout(dotBox);
        m_footText = new FitLabel(*m_fields.statusText, Theme::font(13, QFont::Medium), color);
        m_footText->setMaximumLines(2);
        foot->addWidget(m_footText, 1);
        break;
    }
    case Foot::caption: {
        auto* caption = new FitLabel(*m_fields.caption, Theme::fontCallout(), Theme::textSecondary());
        caption->setMaximumLines(2);
        m_foot = caption;
        m_footText = caption;
        break;
    }
    case Foot::none:
        break;
    }
    if (m_foot)
        m_column->addWidget(m_foot);
}

void MetricCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_fields.action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_fields.action();
        return;
    }
    Card::mouseReleaseEvent(event);
}

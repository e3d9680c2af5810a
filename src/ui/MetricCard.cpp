#include "ui/MetricCard.h"

#include "ui/FitLabel.h"
#include "ui/IconTile.h"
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
#include <QVBoxLayout>

namespace {

// The status line's dot.
class Dot : public QWidget {
public:
    explicit Dot(const ThemeColor& color) : m_color(color) { setFixedSize(6, 6); }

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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);   // the card's padding is its own margin
    rebuild();
}

void MetricCard::setFields(Fields fields)
{
    m_fields = std::move(fields);
    rebuild();
}

void MetricCard::rebuild()
{
    delete m_content;
    m_content = new QWidget;
    m_graph = nullptr;
    m_hint = nullptr;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new IconTile(m_fields.icon, m_fields.tint, 36));
    auto* title = new FitLabel(m_fields.title, Theme::font(13, QFont::Medium), Theme::textSecondary());
    title->setMinimumScale(1);
    header->addWidget(title, 1);
    if (m_fields.trend)
        header->addWidget(new TrendChip(m_fields.trend->up, m_fields.trend->text, m_fields.trend->positiveWhenDown));
    if (m_fields.action) {
        // Only a hint that the card can be pressed; not announced.
        auto* hint = new SymbolView(u"arrow.up.right"_sym, Theme::textSecondary(), 12);
        hint->setAccessibleName(QString());
        m_hint = hint;
        header->addWidget(hint);
    }
    column->addLayout(header);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    QFont big = Theme::font(30, QFont::Bold);
    auto* value = new FitLabel(m_fields.value, big, Theme::textPrimary());
    valueRow->addWidget(value, 0, Qt::AlignBottom);
    if (m_fields.unit) {
        auto* unit = new FitLabel(*m_fields.unit, Theme::fontBodyMedium(), Theme::textSecondary());
        unit->setMinimumScale(1);
        unit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const int drop = QFontMetrics(big).descent() - QFontMetrics(Theme::fontBodyMedium()).descent();
        unit->setFixedHeight(unit->sizeHint().height() + std::max(0, drop));
        unit->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        valueRow->addWidget(unit, 0, Qt::AlignBottom);
    }
    valueRow->addStretch(1);
    column->addLayout(valueRow);

    switch (graphFor(m_fields.samples, m_fields.progress)) {
    case Graph::sparkline: {
        auto* line = new Sparkline(*m_fields.samples, Theme::accent(), 1.5);
        line->setFixedHeight(28);
        m_graph = line;
        break;
    }
    case Graph::usageBar:
        m_graph = new UsageBar(*m_fields.progress, 8, barTint(m_fields));
        break;
    case Graph::none:
        break;
    }
    if (m_graph)
        column->addWidget(m_graph);
    column->addStretch(1);

    switch (footFor(m_fields)) {
    case Foot::status: {
        const ThemeColor color = m_fields.statusColor ? *m_fields.statusColor : Theme::textSecondary();
        auto* foot = new QHBoxLayout;
        foot->setSpacing(6);
        // The dot sits on the middle of the first line, however many lines follow.
        auto* dotBox = new QVBoxLayout;
        dotBox->setContentsMargins(0, (QFontMetrics(Theme::font(13, QFont::Medium)).height() - 6) / 2, 0, 0);
        dotBox->addWidget(new Dot(color));
        dotBox->addStretch(1);
        foot->addLayout(dotBox);
        auto* text = new FitLabel(*m_fields.statusText, Theme::font(13, QFont::Medium), color);
        text->setMaximumLines(2);
        foot->addWidget(text, 1);
        column->addLayout(foot);
        break;
    }
    case Foot::caption: {
        auto* caption = new FitLabel(*m_fields.caption, Theme::fontCallout(), Theme::textSecondary());
        caption->setMaximumLines(2);
        column->addWidget(caption);
        break;
    }
    case Foot::none:
        break;
    }

    layout()->addWidget(m_content);
    setCursor(m_fields.action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_fields.action ? Qt::TabFocus : Qt::NoFocus);
}

void MetricCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_fields.action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_fields.action();
        return;
    }
    Card::mouseReleaseEvent(event);
}

void MetricCard::keyPressEvent(QKeyEvent* event)
{
    if (m_fields.action && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        m_fields.action();
        return;
    }
    Card::keyPressEvent(event);
}

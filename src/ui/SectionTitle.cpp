#include "ui/SectionTitle.h"

#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// How far below its top `widget`, laid out at its preferred height, has the baseline of a line
// of its font centred in that height.
qreal centredBaseline(const QWidget& widget)
{
    const QFontMetricsF metrics(widget.font());
    return (widget.sizeHint().height() - metrics.height()) / 2 + metrics.ascent();
}

} // namespace

SectionTitle::SectionTitle(const QString& text, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    // As tall as its taller side and no taller: the columns' stretches below only stand the
    // shorter side on the shared baseline, and must not make the heading claim a page's spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // Each side stands in a column of its own whose top spacer lowers it onto the shared baseline.
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(0);
    m_aboveTitle = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    titleColumn->addSpacerItem(m_aboveTitle);
    m_title = new ThemedLabel(text, Theme::fontTitle(), Theme::textPrimary());
    titleColumn->addWidget(m_title);
    titleColumn->addStretch(1);
    m_row->addLayout(titleColumn);
    m_row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_trailingColumn = new QVBoxLayout;
    m_trailingColumn->setSpacing(0);
    m_aboveTrailing = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_trailingColumn->addSpacerItem(m_aboveTrailing);
    m_trailingColumn->addStretch(1);
    m_row->addLayout(m_trailingColumn);
    setTrailing(trailing);
}

void SectionTitle::setText(const QString& text)
{
    m_title->setText(text);
    alignBaselines();
}

QString SectionTitle::text() const
{
    return m_title->text();
}

void SectionTitle::setTrailing(QWidget* trailing)
{
    if (m_trailing == trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        m_trailingColumn->insertWidget(1, trailing, 0, Qt::AlignTrailing);
    alignBaselines();
}

bool SectionTitle::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new language brings its own face, whose lines stand differently.
    switch (event->type()) {
    case QEvent::ApplicationFontChange:
    case QEvent::FontChange:
    case QEvent::LayoutRequest:
        alignBaselines();
        break;
    default:
        break;
    }
    return handled;
}

void SectionTitle::alignBaselines()
{
    const qreal title = centredBaseline(*m_title);
    const qreal trailing = m_trailing ? centredBaseline(*m_trailing) : title;
    const int titleDrop = int(std::lround(std::max(0.0, trailing - title)));
    const int trailingDrop = int(std::lround(std::max(0.0, title - trailing)));
    if (m_aboveTitle->sizeHint().height() == titleDrop && m_aboveTrailing->sizeHint().height() == trailingDrop)
        return;
    m_aboveTitle->changeSize(0, titleDrop, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_aboveTrailing->changeSize(0, trailingDrop, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_row->invalidate();
}

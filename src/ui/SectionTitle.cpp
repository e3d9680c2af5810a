#include "ui/SectionTitle.h"

#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>

SectionTitle::SectionTitle(const QString& text, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_title = new ThemedLabel(text, Theme::fontTitle(), Theme::textPrimary());
    m_row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setTrailing(trailing);
}

void SectionTitle::setText(const QString& text)
{
    m_title->setText(text);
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
        m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}

/*
 * Builds a tinted panel with a clickable header above a body that starts hidden. A click on the
 * header reaches toggle, which flips the state and the chevron, builds the content on opening, and
 * then shows or hides the body at once or by animating its maximum height. m_expanded holds the
 * state being moved to, so it is already false while the body is still closing.
 */
#include "ui/DangerZone.h"

#include "ui/Appearance.h"
#include "ui/Divider.h"
#include "ui/KeyboardAccess.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// The header row as one button: its children only draw, the whole rectangle takes clicks.
class HeaderButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Paints nothing but the focus ring; icon, texts and chevron are child widgets that paint
    // themselves.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 6, schemeOf(*this));
    }
};

} // namespace

DangerZone::DangerZone(const QString& title, const QString& message, std::function<QWidget*()> content,
                       QWidget* parent)
    : QWidget(parent)
    , m_makeContent(std::move(content))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    m_header = new HeaderButton;
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is reached with the Tab key, but a mouse click does not give it focus, so
    // clicking does not bring up the ring.
    m_header->setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*m_header);
    m_header->setAccessibleName(title);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const qreal glyph = Symbols::glyphSizeForText(15);
    row->addWidget(new SymbolView(u"exclamationmark.octagon.fill"_sym, Theme::danger(), glyph), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = new ThemedLabel(title, Theme::fontHeadline(), Theme::textPrimary());
    auto* messageLabel = new ThemedLabel(message, Theme::fontCallout(), Theme::textSecondary());
    messageLabel->setWordWrap(true);
    for (QLabel* label : {static_cast<QLabel*>(titleLabel), static_cast<QLabel*>(messageLabel)}) {
        // Clicks on the texts pass through the labels to the button beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_chevron = new SymbolView(chevronSymbol(), Theme::textSecondary(), glyph);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(m_header, &QAbstractButton::clicked, this, &DangerZone::toggle);
    column->addWidget(m_header);

    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    // The divider sits inside the body, so it disappears together with the content.
    body->addWidget(new Divider);
    m_body->setVisible(false);
    column->addWidget(m_body);
}

QString DangerZone::chevronSymbol() const
{
    return m_expanded ? u"chevron.up"_sym : u"chevron.down"_sym;
}

void DangerZone::build()
{
    // Once there is a content widget the function is not called again. If it returned nullptr,
    // m_content stays null and the next opening calls it once more.
    if (m_content || !m_makeContent)
        return;
    m_content = m_makeContent();
    if (m_content)
        static_cast<QVBoxLayout*>(m_body->layout())->addWidget(m_content);
}

void DangerZone::toggle()
{
    m_expanded = !m_expanded;
    m_chevron->setSymbol(chevronSymbol());
    // The content must exist before the body's size hint is read below, or the first opening would
    // grow to a height without it.
    if (m_expanded)
        build();
    // stop() does not emit finished, so the handler that settles the previous move does not run in
    // the middle of this one.
    if (m_animation)
        m_animation->stop();
    if (Appearance::reduceMotion()) {
        // Lifts a height limit that an interrupted animation may have left behind.
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(m_expanded);
        return;
    }
    // The body grows from nothing to its natural height, or shrinks back and then hides.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(200);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_body->setMaximumHeight(value.toInt()); });
        // Reads m_expanded when the move ends, then removes the height limit so that the open body
        // can follow later changes in its content's height.
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            m_body->setVisible(m_expanded);
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    const int full = m_body->sizeHint().height();
    // A reversal starts from the present height: closing a body that has grown to 120 of 200 runs
    // from 120 to 0, not from 200.
    const int from = m_body->isVisible() ? m_body->height() : 0;
    // The limit is set before the body is shown, so it does not appear at full height for a
    // moment.
    m_body->setMaximumHeight(from);
    m_body->setVisible(true);
    m_animation->setStartValue(from);
    m_animation->setEndValue(m_expanded ? full : 0);
    m_animation->start();
}

void DangerZone::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(shape, Theme::danger().resolve(scheme, 0.06));
    QPainterPath border;
    // Insetting by half a pixel keeps the one-pixel line within the widget and on whole pixels;
    // the radius shrinks by the same half, from 18 to 17.5, so the line follows the filled corner.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
    p.setPen(QPen(Theme::danger().resolve(scheme, 0.3), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

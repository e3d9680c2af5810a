#include "ui/InfoBanner.h"

#include "ui/KeyboardAccess.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {

constexpr int kTextSize = 13;   // the desktop's callout size

} // namespace

InfoBanner::InfoBanner(Kind kind, const QString& message, std::optional<QString> actionTitle,
                       std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // As tall as its lines of text, however much height the layout around it has to spare.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    const QFont font = Theme::font(kTextSize);
    // The symbol stays level with the first line however far the text wraps.
    const qreal glyph = Symbols::glyphSizeForText(kTextSize);
    const int firstLine = QFontMetrics(font).height();
    auto* symbolBox = new QWidget;
    auto* symbolColumn = new QVBoxLayout(symbolBox);
    symbolColumn->setContentsMargins(0, std::max(0, qRound((firstLine - glyph) / 2)), 0, 0);
    symbolColumn->addWidget(new SymbolView(symbolFor(kind), tintFor(kind), glyph));
    symbolColumn->addStretch(1);
    row->addWidget(symbolBox);
    m_message = new ThemedLabel(message, font, Theme::textPrimary());
    // The keyboard may rest on the banner after the work it reports: a screen reader reads its text.
    setAccessibleName(message);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_message->setWordWrap(true);   // after the policy: it adds height-for-width to it
    m_message->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // No alignment flag here: it would cost the label its height-for-width.
    row->addWidget(m_message, 1);
    if (actionTitle && action) {
        m_button = new TextButton(*actionTitle, tintFor(kind), Theme::font(kTextSize, QFont::Medium));
        connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        row->addWidget(m_button, 0, Qt::AlignTop);
    }
}

QSize InfoBanner::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (width() > 0)
        hint.setHeight(heightForWidth(width()));
    return hint;
}

void InfoBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

QString InfoBanner::message() const
{
    return m_message->text();
}

QString InfoBanner::symbolFor(Kind kind)
{
    switch (kind) {
    case Kind::info:
        return u"info.circle.fill"_sym;
    case Kind::warning:
        return u"exclamationmark.triangle.fill"_sym;
    case Kind::danger:
        return u"xmark.octagon.fill"_sym;
    }
    return u"info.circle.fill"_sym;
}

const ThemeColor& InfoBanner::tintFor(Kind kind)
{
    switch (kind) {
    case Kind::info:
        return Theme::info();
    case Kind::warning:
        return Theme::warning();
    case Kind::danger:
        return Theme::danger();
    }
    return Theme::info();
}

void InfoBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, tintFor(m_kind).resolve(schemeOf(*this), 0.12));
    // A banner takes no Tab stop, but a screen may rest the keyboard on it after its work.
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 10, schemeOf(*this));
}

#include "app/Sidebar.h"

#include "app/NavigationModel.h"
#include "app/SidebarDiskCard.h"
#include "app/SidebarRow.h"
#include "app/SidebarSection.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"
#include "common/Localized.h"
#include "services/AppServices.h"

#include "ui/LetterSpacing.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFont productFont()
{
    QFont font = Theme::font(15, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont localModeFont(const QString& text)
{
    return spacedCaptionFont(9, QFont::Medium, 0.4, text);
}

QFont sectionFont(const QString& text)
{
    return spacedCaptionFont(10, QFont::DemiBold, 1, text);
}

// Left-to-right geometry turned around for right-to-left layouts.
QRectF mirrored(const QRectF& rect, qreal width, bool rtl)
{
    return rtl ? QRectF(width - rect.right(), rect.top(), rect.width(), rect.height()) : rect;
}

} // namespace

// The product's mark and name, and the note that everything runs on this machine.
class SidebarBrand : public QWidget {
public:
    explicit SidebarBrand(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setLocalMode(const QString& text)
    {
        m_localMode = text;
        setToolTip(text);
        update();
    }
    QSize sizeHint() const override { return {kIdealWidth, 14 + 34 + 10}; }

protected:
    static constexpr int kIdealWidth = 244;

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = schemeOf(*this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal w = width();
        const qreal centreY = 14 + 17;

        const QRectF tile = mirrored(QRectF(18, centreY - 16, 32, 32), w, rtl);
        QColor shadow = colorFromHex(u"6D5DF6");
        p.setPen(Qt::NoPen);
        for (int i = 4; i >= 1; --i) {
            const qreal grow = 8.0 * i / 4 / 2;
            shadow.setAlphaF(0.35 / 4);
            p.setBrush(shadow);
            p.drawRoundedRect(tile.adjusted(-grow, -grow + 4, grow, grow + 4), 10 + grow, 10 + grow);
        }
        p.setBrush(Theme::brandGradient().in(tile, layoutDirection()));
        p.drawRoundedRect(tile, 10, 10);
        Symbols::draw(p, tile, u"sparkle", Qt::white, Symbols::glyphSizeForText(15));

        const qreal textX = 18 + 32 + 10;
        const qreal textWidth = std::max<qreal>(0, w - textX - 18);
        const QFont product = productFont();
        const QFont local = localModeFont(m_localMode);
        const QFontMetricsF productMetrics(product);
        const QFontMetricsF localMetrics(local);
        const qreal blockHeight = productMetrics.height() + 1 + localMetrics.height();
        const qreal top = centreY - blockHeight / 2;
        const Qt::Alignment leading = Qt::AlignLeading;   // the painter turns it for right to left

        p.setFont(product);
        p.setPen(Theme::textPrimary().resolve(scheme));
        p.drawText(mirrored(QRectF(textX, top, textWidth, productMetrics.height()), w, rtl),
                   leading | Qt::AlignVCenter, QStringLiteral("FERNSBY"));

        const qreal lineY = top + productMetrics.height() + 1;
        const QRectF dot = mirrored(QRectF(textX, lineY + (localMetrics.height() - 5) / 2, 5, 5), w, rtl);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::success().resolve(scheme));
        p.drawEllipse(dot);

        // One line; the text shrinks to 70 % before it is cut short.
        QFont fitted = local;
        const qreal lineWidth = std::max<qreal>(0, textWidth - 10);
        const qreal natural = localMetrics.horizontalAdvance(m_localMode);
        if (natural > lineWidth && natural > 0)
            fitted.setPixelSize(std::max(1, int(9 * std::max(0.7, lineWidth / natural))));
        p.setFont(fitted);
        p.setPen(Theme::textSecondary().resolve(scheme));
        const QString shown = QFontMetricsF(fitted).elidedText(m_localMode, Qt::ElideRight, lineWidth);
        p.drawText(mirrored(QRectF(textX + 10, lineY, lineWidth, localMetrics.height()), w, rtl),
                   leading | Qt::AlignVCenter, shown);
    }

private:
    QString m_localMode;
};

// A section's title above its rows: upper case, small, spaced out.
class SidebarSectionHeader : public QWidget {
public:
    SidebarSectionHeader(QString titleKey, QWidget* parent) : QWidget(parent), m_titleKey(std::move(titleKey))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void retranslate()
    {
        // Upper-cased by the rules of the chosen language, not the system's.
        m_text = localeForTitles().toUpper(localized(m_titleKey));
        update();
    }
    QSize sizeHint() const override { return {100, 14 + QFontMetrics(sectionFont(m_text)).height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont font = sectionFont(m_text);
        p.setFont(font);
        p.setPen(Theme::textSecondary().resolve(schemeOf(*this), 0.8));
        const QRectF area = QRectF(rect()).adjusted(10, 14, -10, -4);
        const QString shown = QFontMetrics(font).elidedText(m_text, Qt::ElideRight, int(area.width()));
        p.drawText(area, Qt::AlignLeading | Qt::AlignVCenter, shown);
    }

private:
    QLocale localeForTitles() const { return locale(); }

    QString m_titleKey;
    QString m_text;
};

// The sidebar's foot, under a hairline.
class SidebarFooter : public QWidget {
public:
    explicit SidebarFooter(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, width(), 0.5), Theme::stroke().resolve(schemeOf(*this), 0.5));
    }
};

Sidebar::Sidebar(AppServices& services, NavigationModel& navigation, QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
{
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_brand = new SidebarBrand(this);
    column->addWidget(m_brand);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A slim bar that leaves the rows their width; the list scrolls only on short windows.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 140, 90); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 2, 10, 8);
    rows->setSpacing(0);
    for (const SidebarSection& section : sidebarSections()) {
        if (!section.titleKey.isEmpty()) {
            auto* title = new SidebarSectionHeader(section.titleKey, list);
            m_sectionHeaders.push_back(title);
            rows->addWidget(title);
        }
        for (NavItem item : section.items) {
            auto* row = new SidebarRow(item, list);
            m_rows[item] = row;
            rows->addWidget(row);
        }
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* footer = new SidebarFooter(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(12, 8, 12, 8);
    footerLayout->setSpacing(8);
    m_diskCard = new SidebarDiskCard(services.storage, footer);
    footerLayout->addWidget(m_diskCard);
    auto* settingsRow = new SidebarRow(NavItem::settings, footer);
    m_rows[NavItem::settings] = settingsRow;
    footerLayout->addWidget(settingsRow);
    m_statusBar = new SidebarStatusBar(new SidebarStatusViewModel(&services), footer);
    footerLayout->addWidget(m_statusBar);
    column->addWidget(footer);

    for (const auto& [item, row] : m_rows)
        connect(row, &SidebarRow::clicked, this, [this, item = item] { m_navigation.setSelection(item); });
    connect(&m_navigation, &NavigationModel::selectionChanged, this, &Sidebar::showSelection);
    retranslate();
    showSelection();
}

SidebarRow* Sidebar::row(NavItem item) const
{
    const auto found = m_rows.find(item);
    return found == m_rows.end() ? nullptr : found->second;
}

void Sidebar::retranslate()
{
    // Section titles are upper-cased in every language, by the language's own rules.
    for (SidebarSectionHeader* header : m_sectionHeaders)
        header->retranslate();
    m_brand->setLocalMode(localized(QStringLiteral("sidebar.localMode")));
    for (const auto& [item, row] : m_rows)
        row->retranslate();
    m_diskCard->retranslate();
    m_statusBar->update();
    update();
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::sidebarBackground().resolve(schemeOf(*this), 0.92));
}

void Sidebar::showSelection()
{
    const NavItem shown = m_navigation.destination();
    for (const auto& [item, row] : m_rows)
        row->setChecked(item == shown);
}

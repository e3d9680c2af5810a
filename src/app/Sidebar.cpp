#include "app/Sidebar.h"

#include "app/NavigationModel.h"
#include "app/SidebarDiskCard.h"
#include "app/SidebarRow.h"
#include "app/SidebarSection.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"
#include "common/Localized.h"
#include "services/AppServices.h"

#include "ui/AccessiblePlace.h"
#include "ui/LetterSpacing.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

// Spacing of the list and the foot: roomy where the window is tall enough, tighter where it is
// not (a window at its least height shows every row without scrolling).
struct Density {
    int listTop, listBottom, footerMargin, footerSpacing;
};
constexpr Density kRoomy{2, 8, 8, 8};
constexpr Density kCompact{0, 2, 4, 4};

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
        updateGeometry();
        update();
    }
    void setCompact(bool compact)
    {
        m_compact = compact;
        updateGeometry();
        update();
    }
    // The tile's height, or the two lines' where the face is taller (Arabic's is): the lines never
    // reach into the list below.
    int contentHeight() const { return std::max(kTile, int(std::ceil(textBlockHeight()))); }
    int heightFor(bool compact) const { return topFor(compact) + contentHeight() + (compact ? 4 : 10); }
    QSize sizeHint() const override { return {kIdealWidth, heightFor(m_compact)}; }

protected:
    static constexpr int kIdealWidth = 244;
    static constexpr int kTile = 34;   // the 32-point tile and its shadow's lift
    static int topFor(bool compact) { return compact ? 6 : 14; }
    qreal textBlockHeight() const
    {
        return QFontMetricsF(productFont()).height() + 1 + QFontMetricsF(localModeFont(m_localMode)).height();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = schemeOf(*this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal w = width();
        const qreal centreY = topFor(m_compact) + contentHeight() / 2.0;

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
    bool m_compact = false;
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
        // Never by the system's locale (a Turkish one would dot the i). None of our languages
        // has casing rules of its own, so the plain mapping is theirs, and it spares the
        // locale-aware one a megabyte of memory.
        m_text = localized(m_titleKey).toUpper();
        update();
    }
    void setCompact(bool compact)
    {
        m_compact = compact;
        updateGeometry();
        update();
    }
    int heightFor(bool compact) const
    {
        const int line = QFontMetrics(sectionFont(m_text)).height();
        return compact ? 6 + std::min(line, 13) + 2 : 14 + line + 4;
    }
    QSize sizeHint() const override { return {100, heightFor(m_compact)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont font = sectionFont(m_text);
        p.setFont(font);
        p.setPen(Theme::textSecondary().resolve(schemeOf(*this), 0.8));
        const QRectF area = QRectF(rect()).adjusted(10, m_compact ? 6 : 14, -10, m_compact ? -2 : -4);
        const QString shown = QFontMetrics(font).elidedText(m_text, Qt::ElideRight, int(area.width()));
        p.drawText(area, Qt::AlignLeading | Qt::AlignVCenter, shown);
    }

private:
    QString m_titleKey;
    QString m_text;
    bool m_compact = false;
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
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar shows only while the list does not fit, which at the window's least height it does.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rows are the stops; the list around them takes none, where a key would reach a row
    // unseen.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    m_list = list;
    // The rows are a list of pages, the one shown selected (see SidebarRow).
    AccessiblePlace::setRole(*list, QAccessible::List);
    auto* rows = new QVBoxLayout(list);
    m_listLayout = rows;
    rows->setContentsMargins(10, kRoomy.listTop, 10, kRoomy.listBottom);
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
    // After setWidget, which turns the fill on: the rows lie on the sidebar's own colour.
    list->setAutoFillBackground(false);
    // The window opens with the keyboard here, on no control, where no key acts and no ring is
    // drawn; the first Tab goes on to the first row.
    list->setFocus(Qt::OtherFocusReason);
    column->addWidget(scroll, 1);

    auto* footer = new SidebarFooter(this);
    auto* footerLayout = new QVBoxLayout(footer);
    m_footerLayout = footerLayout;
    footerLayout->setContentsMargins(12, kRoomy.footerMargin, 12, kRoomy.footerMargin);
    footerLayout->setSpacing(kRoomy.footerSpacing);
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
    m_list->setAccessibleName(localized(QStringLiteral("sidebar.pages")));
    m_brand->setLocalMode(localized(QStringLiteral("sidebar.localMode")));
    for (const auto& [item, row] : m_rows)
        row->retranslate();
    m_diskCard->retranslate();
    m_statusBar->update();
    // Another language may set its rows in a taller face.
    updateDensity();
    update();
}

int Sidebar::naturalHeight(bool compact) const
{
    const Density& d = compact ? kCompact : kRoomy;
    int height = m_brand->heightFor(compact) + d.listTop + d.listBottom;
    for (const SidebarSectionHeader* header : m_sectionHeaders)
        height += header->heightFor(compact);
    for (const auto& [item, row] : m_rows)
        height += row->heightFor(compact);   // the settings row is in the foot, counted here too
    height += 2 * d.footerMargin + 2 * d.footerSpacing + m_diskCard->sizeHint().height()
              + m_statusBar->sizeHint().height();
    return height;
}

bool Sidebar::listScrolls() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return bar->isVisible() && bar->maximum() > bar->minimum();
}

void Sidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateDensity();
}

bool Sidebar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The foot (disk card, status strip) may grow after the rows were sized, when a new face or
    // new figures reach it later than the resize did: the rows then share what is left again.
    if (event->type() == QEvent::LayoutRequest)
        updateDensity();
    return handled;
}

void Sidebar::updateDensity()
{
    // Decided on the roomy layout's needs alone, so the choice never flips back and forth.
    const bool compact = naturalHeight(false) > height();
    // Compact rows share what the rest leaves, down to the least row height: a taller face (Arabic,
    // CJK) or a taller menu bar then still leaves every row in view.
    int rowHeight = 0;
    if (compact) {
        const int rows = int(m_rows.size());
        const int compactRows = m_rows.begin()->second->heightFor(true) * rows;
        const int rest = naturalHeight(true) - compactRows;
        rowHeight = std::min((height() - rest) / rows, compactRows / rows);
        rowHeight = std::max(rowHeight, std::min(SidebarRow::kLeastHeight, compactRows / rows));
    }
    if (compact == m_compact && rowHeight == m_rowHeight)
        return;
    m_compact = compact;
    m_rowHeight = rowHeight;
    const Density& d = compact ? kCompact : kRoomy;
    m_brand->setCompact(compact);
    for (SidebarSectionHeader* header : m_sectionHeaders)
        header->setCompact(compact);
    for (const auto& [item, row] : m_rows)
        row->setCompact(compact, rowHeight);
    m_listLayout->setContentsMargins(10, d.listTop, 10, d.listBottom);
    m_footerLayout->setContentsMargins(12, d.footerMargin, 12, d.footerMargin);
    m_footerLayout->setSpacing(d.footerSpacing);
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

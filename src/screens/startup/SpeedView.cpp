#include "screens/startup/SpeedView.h"

#include "common/Localized.h"
#include "platform/HomeFolder.h"
#include "screens/ToneColor.h"
#include "screens/common/ProgressColumn.h"
#include "screens/startup/StartupRules.h"
#include "ui/CapsuleBadge.h"
#include "ui/Card.h"
#include "ui/DisplayText.h"
#include "ui/Divider.h"
#include "ui/EmptyStateView.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/KeyboardAccess.h"
#include "ui/RevealService.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/StatusEyebrow.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/ToggleSwitch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace fs = std::filesystem;

namespace {

constexpr int kRowDividerInset = 52;
constexpr int kMetricWidth = 110;

// One line of text cut in the middle when it does not fit, so both ends of a name or path stay
// readable. The text is drawn in its own reading direction (a Latin path keeps its leading "/"
// in an Arabic screen) and placed at the leading edge of the row it sits in, which the row
// tells it: the label's own direction is the text's.
class MiddleElidedLabel : public ThemedLabel {
public:
    MiddleElidedLabel(const QString& text, const QFont& font, const ThemeColor& color)
        : ThemedLabel({}, font, color)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_full = safeDisplayText(text);
        showFullText();
        place(QGuiApplication::layoutDirection());
    }

    void setFullText(const QString& text)
    {
        const QString shown = safeDisplayText(text);
        if (shown == m_full)
            return;
        m_full = shown;
        showFullText();
    }
    QString fullText() const { return m_full; }

    // Starts the text at the leading edge of a row laid out in `direction`.
    void place(Qt::LayoutDirection direction)
    {
        setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(m_full) + 2, textLineHeight(font()));
    }
    QSize minimumSizeHint() const override { return QSize(24, textLineHeight(font())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ThemedLabel::resizeEvent(event);
        elide();
    }

private:
    void showFullText()
    {
        setAccessibleName(m_full);
        setLayoutDirection(m_full.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        elide();
        updateGeometry();
    }

    void elide() { setText(QFontMetrics(font()).elidedText(m_full, Qt::ElideMiddle, std::max(0, width()))); }

    QString m_full;
};

CapsuleStyle tagStyle(Tone tone)
{
    CapsuleStyle style;
    style.foreground = toneColor(tone);
    style.fill = toneColor(tone);
    style.fillOpacity = 0.14;
    style.font = Theme::fontCaption();
    style.horizontalPadding = 6;
    style.verticalPadding = 2;
    return style;
}

QWidget* metricColumn(FitLabel*& figure, const QString& caption, const QString& name)
{
    auto* box = new QWidget;
    box->setMinimumWidth(kMetricWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    figure = new FitLabel({}, Theme::font(40, QFont::Bold), Theme::textPrimary());
    figure->setObjectName(name);
    figure->setGradient(Theme::heroGradient());
    figure->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    figure->setMinimumScale(1);
    figure->setAnimatesChanges(true);
    figure->setTextDirection(Qt::LeftToRight);
    column->addWidget(figure);
    auto* label = new ThemedLabel(caption, Theme::fontCaption(), Theme::textSecondary());
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(label);
    return box;
}

} // namespace

// One startup item: its scope's tile, its name with tags, its id and program, and its switch.
// Updated in place while the list keeps its shape, so a switch keeps the keyboard focus.
class StartupRow : public QWidget {
public:
    StartupRow(const StartupItem& item, SpeedViewModel& model)
        : m_model(model)
    {
        setObjectName(QStringLiteral("startupRow"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(4, 8, 4, 8);
        line->setSpacing(12);
        m_tile = new IconTile(StartupRules::scopeIcon(item.scope), Theme::textSecondary(), 36);
        line->addWidget(m_tile, 0, Qt::AlignVCenter);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(8);
        m_name = new MiddleElidedLabel({}, Theme::fontBodyMedium(), Theme::textPrimary());
        m_name->setObjectName(QStringLiteral("name"));
        nameLine->addWidget(m_name);
        m_tags = new QHBoxLayout;
        m_tags->setSpacing(8);
        nameLine->addLayout(m_tags);
        nameLine->addStretch(1);
        texts->addLayout(nameLine);
        m_label = new MiddleElidedLabel({}, Theme::monospaceFont(11), Theme::textSecondary());
        m_label->setObjectName(QStringLiteral("label"));
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(m_label);
        m_program = new MiddleElidedLabel({}, Theme::monospaceFont(10), fadedColor(Theme::textSecondary(), 0.8));
        m_program->setObjectName(QStringLiteral("program"));
        texts->addWidget(m_program);
        line->addLayout(texts, 1);
        line->addSpacing(8);

        m_spinner = new Spinner(14);
        m_spinner->hide();
        line->addWidget(m_spinner, 0, Qt::AlignVCenter);
        m_switch = new ToggleSwitch;
        m_switch->setHoldsState(false);
        m_switch->setObjectName(QStringLiteral("switch"));
        line->addWidget(m_switch, 0, Qt::AlignVCenter);
        placeTexts();
        QObject::connect(m_switch, &ToggleSwitch::flipRequested, this, [this] {
            // The listed state decides, not the switch: it shows that state again until the
            // listing after the write says otherwise.
            m_model.toggle(m_item, !m_item.isEnabled);
        });
        display(item);
    }

    const StartupItem& item() const { return m_item; }
    ToggleSwitch* toggleSwitch() const { return m_switch; }

    void display(const StartupItem& item)
    {
        m_item = item;
        setProperty("itemId", item.id());
        m_look = StartupRules::rowLook(item, m_model.validateToggle(item), m_model.busyIDs().contains(item.id()));
        m_name->setFullText(item.displayName);
        m_label->setFullText(item.label);
        if (item.programPath) {
            m_program->setFullText(*item.programPath);
            setPlainToolTip(*m_program, {*item.programPath});
        }
        m_program->setVisible(item.programPath.has_value());

        while (QLayoutItem* old = m_tags->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        for (const StartupRules::Tag& tag : m_look.tags) {
            auto* badge = new CapsuleBadge(tagStyle(tag.tone), {}, localized(tag.key));
            badge->setObjectName(QStringLiteral("tag"));
            m_tags->addWidget(badge, 0, Qt::AlignVCenter);
            badge->show();
        }

        m_tile->setSymbol(m_look.symbol);
        applyTile();
        m_spinner->setVisible(m_look.busy);
        m_switch->setText(item.displayName);
        m_switch->setAccessibleName(safeDisplayText(item.displayName));
        m_switch->setChecked(m_look.switchOn);
        m_switch->setInert(m_look.switchInert);
        m_switch->setEnabled(m_look.switchEnabled || m_look.switchInert);
        setPlainToolTip(*m_switch, m_look.toolTip.isEmpty() ? QStringList{} : QStringList{m_look.toolTip});
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The grey pair is resolved for the scheme drawn in.
        if (event->type() == QEvent::PaletteChange)
            applyTile();
        if (event->type() == QEvent::LayoutDirectionChange)
            placeTexts();
    }

private:
    void placeTexts()
    {
        for (MiddleElidedLabel* label : {m_name, m_label, m_program})
            label->place(layoutDirection());
    }

    void applyTile()
    {
        const ColorScheme scheme = schemeOf(*this);
        switch (m_look.tile) {
        case StartupRules::Tile::enabled:
            m_tile->setTint(Theme::accent());
            m_tile->setColors(Theme::gradientGreen());
            break;
        case StartupRules::Tile::disabled:
            m_tile->setTint(Theme::accent());
            m_tile->setColors(GradientPair{Theme::textSecondary().resolve(scheme),
                                           Theme::textSecondary().resolve(scheme, 0.7)});
            break;
        case StartupRules::Tile::locked:
            m_tile->setTint(Theme::textSecondary());
            m_tile->setColors(std::nullopt);
            break;
        }
    }

    SpeedViewModel& m_model;
    StartupItem m_item;
    StartupRules::RowLook m_look;
    IconTile* m_tile = nullptr;
    MiddleElidedLabel* m_name = nullptr;
    QHBoxLayout* m_tags = nullptr;
    MiddleElidedLabel* m_label = nullptr;
    MiddleElidedLabel* m_program = nullptr;
    Spinner* m_spinner = nullptr;
    ToggleSwitch* m_switch = nullptr;
};

// Where one row goes. A long list builds only the rows that come into view (and a screen's
// worth around them), so the first paint does not wait for hundreds of rows; the slot holds the
// row's height meanwhile, so the page's length and scroll position are right from the start.
// Tab reaches an empty slot too, which then builds its row and hands the focus to its switch.
class RowSlot : public QWidget {
public:
    RowSlot(const StartupItem& item, SpeedViewModel& model, bool divider, int height)
        : m_model(model), m_item(item), m_divider(divider)
    {
        setObjectName(QStringLiteral("startupSlot"));
        setFixedHeight(height);
        setFocusPolicy(switchTakesFocus() ? Qt::TabFocus : Qt::NoFocus);
    }

    bool isBuilt() const { return m_row != nullptr; }
    const StartupItem& item() const { return m_item; }
    bool hasDivider() const { return m_divider; }

    void build()
    {
        if (m_row)
            return;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_row = new StartupRow(m_item, m_model);
        column->addWidget(m_row);
        if (m_divider)
            column->addWidget(new Divider(1.0, kRowDividerInset));
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFocusPolicy(Qt::NoFocus);
        setFocusProxy(m_row->toggleSwitch());
        m_row->toggleSwitch()->installEventFilter(this);
    }

    void display(const StartupItem& item)
    {
        m_item = item;
        if (m_row)
            m_row->display(item);
        else
            setFocusPolicy(switchTakesFocus() ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    // Up and Down, Home and End on a row's switch move to another row's switch in the same list,
    // building that row if need be. Taken before the switch sees them: a button moves the focus
    // through the whole window's tab order on Up and Down.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_row && watched == m_row->toggleSwitch() && event->type() == QEvent::KeyPress &&
            KeyboardAccess::moveFocusInList(*this, *static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        if (m_row)
            return;
        build();
        m_row->toggleSwitch()->setFocus(event->reason());
    }

private:
    // As the row will show it: a switch that cannot be flipped is disabled, and the keys pass it.
    bool switchTakesFocus() const
    {
        const StartupRules::RowLook look =
            StartupRules::rowLook(m_item, m_model.validateToggle(m_item), m_model.busyIDs().contains(m_item.id()));
        return look.switchEnabled || look.switchInert;
    }

    SpeedViewModel& m_model;
    StartupItem m_item;
    bool m_divider = false;
    StartupRow* m_row = nullptr;
};

SpeedView::SpeedView(StartupItems::Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_model(new SpeedViewModel(std::move(sources), this))
    , m_home(platform::homeDirectory())
{
    build();
}

SpeedView::SpeedView(StartupItems::Sources sources, SpeedViewModel::Scan scan, SpeedViewModel::Perform perform,
                     QWidget* parent)
    : QWidget(parent)
    , m_model(new SpeedViewModel(std::move(sources), std::move(scan), std::move(perform), this))
    , m_home(platform::homeDirectory())
{
    build();
}

SpeedView::~SpeedView() = default;

void SpeedView::build()
{
    QVBoxLayout* page = screenPage(this);

    // The header card.
    auto* header = new Card(20, true);
    auto* row = new QHBoxLayout(header);
    row->setSpacing(24);
    row->addWidget(new IconTile(u"bolt.fill"_sym, Theme::accent(), 56, Theme::gradientGreen()), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(new StatusEyebrow(localized(QStringLiteral("speed.eyebrow")), Theme::success()));
    auto* title = new ThemedLabel(localized(QStringLiteral("speed.summary.title")), Theme::fontHeadline(), Theme::textPrimary());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* subtitle = new ThemedLabel(localized(QStringLiteral("speed.subtitle")), Theme::fontCallout(), Theme::textSecondary());
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(4);
    auto* open = new SoftCapsuleButton(localized(QStringLiteral("speed.openLoginItems")), u"arrow.up.forward.app"_sym);
    open->setObjectName(QStringLiteral("openFolder"));
    connect(open, &QAbstractButton::clicked, this, &SpeedView::openAutostartFolder);
    column->addWidget(open, 0, Qt::AlignLeading);
    row->addLayout(column, 1);
    row->addSpacing(12);
    row->addWidget(metricColumn(m_enabledMetric, localized(QStringLiteral("speed.metric.enabled")), QStringLiteral("enabledMetric")),
                   0, Qt::AlignVCenter);
    row->addWidget(metricColumn(m_switchableMetric, localized(QStringLiteral("speed.metric.switchable")),
                          QStringLiteral("switchableMetric")),
                   0, Qt::AlignVCenter);
    page->addWidget(header);

    page->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("speed.reversibleNote"))));
    m_errorHolder = new QVBoxLayout;
    m_errorHolder->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_errorHolder);
    m_listHolder = new QVBoxLayout;
    m_listHolder->setContentsMargins(0, 0, 0, 0);
    m_listHolder->setSpacing(24);
    page->addLayout(m_listHolder);
    page->addStretch(1);   // room to spare goes below the list, not between its parts
    m_scroller = findChild<QScrollArea*>();
    if (m_scroller) {
        connect(m_scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpeedView::buildVisibleRows);
        m_scroller->viewport()->installEventFilter(this);
    }

    m_refresh = new HeaderButton(HeaderFace::refresh(), this);
    connect(m_refresh, &HeaderButton::clicked, m_model, &SpeedViewModel::refresh);
    connect(m_model, &SpeedViewModel::itemsChanged, this, [this] {
        renderHeader();
        renderList();
    });
    connect(m_model, &SpeedViewModel::isLoadingChanged, this, [this] {
        renderHeader();
        renderList();
    });
    connect(m_model, &SpeedViewModel::busyIDsChanged, this, &SpeedView::renderList);
    connect(m_model, &SpeedViewModel::errorMessageChanged, this, &SpeedView::renderError);
    renderHeader();
    renderError();
    renderList();
}

QWidget* SpeedView::headerActions()
{
    return m_refresh->button();
}

void SpeedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &SpeedView::buildVisibleRows);
    // A view model that already holds items keeps them until the user refreshes.
    if (!m_appeared) {
        m_appeared = true;
        if (m_model->items().empty())
            m_model->refresh();
    }
}

void SpeedView::openAutostartFolder()
{
    const fs::path folder = m_model->directory(StartupItem::Scope::userAgent);
    if (folder.empty())
        return;
    // A fresh account has no autostart folder yet; only that one folder is made, never its parents.
    std::error_code error;
    fs::create_directory(folder, error);
    (m_reveal ? *m_reveal : RevealService::desktop()).openFolder(folder, this);
}

void SpeedView::renderHeader()
{
    const bool empty = m_model->items().empty();
    const bool loading = m_model->isLoading();
    m_enabledMetric->setText(StartupRules::metricText(m_model->enabledCount(), empty, loading));
    m_switchableMetric->setText(StartupRules::metricText(m_model->switchableCount(), empty, loading));
    if (m_refresh)
        m_refresh->setEnabled(!loading);
}

void SpeedView::renderError()
{
    if (m_error) {
        m_error->hide();
        m_error->deleteLater();
        m_error = nullptr;
    }
    const std::optional<QString>& message = m_model->errorMessage();
    if (!message)
        return;
    // The old banner goes later (above): its own button is what clears the message.
    m_error = new InfoBanner(InfoBanner::Kind::warning, *message, localized(QStringLiteral("common.close")),
                             [model = m_model] { model->clearErrorMessage(); });
    m_error->setObjectName(QStringLiteral("errorBanner"));
    m_errorHolder->addWidget(m_error);
    m_error->show();   // at once, not when the layout gets round to it
}

std::vector<SpeedView::ShownSection> SpeedView::shownSections() const
{
    std::vector<ShownSection> shown;
    for (StartupRules::Section section : StartupRules::allSections()) {
        std::vector<StartupItem> items = m_model->itemsInScope(StartupRules::scopeOf(section));
        std::erase_if(items, [section](const StartupItem& item) { return StartupRules::sectionOf(item) != section; });
        if (items.empty())
            continue;
        std::vector<std::optional<StartupToggleError>> refusals;
        for (const StartupItem& item : items)
            refusals.push_back(m_model->validateToggle(item));
        const bool adminNote = StartupRules::showsAdminNote(refusals);
        shown.push_back({section, std::move(items), adminNote});
    }
    return shown;
}

QStringList SpeedView::listShape() const
{
    const std::vector<StartupItem>& items = m_model->items();
    if (items.empty())
        return {m_model->isLoading() ? QStringLiteral("loading") : QStringLiteral("empty")};
    QStringList shape;
    for (const ShownSection& shown : shownSections()) {
        shape << StartupRules::rawValue(shown.section) + (shown.adminNote ? QStringLiteral(":note") : QString());
        for (const StartupItem& item : shown.items)
            shape << item.id();
    }
    return shape;
}

void SpeedView::renderList()
{
    const QStringList shape = listShape();
    if (m_list && shape == m_shownShape) {
        // Same sections and rows: only what they show changes.
        for (const StartupItem& item : m_model->items()) {
            if (RowSlot* slot = m_rows.value(item.id()))
                slot->display(item);
        }
        return;
    }

    // Deferred: a row's switch may be the sender of the change that rebuilds the list.
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_rows.clear();
    m_slots.clear();
    m_slotHeights.clear();
    m_shownShape = shape;
    const std::vector<StartupItem>& items = m_model->items();
    if (items.empty()) {
        if (m_model->isLoading()) {
            m_list = progressColumn(localized(QStringLiteral("common.scanning")));
        } else {
            m_list = new EmptyStateView(u"bolt.slash"_sym, localized(QStringLiteral("speed.empty.title")),
                                        localized(QStringLiteral("speed.empty.message")));
            m_list->setObjectName(QStringLiteral("emptyState"));
        }
        m_listHolder->addWidget(m_list);
        m_list->show();
        return;
    }

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("sections"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    for (const ShownSection& shown : shownSections())
        column->addWidget(sectionBox(shown.section, shown.items, shown.adminNote));
    m_listHolder->addWidget(m_list);
    // The rows a first look can reach, before anything is painted: the list's top is at most a
    // scroll position and a screen away, so the rows within that many pixels of the list's start
    // are built now; the rest as they come into view.
    int budget = m_scroller ? m_scroller->verticalScrollBar()->value() + 2 * std::max(m_scroller->viewport()->height(), 600)
                            : std::numeric_limits<int>::max();
    for (RowSlot* slot : m_slots) {
        if (budget <= 0)
            break;
        budget -= slot->height();
        slot->build();
    }
    m_list->show();
    QTimer::singleShot(0, this, &SpeedView::buildVisibleRows);
}

int SpeedView::slotHeight(const StartupItem& item, bool divider)
{
    const StartupRules::RowLook look = StartupRules::rowLook(item, std::nullopt, false);
    const int key = (item.programPath ? 1 : 0) | (look.tags.empty() ? 0 : 2) | (divider ? 4 : 0);
    if (const auto known = m_slotHeights.constFind(key); known != m_slotHeights.constEnd())
        return *known;
    // Measured on a row of the same make: the text lines and the tags decide its height.
    RowSlot prototype(item, *m_model, divider, 0);
    prototype.build();
    // Polished as a shown row is, since the style may change its fonts and margins.
    prototype.setAttribute(Qt::WA_DontShowOnScreen);
    prototype.setLayoutDirection(layoutDirection());
    prototype.ensurePolished();
    for (QWidget* child : prototype.findChildren<QWidget*>())
        child->ensurePolished();
    const int height = prototype.sizeHint().height();
    m_slotHeights.insert(key, height);
    return height;
}

void SpeedView::buildVisibleRows()
{
    if (!m_scroller || !isVisible())
        return;
    QWidget* viewport = m_scroller->viewport();
    // A screen's worth above and below, so a short scroll never shows an empty slot.
    const QRect wanted = viewport->rect().adjusted(0, -viewport->height(), 0, viewport->height());
    for (RowSlot* slot : m_slots) {
        if (slot->isBuilt() || !slot->isVisibleTo(viewport))
            continue;
        if (QRect(slot->mapTo(viewport, QPoint(0, 0)), slot->size()).intersects(wanted))
            slot->build();
    }
}

bool SpeedView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroller && watched == m_scroller->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &SpeedView::buildVisibleRows);
    return QWidget::eventFilter(watched, event);
}

QWidget* SpeedView::sectionBox(StartupRules::Section section, const std::vector<StartupItem>& items, bool adminNote)
{
    const StartupItem::Scope scope = StartupRules::scopeOf(section);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("section"));
    box->setProperty("scope", rawValue(scope));
    box->setProperty("section", StartupRules::rawValue(section));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* folder = new MiddleElidedLabel(abbreviatedPath(StartupRules::sectionFolder(section, m_model->sources()), m_home),
                                         Theme::monospaceFont(11), Theme::textSecondary());
    folder->setObjectName(QStringLiteral("folder"));
    column->addWidget(new SectionTitle(localized(StartupRules::sectionTitleKey(section)), folder));

    if (adminNote) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new SymbolView(u"lock.fill"_sym, Theme::textSecondary(), Symbols::glyphSizeForText(13)), 0,
                        Qt::AlignTop);
        auto* text = new ThemedLabel(localized(QStringLiteral("speed.adminNote")), Theme::fontCallout(), Theme::textSecondary());
        text->setObjectName(QStringLiteral("adminNote"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeading);
        line->addWidget(text, 1);
        column->addLayout(line);
    }

    auto* card = new Card(12, false);
    auto* rows = new QVBoxLayout(card);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool divider = i + 1 < items.size();
        auto* slot = new RowSlot(items[i], *m_model, divider, slotHeight(items[i], divider));
        m_rows.insert(items[i].id(), slot);
        m_slots.push_back(slot);
        rows->addWidget(slot);
    }
    column->addWidget(card);
    return box;
}

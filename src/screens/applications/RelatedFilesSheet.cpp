/*
 * Builds the sheet that reviews one app before its uninstall and keeps it in step with the view
 * model. The constructor lays out the header, the warning, three alternative pages and the
 * buttons, then ties four model signals to sync(). That method copies the model's leftovers into
 * m_items, chooses the page, and updates the total and the trash button. Ticks go the other way:
 * the item model changes m_items and sendTicks() passes them on by id. The view model's state is
 * what counts, and m_items is the copy the rows are drawn from.
 */
#include "screens/applications/RelatedFilesSheet.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/applications/AppIcons.h"
#include "screens/applications/ApplicationsViewModel.h"
#include "ui/CheckListView.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanableItemRow.h"
#include "ui/DisplayText.h"
#include "ui/FaintBox.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The height in pixels at which the list stops growing and starts to scroll; sync() uses it both
// to stop measuring rows and to clamp the result.
constexpr int kMaxListHeight = 280;
constexpr int kListPadding = 4;

// Returns a widget without a parent, so the caller must put it in a layout, which adopts it. An
// app whose icon comes back null gets a generic tile of the same size instead.
QWidget* iconOf(const InstalledApp& app, AppIcons& icons, int size)
{
    const QIcon icon = icons.icon(app.iconName);
    if (icon.isNull())
        return new IconTile(u"app.fill"_sym, Theme::accent(), size);
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// A related file's row with a hairline under it, except under the last row.
class RelatedFileRow : public CleanableItemRow {
public:
    using CleanableItemRow::CleanableItemRow;

    // Adds one pixel for the hairline: a row of 40 becomes 41, and the last row stays at 40. The
    // other overrides take that pixel off again through above(), so the base class works with the
    // height it asked for.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize row = CleanableItemRow::sizeHint(option, index);
        return isLast(index) ? row : row + QSize(0, 1);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints in the shortened rectangle, which keeps its content clear of the
        // hairline.
        CleanableItemRow::paint(painter, above(option, index), index);
        if (isLast(index))
            return;
        // The colour depends on the scheme of the widget being painted; an option that carries no
        // widget falls back to the light one.
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          Theme::stroke().resolve(scheme));
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Clicks are tested against the same rectangle that paint() used; with the full one, the
        // base class would work from a geometry one pixel taller than what is drawn.
        return CleanableItemRow::editorEvent(event, model, above(option, index), index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        return CleanableItemRow::helpEvent(event, view, above(option, index), index);
    }

private:
    // Asks the model for its row count each time, so the answer follows the list as it changes. Of
    // three rows, only row 2 passes, as 2 + 1 >= 3.
    static bool isLast(const QModelIndex& index) { return index.row() + 1 >= index.model()->rowCount(); }
    // The row without the divider's line.
    static QStyleOptionViewItem above(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        QStyleOptionViewItem inner = option;
        if (!isLast(index))
            inner.rect.setBottom(inner.rect.bottom() - 1);
        return inner;
    }
};

} // namespace

// The callback given to Sheet captures the parameter, because m_model is not yet initialised while
// the base is being built. The view model is held by reference and must outlive the sheet; the app
// is kept as a copy, so the sheet does not depend on the model's list.
RelatedFilesSheet::RelatedFilesSheet(ApplicationsViewModel& model, const InstalledApp& app, AppIcons& icons,
                                     RevealService& reveal, QWidget* parent)
    : Sheet([&model] { model.closeReview(); }, parent), m_model(model), m_app(app)
{
    setFixedWidth(620);
    setAutoFillBackground(true);
    setWindowTitle(safeDisplayText(app.name));
    setHeading(windowTitle());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(iconOf(app, icons, 48));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new ThemedLabel(safeDisplayText(app.name), Theme::font(22, QFont::Bold), Theme::textPrimary());
    name->setWordWrap(true);
    name->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    titles->addWidget(name);
    titles->addWidget(new ThemedLabel(localizedFormat(QStringLiteral("apps.version"), {safeDisplayText(app.version, 64)}),
                                      Theme::fontCallout(), Theme::textSecondary()));
    // The stretch gives the titles all the spare width, which pushes the size to the trailing
    // edge.
    header->addLayout(titles, 1);
    auto* sizes = new QVBoxLayout;
    sizes->setSpacing(2);
    auto* size = new ThemedLabel(formatBytes(app.sizeBytes), Theme::font(22, QFont::Bold), Theme::textPrimary());
    size->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    size->setTabularDigits(true);   // as the rows' sizes: Arabic's own digits differ in width
    sizes->addWidget(size);
    auto* caption = new ThemedLabel(localized(QStringLiteral("apps.appBundle")), Theme::fontCaption(), Theme::textSecondary());
    caption->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    sizes->addWidget(caption);
    header->addLayout(sizes);
    column->addLayout(header);

    column->addWidget(new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("apps.relatedFilesInfo"))));
    column->addWidget(new SectionTitle(localized(QStringLiteral("apps.relatedFiles"))));

    // One page per state of the search: running, nothing found, files.
    auto* searching = new QWidget;
    auto* searchingRow = new QHBoxLayout(searching);
    searchingRow->setContentsMargins(0, 12, 0, 12);
    searchingRow->setSpacing(8);
    searchingRow->addWidget(new Spinner(14));
    searchingRow->addWidget(new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontBody(),
                                            Theme::textSecondary()));
    searchingRow->addStretch(1);
    // The slots are fixed: 0 searching, 1 nothing found, 2 files. sync() picks the page by these
    // numbers, so both places must change together.
    m_pages[0] = searching;

    auto* none = new ThemedLabel(localized(QStringLiteral("apps.noRelatedFiles")), Theme::fontBody(), Theme::textSecondary());
    none->setContentsMargins(0, 12, 0, 12);
    none->setWordWrap(true);
    m_pages[1] = none;

    auto* files = new QWidget;
    auto* filesColumn = new QVBoxLayout(files);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    filesColumn->setSpacing(8);
    // The item model works on m_items itself, which is why sync() must call refresh() after
    // replacing the vector and why sendTicks() can read the ticks from it.
    m_itemModel = new CleanableItemModel(m_items, this);
    // The files scroll in a faint rounded box, rows divided by hairlines.
    m_listBox = new FaintBox;
    m_listBox->setObjectName(QStringLiteral("relatedFilesBox"));
    auto* boxColumn = new QVBoxLayout(m_listBox);
    boxColumn->setContentsMargins(0, kListPadding, 0, kListPadding);
    // A tick repaints its row rather than laying every row out again.
    m_list = new CheckListView;
    m_list->setAccessibleName(localized(QStringLiteral("apps.relatedFiles")));
    m_list->setModel(m_itemModel);
    auto* rows = new RelatedFileRow(reveal, m_list);
    m_list->setItemDelegate(rows);
    rows->handleKeysOf(*m_list);
    // Neither the list nor its viewport fills its background, so the rounded box shows through
    // behind the rows.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the view receives mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->setResizeMode(QListView::Adjust);
    boxColumn->addWidget(m_list);
    filesColumn->addWidget(m_listBox);
    m_total = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    filesColumn->addWidget(m_total);
    m_pages[2] = files;
    // One page at a time, each taking only its own height.
    for (QWidget* page : m_pages)
        column->addWidget(page);
    connect(m_itemModel, &CleanableItemModel::selectionChanged, this, &RelatedFilesSheet::sendTicks);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_close = new SoftCapsuleButton(localized(QStringLiteral("common.close")));
    connect(m_close, &QAbstractButton::clicked, this, &RelatedFilesSheet::reject);
    buttons->addWidget(m_close);
    m_trash = new PrimaryGradientButton(localized(QStringLiteral("common.moveToTrash")), u"trash"_sym);
    m_trash->setTint(Theme::danger());
    // This only asks: the model opens the confirm step, and nothing is removed until
    // performUninstall().
    connect(m_trash, &QAbstractButton::clicked, this, [this] { m_model.requestUninstall(); });
    buttons->addWidget(m_trash);
    setDefaultButton(m_trash);
    // Close is made at least as tall as the trash button, so that the two line up.
    m_close->setMinimumCapsuleHeight(m_trash->sizeHint().height());
    column->addLayout(buttons);

    connect(&m_model, &ApplicationsViewModel::leftoversChanged, this, &RelatedFilesSheet::sync);
    connect(&m_model, &ApplicationsViewModel::isSearchingLeftoversChanged, this, &RelatedFilesSheet::sync);
    connect(&m_model, &CleaningViewModel::isCleaningChanged, this, &RelatedFilesSheet::sync);
    connect(&m_model, &ApplicationsViewModel::runningChanged, this, &RelatedFilesSheet::sync);
    // The signals report later changes only, so the present state is read once here; until then no
    // page has been hidden.
    sync();
}

// The search is tested first, since an empty list during a search would otherwise read as nothing
// found. The other two answers come from m_items, so they are current only after sync() has copied
// the leftovers.
RelatedFilesSheet::Content RelatedFilesSheet::content() const
{
    if (m_model.isSearchingLeftovers())
        return Content::searching;
    return m_items.empty() ? Content::none : Content::files;
}

QString RelatedFilesSheet::totalText() const
{
    return m_total->text();
}

void RelatedFilesSheet::sync()
{
    const std::vector<CleanableItem>& leftovers = m_model.leftovers();
    // Only ids and ticks are compared. After a tick made in this sheet the model's list matches
    // the copy again, and the rows are left alone. The size test must come first, because
    // std::equal with three iterators would read past the end of a shorter m_items.
    const bool sameItems = leftovers.size() == m_items.size()
        && std::equal(leftovers.begin(), leftovers.end(), m_items.begin(),
                      [](const CleanableItem& a, const CleanableItem& b) {
                          return a.id == b.id && a.isSelected == b.isSelected;
                      });
    if (!sameItems) {
        m_items = leftovers;
        m_itemModel->refresh();
        // Adds up row heights until the cap is reached, so a long list is not measured to its end.
        // Rows of 41, 41 and 40 give 122, and the list gets 124. Ten rows of 41 stop after the
        // seventh at 287 and are cut to 280, while a lone row of 30 is raised to 40.
        int height = 0;
        for (int row = 0; row < m_itemModel->rowCount() && height < kMaxListHeight; ++row)
            height += m_list->sizeHintForRow(row);
        m_list->setFixedHeight(std::clamp(height + 2, 40, kMaxListHeight));
    }
    // Has to follow the copying above, as content() looks at m_items.
    const Content shown = content();
    const int current = shown == Content::searching ? 0 : shown == Content::none ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        m_pages[std::size_t(i)]->setVisible(i == current);
    m_total->setText(localizedFormat(QStringLiteral("apps.selectedTotal"), {formatBytes(m_model.selectedLeftoverBytes())}));
    // canUninstall() covers a running app, a refusal by the inventory and an uninstall under way,
    // but not the search, which is tested separately. The button must be enabled before the focus
    // is moved below, because a disabled widget cannot take it.
    m_trash->setEnabled(!m_model.isSearchingLeftovers() && m_model.canUninstall(m_app));
    // Move to Trash is the default the search kept waiting: it takes the keyboard from Close.
    if (std::exchange(m_searching, m_model.isSearchingLeftovers()) && !m_searching)
        focusDefaultButton();
    // The pages differ in height, so the sheet is fitted again after one replaces another.
    adjustSize();
}

// Sends the state of every row and not just the changed one; an id the model does not know changes
// nothing there.
void RelatedFilesSheet::sendTicks()
{
    for (const CleanableItem& item : m_items)
        m_model.setLeftoverSelected(item.id, item.isSelected);
}

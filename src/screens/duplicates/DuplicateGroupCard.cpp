/*
 * Builds the card of one duplicate group: a header with icon, title, copy count and wasted space,
 * above one row per file. The constructor builds it once, and refreshKeeper() then fills in what
 * depends on the kept file: title, icon and row order. The group is looked up in the model by its
 * id on each use, so no pointer to it is held between calls. After a change of ticks alone
 * repaintRows() is enough; a change of keeper needs refreshKeeper().
 */
#include "screens/duplicates/DuplicateGroupCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/duplicates/DuplicateFileRow.h"
#include "screens/duplicates/DuplicatesViewModel.h"
#include "ui/ColorScheme.h"
#include "ui/DisplayText.h"
#include "ui/Divider.h"
#include "ui/FitLabel.h"
#include "ui/FolderStyle.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The wasted space: white bold figures on the warm capsule of space that can be won back.
class WastedCapsule : public QWidget {
public:
    explicit WastedCapsule(QString text) : m_text(std::move(text))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(m_text);
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font12());
        // Leaves 10 at each side and 4 above and below: a text 61.2 wide gives 62 + 20 = 82.
        // Rounding up keeps fractional widths from clipping the last figure.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 20, int(std::ceil(metrics.height())) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath capsule;
        // A radius of half the height turns the ends into half circles.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, Theme::reclaimGradient().in(r, layoutDirection()));
        p.setFont(font12());
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, m_text);
    }

private:
    static QFont font12()
    {
        return Theme::font(12, QFont::Bold);
    }
    QString m_text;
};

} // namespace

DuplicateGroupCard::DuplicateGroupCard(DuplicatesViewModel& model, QString groupId, RevealService& reveal,
                                       QWidget* parent)
    : Card(16, false, parent)
    , m_model(model)
    , m_groupId(std::move(groupId))
    , m_reveal(reveal)
{
    setHoverLift(true);
    build();
}

// Runs once, from the constructor. If the model has no such group, the header shows zeros, the
// title stays empty and no rows are made.
void DuplicateGroupCard::build()
{
    const DuplicateGroup* group = m_model.group(m_groupId);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new IconTile(u"doc.fill"_sym, Theme::accent(), 34, Theme::gradientIndigo());
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new FitLabel(QString(), Theme::font(14, QFont::DemiBold), Theme::textPrimary());
    m_title->setMinimumScale(1);
    m_title->setElideMode(Qt::ElideMiddle);
    titles->addWidget(m_title);
    const qint64 files = group ? qint64(group->files.size()) : 0;
    const qint64 size = group ? group->size : 0;
    m_copies = new ThemedLabel(localizedFormat(QStringLiteral("dup.copies"), {files, formatBytes(size)}),
                               Theme::fontCallout(), Theme::textSecondary());
    titles->addWidget(m_copies);
    header->addLayout(titles, 1);
    m_wasted = new WastedCapsule(
        localizedFormat(QStringLiteral("dup.wasted"), {formatBytes(group ? group->wastedBytes() : 0)}));
    header->addWidget(m_wasted, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new Divider(0.4));

    m_rowsBox = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(m_rowsBox);
    if (group) {
        m_rows.reserve(group->files.size());
        for (const DuplicateFile& file : group->files) {
            // Made without a parent; refreshKeeper() below adds the row to the box's layout, which
            // gives it one.
            auto* row = new DuplicateFileRow(m_model, m_groupId, file, m_reveal);
            m_rows.push_back(row);
        }
    }
    m_shownKeeper.clear();
    // Must come after the rows are made, as it puts them into the still empty layout and sets the
    // title and icon.
    refreshKeeper();
}

QString DuplicateGroupCard::titleText() const
{
    return m_title->text();
}

QString DuplicateGroupCard::copiesText() const
{
    return m_copies->text();
}

QString DuplicateGroupCard::wastedText() const
{
    // The cast relies on build() having put a WastedCapsule into m_wasted.
    return static_cast<WastedCapsule*>(m_wasted)->text();
}

// Brings title, icon and row order in line with the model's keeper. A missing or empty group
// leaves the card as it was, and front() below depends on that check.
void DuplicateGroupCard::refreshKeeper()
{
    const DuplicateGroup* group = m_model.group(m_groupId);
    if (!group || group->files.empty())
        return;
    const std::filesystem::path kept = m_model.keeper(*group);
    // An unchanged keeper needs no work, except on the first call: the layout is empty then and
    // must be filled whatever the keeper is.
    if (kept == m_shownKeeper && !m_rowsBox->layout()->isEmpty())
        return;
    m_shownKeeper = kept;

    // The kept file when it is one of the group's, else the first.
    const DuplicateFile* keeper = &group->files.front();
    for (const DuplicateFile& file : group->files)
        if (file.url == kept) {
            keeper = &file;
            break;
        }
    m_title->setText(safeDisplayPath(keeper->url.filename()));
    const FolderStyle style = folderStyle(keeper->url, false);
    m_symbol = style.symbol;
    m_icon->setSymbol(style.symbol);
    m_icon->setColors(style.colors);

    // The rows in display order: the keeper first, the rest in the group's order.
    auto* rows = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // takeAt() hands over the layout item, and deleting that does not delete the row widget. The
    // rows remain children of the box and are added again below.
    while (rows->count() > 0)
        delete rows->takeAt(0);
    std::vector<DuplicateFileRow*> ordered;
    ordered.reserve(m_rows.size());
    // Two passes over the current rows move the kept one to the front and leave the others in
    // their relative order: A, B, C with B kept becomes B, A, C. If no row matches, the first pass
    // adds nothing and the second adds them all, so no row is lost.
    for (DuplicateFileRow* row : m_rows)
        if (row->file().url == kept)
            ordered.push_back(row);
    for (DuplicateFileRow* row : m_rows)
        if (row->file().url != kept)
            ordered.push_back(row);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        rows->addWidget(ordered[i]);
        // Places count from 1. The call is needed for rows that did not move too, because the
        // accessible name also says which copy is kept.
        ordered[i]->setPlace(int(i) + 1, int(ordered.size()));
    }
    m_rows = std::move(ordered);
    // Rows that keep their position still have to swap badge and link, which they read from the
    // model while painting.
    repaintRows();
}

void DuplicateGroupCard::repaintRows()
{
    // One request for the box repaints every row in it: cheaper than thousands of row updates.
    m_rowsBox->update();
}

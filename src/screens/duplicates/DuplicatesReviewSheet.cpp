#include "screens/duplicates/DuplicatesReviewSheet.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/ColorScheme.h"
#include "ui/DisplayText.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640;
constexpr int kPadding = 10;
constexpr int kBlockGap = 12;
constexpr int kLineHeight = 20;

QFont pathFont() { return Theme::monospaceFont(11); }

// One line of the list: the kept copy heading a block, or a copy that goes.
struct Line {
    bool kept = false;
    fs::path path;
    qint64 size = 0;
    bool first = false;   // opens a block
    bool last = false;    // closes a block
    bool gapAbove = false;
};

class LinesModel : public QAbstractListModel {
public:
    explicit LinesModel(std::vector<Line> lines, QObject* parent) : QAbstractListModel(parent), m_lines(std::move(lines))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_lines.size()))
            return {};
        const Line& line = m_lines[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return safeDisplayPath(line.path);
        case Qt::ToolTipRole:
            return plainToolTip(safeDisplayPath(line.path));
        default:
            return {};
        }
    }

    const Line* line(int row) const
    {
        return row >= 0 && row < int(m_lines.size()) ? &m_lines[std::size_t(row)] : nullptr;
    }

private:
    std::vector<Line> m_lines;
};

class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static const Line* lineOf(const QModelIndex& index)
    {
        const auto* model = dynamic_cast<const LinesModel*>(index.model());
        return model ? model->line(index.row()) : nullptr;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Line* line = lineOf(index);
        if (!line)
            return {};
        int height = kLineHeight;
        if (line->first)
            height += kPadding + (line->gapAbove ? kBlockGap : 0);
        if (line->last)
            height += kPadding;
        return QSize(200, height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Line* line = lineOf(index);
        if (!line)
            return;
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        const Qt::LayoutDirection direction = option.direction;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        // The block's faint rounded box, drawn a line at a time: rounded only where it opens
        // and closes.
        QRectF block = QRectF(option.rect).adjusted(0, line->first && line->gapAbove ? kBlockGap : 0, -6, 0);
        painter->setClipRect(block);
        const QRectF shape = block.adjusted(0, line->first ? 0 : -12, 0, line->last ? 0 : 12);
        QPainterPath box;
        box.addRoundedRect(shape, 10, 10);
        painter->fillPath(box, Theme::textSecondary().resolve(scheme, 0.06));

        const QRectF area(block.left() + kPadding, block.top() + (line->first ? kPadding : 0),
                          block.width() - 2 * kPadding, kLineHeight);
        const auto place = [&](qreal x, qreal width) {
            return direction == Qt::RightToLeft ? QRectF(area.right() - (x - area.left()) - width, area.top(), width,
                                                         area.height())
                                                : QRectF(x, area.top(), width, area.height());
        };
        const Qt::Alignment leading =
            Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        qreal x = area.left();
        qreal end = area.right();
        if (line->kept) {
            const QColor success = Theme::success().resolve(scheme);
            Symbols::draw(*painter, place(x, 12), u"checkmark.seal.fill", success, 11, direction);
            x += 12 + 6;
            const QString keeping = localized(QStringLiteral("dup.sheet.keeping"));
            const QFont font = Theme::fontCaptionBold();
            const qreal width = std::ceil(QFontMetricsF(font).horizontalAdvance(keeping)) + 1;
            painter->setFont(font);
            painter->setPen(success);
            painter->drawText(place(x, width), leading, keeping);
            x += width + 6;
        } else {
            Symbols::draw(*painter, place(x, 12), u"trash", Theme::danger().resolve(scheme), 11, direction);
            x += 12 + 6;
            const QString size = formatBytes(line->size);
            const QFont font = Theme::fontCaption();
            const qreal width = std::ceil(QFontMetricsF(font).horizontalAdvance(size)) + 1;
            painter->setFont(font);
            painter->setPen(Theme::textSecondary().resolve(scheme));
            painter->drawText(place(end - width, width), Qt::AlignCenter, size);
            end -= width + 4;
        }
        const qreal pathWidth = std::max<qreal>(0, end - x);
        painter->setFont(pathFont());
        painter->setPen((line->kept ? Theme::textSecondary() : Theme::textPrimary()).resolve(scheme));
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->drawText(place(x, pathWidth), leading,
                          QFontMetricsF(pathFont()).elidedText(safeDisplayPath(line->path), Qt::ElideMiddle, pathWidth));
        painter->restore();
    }
};

} // namespace

std::vector<DuplicatesReviewSheet::ReviewSection> DuplicatesReviewSheet::sections(
    const std::vector<DuplicateFile>& files, const std::vector<DuplicateGroup>& groups)
{
    std::unordered_set<std::string> wanted;
    wanted.reserve(files.size());
    for (const DuplicateFile& file : files)
        wanted.insert(file.url.native());
    std::vector<ReviewSection> out;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ReviewSection section;
        section.group = g;
        for (std::size_t f = 0; f < groups[g].files.size(); ++f)
            if (wanted.count(groups[g].files[f].url.native()))
                section.files.push_back(f);
        if (!section.files.empty())
            out.push_back(std::move(section));
    }
    return out;
}

DuplicatesReviewSheet::DuplicatesReviewSheet(const std::vector<DuplicateFile>& files,
                                             const std::vector<DuplicateGroup>& groups, const Keeper& keeper,
                                             std::function<void()> onConfirm, std::function<void()> onCancel,
                                             QWidget* parent)
    : Sheet(std::move(onCancel), parent)
    , m_canConfirm(!files.empty())
    , m_onConfirm(std::move(onConfirm))
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);

    qint64 total = 0;
    for (const DuplicateFile& file : files)
        total += file.size;
    m_summary = localizedFormat(QStringLiteral("dup.sheet.summary"), {qint64(files.size()), formatBytes(total)});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconTile(u"trash.fill"_sym, Theme::accent(), 44, Theme::gradientRed()), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ThemedLabel(localized(QStringLiteral("dup.sheet.title")), Theme::font(17, QFont::Bold),
                                  Theme::textPrimary());
    title->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(new ThemedLabel(m_summary, Theme::fontCallout(), Theme::textSecondary()));
    header->addLayout(titles, 1);
    column->addLayout(header);

    column->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("dup.sheet.note"))));

    std::vector<Line> lines;
    const std::vector<ReviewSection> blocks = sections(files, groups);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const DuplicateGroup& group = groups[blocks[b].group];
        Line kept;
        kept.kept = true;
        kept.path = keeper ? keeper(group) : group.files.front().url;
        kept.first = true;
        kept.gapAbove = b > 0;
        lines.push_back(std::move(kept));
        for (std::size_t f : blocks[b].files) {
            Line line;
            line.path = group.files[f].url;
            line.size = group.files[f].size;
            lines.push_back(std::move(line));
        }
        lines.back().last = true;
    }
    int contentHeight = 0;
    for (const Line& line : lines)
        contentHeight += kLineHeight + (line.first ? kPadding + (line.gapAbove ? kBlockGap : 0) : 0)
            + (line.last ? kPadding : 0);

    m_list = new QListView;
    m_list->setModel(new LinesModel(std::move(lines), m_list));
    m_list->setItemDelegate(new LineDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFixedHeight(std::clamp(contentHeight + 2, 160, 340));
    column->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new SoftCapsuleButton(localized(QStringLiteral("common.cancel")));
    connect(m_cancel, &QAbstractButton::clicked, this, &DuplicatesReviewSheet::reject);
    buttons->addWidget(m_cancel);
    m_confirm = new PrimaryGradientButton(localized(QStringLiteral("common.moveToTrash")));
    m_confirm->setEnabled(m_canConfirm);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (m_canConfirm && m_onConfirm)
            m_onConfirm();
    });
    buttons->addWidget(m_confirm);
    setDefaultButton(m_confirm);
    column->addLayout(buttons);
    m_cancel->setMinimumCapsuleHeight(m_confirm->sizeHint().height());

    column->activate();
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth) : column->totalSizeHint().height());
}

DuplicatesReviewSheet::~DuplicatesReviewSheet() = default;

QString DuplicatesReviewSheet::summaryText() const
{
    return m_summary;
}

#include "screens/duplicates/DuplicatesReviewSheet.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/ColorScheme.h"
#include "ui/DisplayText.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/LetterSpacing.h"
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
#include <QTextEdit>
#include <QTextLayout>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640;
constexpr int kMargin = 24;
constexpr int kListMaxHeight = 340;
constexpr int kPadding = 10;
constexpr int kBlockGap = 12;
constexpr int kLineHeight = 20;
constexpr int kBoxInset = 6;     // the box's room from the list's trailing edge
constexpr int kMarker = 12;
constexpr int kGap = 6;
constexpr int kPathInset = 2;    // around the path's text, inside its field

// The fixed-width face, except for a path with Arabic (or another joining script's) letters in it:
// the field is a text editor laying the path out in one face, and fixed-width faces cannot join
// those letters.
QFont pathFont(const QString& path)
{
    return usesJoiningScript(path) ? Theme::font(11) : Theme::monospaceFont(11);
}

QString keepingText() { return localized(QStringLiteral("dup.sheet.keeping")); }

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
        case Qt::AccessibleDescriptionRole:
            // Heard as shown beside the path: the kept copy says it stays, in a list of what goes.
            return line.kept ? keepingText() : formatBytes(line.size);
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

// The geometry of one line, shared by its size, its painting and its path's text field.
struct LineParts {
    QRectF block;    // the slice of the block's faint box this line draws
    QRectF marker;   // the seal or the bin
    QRectF label;    // "Keeping" for the kept copy, the size for one that goes
    QRectF path;     // the whole path, wrapped to as many lines as it takes
};

// The width of the text before or after the path: "Keeping" or the copy's size.
qreal labelWidth(const Line& line)
{
    if (line.kept)
        return std::ceil(QFontMetricsF(Theme::fontCaptionBold()).horizontalAdvance(keepingText())) + 1;
    return std::ceil(QFontMetricsF(Theme::fontCaption()).horizontalAdvance(formatBytes(line.size))) + 1;
}

// The path's room beside the marker and the label, in a row `rowWidth` wide.
qreal pathWidthIn(const Line& line, qreal rowWidth)
{
    return std::max<qreal>(40, rowWidth - kBoxInset - 2 * kPadding - kMarker - kGap - labelWidth(line) - kGap);
}

// `side`: the layout's direction, whose leading edge the path keeps to beside its marker; the
// path itself always reads left to right.
QTextOption pathTextOption(Qt::LayoutDirection side = Qt::LeftToRight)
{
    // A path has few spaces: it breaks after a separator where it can, else anywhere, and is
    // never cut short.
    QTextOption option(Qt::AlignAbsolute | (side == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

// The height the whole path takes at `width`, laid out as its text field lays it out.
int pathHeight(const QString& text, qreal width)
{
    QTextLayout layout(text, pathFont(text));
    layout.setTextOption(pathTextOption());
    layout.setCacheEnabled(false);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - 2 * kPathInset);
        line.setLeadingIncluded(true);
        height += line.height();
    }
    layout.endLayout();
    return std::max(kLineHeight, int(std::ceil(height)) + 2 * kPathInset);
}

LineParts partsOf(const Line& line, const QRectF& rect, Qt::LayoutDirection direction)
{
    LineParts parts;
    parts.block = rect.adjusted(0, line.first && line.gapAbove ? kBlockGap : 0, -kBoxInset, 0);
    const qreal top = parts.block.top() + (line.first ? kPadding : 0);
    const qreal bottom = parts.block.bottom() - (line.last ? kPadding : 0);
    const qreal left = parts.block.left() + kPadding;
    const qreal right = parts.block.right() - kPadding;
    // Laid out left to right, then mirrored for a right-to-left layout.
    const auto place = [&](qreal x, qreal width, qreal y, qreal height) {
        const qreal at = direction == Qt::RightToLeft ? right - (x - left) - width : x;
        return QRectF(at, y, width, height);
    };
    const qreal label = labelWidth(line);
    const qreal firstLine = std::min<qreal>(kLineHeight, bottom - top);
    parts.marker = place(left, kMarker, top, firstLine);
    qreal x = left + kMarker + kGap;
    if (line.kept) {
        // The kept copy reads "Keeping <path>"; a copy that goes ends in its size.
        parts.label = place(x, label, top, firstLine);
        x += label + kGap;
        parts.path = place(x, std::max<qreal>(0, right - x), top, bottom - top);
    } else {
        parts.label = place(right - label, label, top, firstLine);
        parts.path = place(x, std::max<qreal>(0, right - label - kGap - x), top, bottom - top);
    }
    return parts;
}

// The field a path is shown in once its line is in view: the whole path, wrapped, selectable
// with the mouse and the keyboard, copied as it is. Wheel turns go to the list around it.
class PathField : public QTextEdit {
public:
    PathField(const QString& path, const ThemeColor& color, Qt::LayoutDirection side, QWidget* parent)
        : QTextEdit(parent), m_color(color)
    {
        setObjectName(QStringLiteral("reviewPath"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Reached by a click, not by Tab: the sheet's tab order stays Cancel and Move.
        setFocusPolicy(Qt::ClickFocus);
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setLayoutDirection(Qt::LeftToRight);
        setFont(pathFont(path));
        document()->setDefaultFont(pathFont(path));
        document()->setDocumentMargin(kPathInset);
        document()->setDefaultTextOption(pathTextOption(side));
        setPlainText(path);
        setAccessibleName(path);
        applyColor();
    }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void changeEvent(QEvent* event) override
    {
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_applying)
            applyColor();
    }

private:
    void applyColor()
    {
        m_applying = true;
        QPalette p = palette();
        p.setColor(QPalette::Text, m_color.resolve(schemeOf(*this)));
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
        m_applying = false;
    }

    ThemeColor m_color;
    bool m_applying = false;
};

ThemeColor pathColor(const Line& line) { return line.kept ? Theme::textSecondary() : Theme::textPrimary(); }

class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static const Line* lineOf(const QModelIndex& index)
    {
        const auto* model = dynamic_cast<const LinesModel*>(index.model());
        return model ? model->line(index.row()) : nullptr;
    }

    // The width a line's height is measured at: the list's, less a scroll bar's room whether
    // one shows or not, so a scroll bar coming or going never changes how a path wraps.
    static int measureWidth(const QAbstractItemView& view)
    {
        return view.width() - 2 * view.frameWidth() - view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    }

    // The height of a line in a row `rowWidth` wide: its wrapped path and the block's edges.
    static int heightOf(const Line& line, qreal rowWidth)
    {
        int height = pathHeight(safeDisplayPath(line.path), pathWidthIn(line, rowWidth));
        if (line.first)
            height += kPadding + (line.gapAbove ? kBlockGap : 0);
        if (line.last)
            height += kPadding;
        return height;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Line* line = lineOf(index);
        if (!line)
            return {};
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = view ? measureWidth(*view) : option.rect.width();
        // Measured once per width: the list asks for every line's height on each layout.
        if (width != m_measuredWidth) {
            m_heights.clear();
            m_measuredWidth = width;
        }
        auto& height = m_heights[index.row()];
        if (height == 0)
            height = heightOf(*line, width);
        return QSize(200, height);
    }

    // The field is only a view of the path: the keys a delegate takes for editing (Escape,
    // Tab) stay with the sheet.
    bool eventFilter(QObject*, QEvent*) override { return false; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Line* line = lineOf(index);
        if (!line)
            return nullptr;
        return new PathField(safeDisplayPath(line->path), pathColor(*line), option.direction, parent);
    }

    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const Line* line = lineOf(index))
            editor->setGeometry(partsOf(*line, option.rect, option.direction).path.toAlignedRect());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Line* line = lineOf(index);
        if (!line)
            return;
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        const Qt::LayoutDirection direction = option.direction;
        const LineParts parts = partsOf(*line, option.rect, direction);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        // The block's faint rounded box, drawn a line at a time: rounded only where it opens
        // and closes.
        painter->setClipRect(parts.block);
        const QRectF shape = parts.block.adjusted(0, line->first ? 0 : -12, 0, line->last ? 0 : 12);
        QPainterPath box;
        box.addRoundedRect(shape, 10, 10);
        painter->fillPath(box, Theme::textSecondary().resolve(scheme, 0.06));

        const Qt::Alignment leading =
            Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        if (line->kept) {
            const QColor success = Theme::success().resolve(scheme);
            Symbols::draw(*painter, parts.marker, u"checkmark.seal.fill", success, 11, direction);
            painter->setFont(Theme::fontCaptionBold());
            painter->setPen(success);
            painter->drawText(parts.label, leading, keepingText());
        } else {
            Symbols::draw(*painter, parts.marker, u"trash", Theme::danger().resolve(scheme), 11, direction);
            painter->setFont(Theme::fontCaption());
            painter->setPen(Theme::textSecondary().resolve(scheme));
            painter->drawText(parts.label, Qt::AlignCenter, formatBytes(line->size));
        }
        // A line out of view has no field yet: its path is drawn the way the field will show it.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view || !view->indexWidget(index)) {
            const QString shown = safeDisplayPath(line->path);
            QTextLayout layout(shown, pathFont(shown));
            layout.setTextOption(pathTextOption(direction));
            qreal y = 0;
            layout.beginLayout();
            for (QTextLine text = layout.createLine(); text.isValid(); text = layout.createLine()) {
                text.setLineWidth(parts.path.width() - 2 * kPathInset);
                text.setLeadingIncluded(true);
                text.setPosition(QPointF(0, y));
                y += text.height();
            }
            layout.endLayout();
            painter->setPen(pathColor(*line).resolve(scheme));
            layout.draw(painter, parts.path.topLeft() + QPointF(kPathInset, kPathInset));
        }
        painter->restore();
    }

private:
    mutable int m_measuredWidth = -1;
    mutable std::unordered_map<int, int> m_heights;
};

// The review's list. Its lines are measured and painted by the delegate; the selectable field
// of each path is built only while its line is in view (and a page around it), and dropped once
// it is far out of view, so thousands of copies cost no more widgets than a screenful.
class ReviewList : public QListView {
public:
    using QListView::QListView;

    void buildVisibleFields()
    {
        if (!model() || m_building)
            return;
        m_building = true;
        const QRect view = viewport()->rect();
        const QRect wanted = view.adjusted(0, -view.height(), 0, view.height());
        const QRect kept = view.adjusted(0, -3 * view.height(), 0, 3 * view.height());
        // Far out of view: the field goes.
        for (auto it = m_fields.begin(); it != m_fields.end();) {
            const QModelIndex index = model()->index(*it, 0);
            if (!visualRect(index).intersects(kept)) {
                closePersistentEditor(index);
                it = m_fields.erase(it);
            } else {
                ++it;
            }
        }
        const int rows = model()->rowCount();
        QModelIndex first = indexAt(QPoint(view.center().x(), std::max(0, wanted.top())));
        int row = first.isValid() ? first.row() : 0;
        // indexAt finds nothing above the first line: walk back to the first line in range.
        while (row > 0 && visualRect(model()->index(row - 1, 0)).intersects(wanted))
            --row;
        for (; row < rows; ++row) {
            const QModelIndex index = model()->index(row, 0);
            const QRect rect = visualRect(index);
            if (rect.top() > wanted.bottom())
                break;
            if (!rect.intersects(wanted) || m_fields.count(row))
                continue;
            openPersistentEditor(index);
            m_fields.insert(row);
        }
        m_building = false;
    }

protected:
    void updateGeometries() override
    {
        QListView::updateGeometries();
        buildVisibleFields();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QListView::scrollContentsBy(dx, dy);
        buildVisibleFields();
    }

private:
    std::set<int> m_fields;
    bool m_building = false;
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
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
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
    setHeading(title->text());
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
        kept.path = keeper ? keeper(group) : group.files.front().url.path();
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
    m_list = new ReviewList;
    m_list->setAccessibleName(localized(QStringLiteral("comp.confirm.itemsToDelete")));
    // The sheet's width less its margins: the list's height is known before it is laid out.
    m_list->setFixedWidth(kWidth - 2 * kMargin);
    m_list->setFrameShape(QFrame::NoFrame);
    int contentHeight = 0;
    for (const Line& line : lines) {
        if (contentHeight > kListMaxHeight)
            break;   // taller than the list shows already: the rest is not measured here
        contentHeight += LineDelegate::heightOf(line, LineDelegate::measureWidth(*m_list));
    }
    m_list->setModel(new LinesModel(std::move(lines), m_list));
    m_list->setItemDelegate(new LineDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFixedHeight(std::clamp(contentHeight + 2, 160, kListMaxHeight));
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

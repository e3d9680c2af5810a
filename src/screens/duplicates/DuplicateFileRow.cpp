/*
 * Draws one copy of a duplicate group and turns input on it into calls to the model or the reveal
 * service. The static geometry() is the one source of positions: painting, hit tests, tooltips,
 * the keyboard parts and the path field all take their rectangles from it, so what is seen and
 * what is clicked agree. Mouse releases, keyboard parts and menu entries end in activate().
 * Keeper, removable and checked states are asked of the model each time and not stored, so the row
 * must be repainted from outside when they change.
 */
#include "screens/duplicates/DuplicateFileRow.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/duplicates/DuplicatesViewModel.h"
#include "ui/CheckBox.h"
#include "ui/ColorScheme.h"
#include "ui/DisplayText.h"
#include "ui/FixedWidthText.h"
#include "ui/RevealService.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

constexpr qreal kCheckbox = 16;
constexpr qreal kReveal = 22;
constexpr qreal kGap = 8;
constexpr qreal kVerticalPadding = 2;

QFont pathFont() { return Theme::monospaceFont(11); }
QFont dateFont() { return Theme::fontCaption(); }
QFont badgeFont() { return Theme::fontCaptionBold(); }
QFont linkFont() { return Theme::fontCaption(); }

QString keptText() { return localized(QStringLiteral("dup.keep")); }
QString keepThisText() { return localized(QStringLiteral("dup.keepThis")); }

// Flips a rectangle within a row of the given width: in a row 480 wide, a checkbox at 0 to 16
// moves to 464 to 480. A null rectangle is returned untouched, because callers test isNull() to
// learn that a part is absent.
QRectF mirrored(const QRectF& r, qreal width, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || r.isNull())
        return r;
    return QRectF(width - r.right(), r.top(), r.width(), r.height());
}

// The 2 between the lines is the same gap geometry() puts between path and date; change both
// together or the block is no longer centred.
qreal textBlockHeight()
{
    return QFontMetricsF(pathFont()).height() + 2 + QFontMetricsF(dateFont()).height();
}

} // namespace

DuplicateFileRow::DuplicateFileRow(DuplicatesViewModel& model, QString groupId, DuplicateFile file,
                                   RevealService& reveal, QWidget* parent)
    : PartedControl(parent)
    , m_model(model)
    , m_groupId(std::move(groupId))
    , m_file(std::move(file))
    , m_reveal(reveal)
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // follow the part under the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(safeDisplayPath(m_file.url.filename()));
    // The row is as tall as the larger of text block and reveal button, plus 2 above and below: a
    // text block of 30 gives 34, one of 18 gives 26 from the button's 22.
    m_height = int(std::ceil(std::max(textBlockHeight(), kReveal) + 2 * kVerticalPadding));
}

// Repeats the constructor's measurement, since the cached height depends on the fonts, and
// updateGeometry() makes the parent layout ask for the new size hint.
void DuplicateFileRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_height = int(std::ceil(std::max(textBlockHeight(), kReveal) + 2 * kVerticalPadding));
        updateGeometry();
    }
    PartedControl::changeEvent(event);
}

// False as well when the model no longer has the group.
bool DuplicateFileRow::isKeeper() const
{
    const DuplicateGroup* group = m_model.group(m_groupId);
    return group && m_model.keeper(*group) == m_file.url;
}

// No answer from the model counts as not removable, so such a row shows the lock and its checkbox
// is not offered.
bool DuplicateFileRow::isRemovable() const
{
    return m_model.removable(m_groupId, m_file.url).value_or(false);
}

bool DuplicateFileRow::isChecked() const
{
    return m_model.isSelected(m_groupId, m_file.url);
}

// The accessible name is stored, unlike the painted state, so this must be called again whenever
// the order or the keeper changes. The keeper's name is wrapped a second time to append the kept
// text.
void DuplicateFileRow::setPlace(int place, int count)
{
    QString name = localizedFormat(QStringLiteral("comp.rowControl"),
                                   {safeDisplayPath(m_file.url.filename()),
                                    localizedFormat(QStringLiteral("dup.copyPlace"), {qint64(place), qint64(count)})});
    if (isKeeper())
        name = localizedFormat(QStringLiteral("comp.rowControl"), {name, keptText()});
    setAccessibleName(name);
}

QString DuplicateFileRow::pathText() const
{
    return safeDisplayPath(m_file.url);
}

QString DuplicateFileRow::dateText() const
{
    return localizedFormat(QStringLiteral("dup.modified"), {formatDate(m_file.modified)});
}

// Lays the row out left to right and mirrors it at the end. Trailing parts are placed from the
// right edge inwards, with `trailing` as the left edge of what is taken so far, and the text gets
// what remains. At width 480 the reveal button starts at 458 and trailing is 450. A link 90 wide
// then starts at 360, and the text runs from 24 for 360 - 8 - 24 = 328. With a lock, which starts
// at 340, it gets 308.
DuplicateFileRow::Geometry DuplicateFileRow::geometry(QSizeF size, bool isKeeper, bool removable,
                                                      Qt::LayoutDirection direction)
{
    const qreal w = size.width();
    const qreal h = size.height();
    Geometry g;
    g.checkbox = QRectF(0, (h - kCheckbox) / 2, kCheckbox, kCheckbox);
    g.reveal = QRectF(w - kReveal, (h - kReveal) / 2, kReveal, kReveal);

    qreal trailing = g.reveal.left() - kGap;
    if (isKeeper) {
        const QFontMetricsF metrics(badgeFont());
        // Padding 8, symbol 12, gap 4, the text, padding 8. paintEvent() repeats these numbers as
        // an inset of 8 and a text offset of 16, so they must change together.
        const qreal width = 8 + 12 + 4 + std::ceil(metrics.horizontalAdvance(keptText())) + 8;
        const qreal height = metrics.height() + 6;
        g.keptBadge = QRectF(trailing - width, (h - height) / 2, width, height);
        trailing = g.keptBadge.left();
    } else {
        const QFontMetricsF metrics(linkFont());
        const qreal width = std::ceil(metrics.horizontalAdvance(keepThisText())) + 4;
        g.keepThis = QRectF(trailing - width, (h - metrics.height() - 4) / 2, width, metrics.height() + 4);
        trailing = g.keepThis.left();
        if (!removable) {
            // The lock is 14 square and stands 6 before the link. It is set only here, so a kept
            // copy has no lock even when it is not removable.
            g.lock = QRectF(trailing - 6 - 14, (h - 14) / 2, 14, 14);
            trailing = g.lock.left();
        }
    }

    const qreal left = g.checkbox.right() + kGap;
    // In a very narrow row the trailing parts can pass the text's left edge; the clamp then gives
    // zero width instead of a negative one.
    const qreal textWidth = std::max<qreal>(0, trailing - kGap - left);
    const qreal pathHeight = QFontMetricsF(pathFont()).height();
    const qreal top = (h - textBlockHeight()) / 2;
    g.path = QRectF(left, top, textWidth, pathHeight);
    g.date = QRectF(left, top + pathHeight + 2, textWidth, QFontMetricsF(dateFont()).height());

    // Mirroring comes last because the steps above use left() and right() of parts in their
    // unmirrored places.
    for (QRectF* r : {&g.checkbox, &g.path, &g.date, &g.keptBadge, &g.lock, &g.keepThis, &g.reveal})
        *r = mirrored(*r, w, direction);
    return g;
}

DuplicateFileRow::Geometry DuplicateFileRow::geometry() const
{
    return geometry(QSizeF(size()), isKeeper(), isRemovable(), layoutDirection());
}

QSize DuplicateFileRow::sizeHint() const
{
    // Returns the cached height, so laying out many rows measures no fonts.
    return QSize(480, m_height);
}

QSize DuplicateFileRow::minimumSizeHint() const
{
    return QSize(240, sizeHint().height());
}

void DuplicateFileRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    const Qt::LayoutDirection direction = layoutDirection();
    const bool keeper = isKeeper();
    const bool removable = isRemovable();
    // Uses the states read just above, so the rectangles and the branches below cannot disagree
    // within one paint, and the model is not asked twice.
    const Geometry g = geometry(QSizeF(size()), keeper, removable, direction);
    // AlignAbsolute is needed because the side is already chosen for the direction here; without
    // it Qt would swap left and right again in a right-to-left layout.
    const Qt::Alignment leading =
        Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CheckBox::paintIndicator(p, g.checkbox, isChecked(), !keeper && removable, false, scheme);
    paintFocusRing(p);

    // A path reads left to right whatever the layout; only its place follows the layout.
    if (!m_pathField) {
        // Skipped while the selectable field stands over the path, so the text is not drawn twice.
        p.setFont(pathFont());
        p.setPen(Theme::textPrimary().resolve(scheme));
        p.setLayoutDirection(Qt::LeftToRight);
        FixedWidthText::draw(p, g.path, leading,
                             FixedWidthText::elided(pathFont(), pathText(), Qt::ElideMiddle, g.path.width()));
    }
    p.setFont(dateFont());
    p.setPen(Theme::textSecondary().resolve(scheme));
    // Goes back to the row's own direction after the path forced left to right, since the date is
    // a localized sentence.
    p.setLayoutDirection(direction);
    p.drawText(g.date, leading, QFontMetricsF(dateFont()).elidedText(dateText(), Qt::ElideRight, g.date.width()));

    if (keeper) {
        const QColor success = Theme::success().resolve(scheme);
        QPainterPath capsule;
        capsule.addRoundedRect(g.keptBadge, g.keptBadge.height() / 2, g.keptBadge.height() / 2);
        p.fillPath(capsule, Theme::success().resolve(scheme, 0.14));
        const QRectF inner = g.keptBadge.adjusted(8, 0, -8, 0);
        // The symbol takes the leading 12 of the badge's inner area, on the right in a
        // right-to-left layout. The text rectangle below gives up 16 on that same side.
        const QRectF symbol(direction == Qt::RightToLeft ? inner.right() - 12 : inner.left(), inner.top(), 12,
                            inner.height());
        Symbols::draw(p, symbol, u"checkmark.seal.fill", success, 11, direction);
        const QRectF text = direction == Qt::RightToLeft ? inner.adjusted(0, 0, -16, 0) : inner.adjusted(16, 0, 0, 0);
        p.setFont(badgeFont());
        p.setPen(success);
        p.drawText(text, Qt::AlignCenter, keptText());
    } else {
        if (!removable)
            Symbols::draw(p, g.lock, u"lock.fill", Theme::textSecondary().resolve(scheme), 11, direction);
        p.setFont(linkFont());
        p.setPen(Theme::accent().resolve(scheme));
        p.drawText(g.keepThis, Qt::AlignCenter, keepThisText());
    }
    Symbols::draw(p, g.reveal, u"magnifyingglass", Theme::textSecondary().resolve(scheme), 14, direction);
}

// Finds the part under a point. The checkbox is tested with a margin of 4 at the sides and 6 above
// and below, so its 16 by 16 box takes clicks over 24 by 28. The margin stays within the gap of 8
// before the path. Date, badge and lock answer none.
DuplicateFileRow::Part DuplicateFileRow::partAt(QPointF point) const
{
    const Geometry g = geometry();
    if (g.checkbox.adjusted(-4, -6, 4, 6).contains(point))
        return Part::checkbox;
    if (g.reveal.contains(point))
        return Part::reveal;
    if (!g.keepThis.isNull() && g.keepThis.contains(point))
        return Part::keepThis;
    if (g.path.contains(point))
        return Part::path;
    return Part::none;
}

void DuplicateFileRow::activate(Part part)
{
    switch (part) {
    case Part::checkbox:
        m_model.toggleSelection(m_file.url, m_groupId);
        break;
    case Part::keepThis:
        m_model.setKeeper(m_file.url, m_groupId);
        break;
    case Part::reveal:
        m_reveal.reveal(m_file.url, this);
        break;
    case Part::path:
    case Part::none:
        break;
    }
}

// Only remembers the part; the action waits for the release. The path is the exception, as its
// field must open on the press. Other buttons go to the base class.
void DuplicateFileRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        PartedControl::mousePressEvent(event);
        return;
    }
    m_pressed = partAt(event->position());
    if (m_pressed == Part::path)
        showPathField();
    event->accept();
}

void DuplicateFileRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Clears the remembered part whatever happens next. The action runs only if the release lands
    // on the part that was pressed, so dragging off a button cancels it.
    const Part pressed = std::exchange(m_pressed, Part::none);
    if (event->button() == Qt::LeftButton && pressed != Part::none && partAt(event->position()) == pressed)
        activate(pressed);
    event->accept();
}

void DuplicateFileRow::mouseMoveEvent(QMouseEvent* event)
{
    const Part part = partAt(event->position());
    // A checkbox that cannot be ticked keeps the arrow cursor, although partAt() still reports it.
    const bool clickable = (part == Part::checkbox && isCheckable()) || part == Part::keepThis || part == Part::reveal;
    setCursor(clickable ? Qt::PointingHandCursor : part == Part::path ? Qt::IBeamCursor : Qt::ArrowCursor);
    PartedControl::mouseMoveEvent(event);
}

// The list has three entries in every state, so that an index means the same part in
// activatePart(). On the kept copy the link stays in the list, disabled and with a null rectangle.
std::vector<PartedControl::Part> DuplicateFileRow::parts() const
{
    const Geometry g = geometry();
    PartedControl::Part tick;
    tick.rect = g.checkbox;
    tick.name = pathText();
    tick.role = QAccessible::CheckBox;
    tick.checked = isChecked();
    tick.enabled = isCheckable();
    PartedControl::Part keep;
    keep.rect = g.keepThis;
    keep.name = keepThisText();
    keep.description = pathText();
    keep.enabled = !g.keepThis.isNull();
    PartedControl::Part reveal;
    reveal.rect = g.reveal;
    reveal.name = localized(QStringLiteral("common.showInFinder"));
    reveal.description = pathText();
    reveal.ringRadius = g.reveal.height() / 2;
    return {tick, keep, reveal};
}

void DuplicateFileRow::activatePart(int index)
{
    // Must follow the order of parts(); an index outside 0 to 2 is ignored.
    static constexpr Part kParts[] = {Part::checkbox, Part::keepThis, Part::reveal};
    if (index >= 0 && index < 3)
        activate(kParts[index]);
}

QMenu* DuplicateFileRow::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Passing `this` as the context object disconnects the action if the row is destroyed while
    // the menu still exists.
    menu->addAction(localized(QStringLiteral("common.showInFinder")), this, [this] { activate(Part::reveal); });
    if (!isKeeper())
        menu->addAction(keepThisText(), this, [this] { activate(Part::keepThis); });
    return menu;
}

void DuplicateFileRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes; otherwise each
    // right click would leave one behind as a child of the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Chooses the tooltip by area, since the parts are painted and have no widgets of their own. Where
// no tip applies, one still showing from another part is hidden.
bool DuplicateFileRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Geometry g = geometry();
        QString tip;
        if (g.path.contains(help->pos()))
            tip = plainToolTip(pathText());
        else if (!g.lock.isNull() && g.lock.contains(help->pos()))
            tip = localized(QStringLiteral("dup.viewOnly"));
        else if (g.reveal.contains(help->pos()))
            tip = localized(QStringLiteral("common.showInFinder"));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return PartedControl::event(event);
}

// Puts the field over the path, making it only if none exists, so a second call reuses it. Focus
// is essential: losing it is what removes the field in eventFilter().
void DuplicateFileRow::showPathField()
{
    if (!m_pathField) {
        m_pathField = new QLineEdit(this);
        m_pathField->setReadOnly(true);
        m_pathField->setFrame(false);
        m_pathField->setFont(pathFont());
        m_pathField->setLayoutDirection(Qt::LeftToRight);
        m_pathField->setText(pathText());
        setPlainToolTip(*m_pathField, {pathText()});
        // Lets the row see the field's FocusOut without a subclass of QLineEdit.
        m_pathField->installEventFilter(this);
    }
    const QRectF area = geometry().path;
    m_pathField->setGeometry(area.toAlignedRect());
    m_pathField->show();
    m_pathField->setFocus(Qt::MouseFocusReason);
    m_pathField->selectAll();
    update();
}

bool DuplicateFileRow::eventFilter(QObject* watched, QEvent* event)
{
    // The field lives only while it has the focus; then the elided path is drawn again.
    if (watched == m_pathField && event->type() == QEvent::FocusOut) {
        // The field is still in the middle of handling this event, so it is deleted later. The
        // pointer is cleared at once, so the next paint draws the path and the next press makes a
        // new field.
        m_pathField->deleteLater();
        m_pathField = nullptr;
        update();
    }
    return PartedControl::eventFilter(watched, event);
}

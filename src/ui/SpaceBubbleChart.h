#pragma once

#include "models/SpaceNode.h"
#include "ui/CirclePacker.h"
#include "ui/FolderStyle.h"

#include <QImage>
#include <QPainterPath>
#include <QStaticText>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractAnimation;

// The entries of one folder as packed bubbles, each with an area proportional to its size,
// showing as much of its symbol, name, size and reclaimable space as its radius allows. The
// space map and the dashboard's disk card embed it; it takes all the space it is offered.
//
// The circles and their text are laid out once per list and size and kept: painting and
// hit-testing read that layout, and every bubble but the hovered one is drawn from an image
// made once, at rest and in motion alike. A new list moves the bubbles (identified by their
// entry's URL) with a spring from wherever they are drawn at that moment; bubbles come and go with a fade and a scale from 0.6. Nothing moves or
// grows under the pointer while motion is reduced. Each bubble is an accessible element
// ("name, size"), a button when the chart has a selection action, and the arrow, Tab, Home and
// End keys walk them.
class SpaceBubbleChart : public QWidget {
    Q_OBJECT
public:
    using SelectAction = std::function<void(const SpaceNode&)>;

    // What a bubble shows inside its disc, by radius.
    enum class Content {
        dot,           // r < 14: a small gradient dot
        tile,          // 14 ≤ r < 30: the folder's icon tile
        tileAndSize,   // 30 ≤ r < 46: a smaller tile over the size
        full,          // r ≥ 46: tile, name and size
    };

    // Where a bubble is drawn at this moment, mid-animation included.
    struct Frame {
        QPointF center;
        qreal radius = 0;
        qreal opacity = 1;
        qreal scale = 1;   // appearing, leaving and hovering
    };

    static constexpr qreal kInset = 6;
    static constexpr qreal kMinimumFraction = 0.12;

    explicit SpaceBubbleChart(QWidget* parent = nullptr);
    ~SpaceBubbleChart() override;

    // How far below its disc a bubble's soft shadow reaches.
    static qreal shadowReach(qreal radius);
    // The layout the chart draws in a widget of that size: packed as `packCircles` packs, on a
    // shorter height where needed so the lowest bubble's shadow ends inside the chart.
    static std::vector<PackedCircle> restingLayout(std::span<const double> sizes, double width, double height);

    // The layout the chart draws; the same as `::packCircles`, named here for its callers.
    static std::vector<PackedCircle> packCircles(std::span<const double> sizes, double width, double height,
                                                 double inset, double minimumFraction)
    {
        return ::packCircles(sizes, width, height, inset, minimumFraction);
    }
    static Content contentFor(qreal radius);
    // A badge shows the reclaimable space when there is some and the bubble is at least 26 across.
    static bool showsBadge(qreal radius, const std::optional<qint64>& reclaimableBytes);
    static int badgeFontPixelSize(qreal radius);

    // Drawn in this order. Bubbles of entries that stay keep their place in the animation and
    // their hover.
    void setNodes(std::vector<SpaceNode> nodes);
    const std::vector<SpaceNode>& nodes() const { return m_nodes; }
    // Called with the bubble's entry on a click, Return or Space; without one the bubbles only
    // react to the pointer.
    void setOnSelect(SelectAction action);
    bool isSelectable() const { return bool(m_onSelect); }
    // The names the user's own folders have on this desktop, for their symbols.
    void setUserFolderNames(UserFolderNames names);

    // ---- the laid-out bubbles, one per entry in `nodes()` order ----
    int bubbleCount() const { return int(m_layouts.size()); }
    // Where bubble `index` rests, in widget coordinates (mirrored in right-to-left layouts).
    PackedCircle restingCircle(int index) const;
    Content contentOf(int index) const;
    // Where bubble `index`'s reclaimable badge rests, in widget coordinates; empty without one.
    QRectF badgeRect(int index) const;
    // The bubble under `point` by its circle; -1 between bubbles and outside them.
    int bubbleAt(QPointF point) const;
    std::optional<Frame> shownFrame(const std::filesystem::path& url) const;
    std::optional<std::filesystem::path> hoveredUrl() const;
    // The bubble keyboard focus rests on; -1 for none.
    int currentBubble() const { return m_current; }
    // "name, size" for assistive technology; "name — size" for the tooltip.
    QString accessibleText(int index) const;
    QString toolTipText(int index) const;
    // Calls the selection action with bubble `index`'s entry, if there is an action.
    void activate(int index);

    // How many bubble faces were painted from scratch so far; the rest of the frames draw
    // each bubble's picture, made once per list, size and scheme.
    int facesPainted() const { return m_facesPainted; }

    // ---- animation ----
    bool isAnimating() const;
    // Moves every running animation on by `ms`; the animation timer calls it once per frame.
    void advanceAnimations(int ms);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // One damped value on its way to a target.
    struct Spring {
        qreal from = 0;
        qreal to = 0;
        qreal elapsed = 0;   // seconds since the target was set
        qreal value(qreal response, qreal damping) const;
        bool settled(qreal response, qreal damping) const;
        void retarget(qreal target, qreal current);
        void jump(qreal target);
    };

    // Everything a bubble draws, worked out when the list or the size changes.
    struct Layout {
        SpaceNode node;
        FolderStyle style;
        PackedCircle circle;     // resting place, widget coordinates
        Content content = Content::dot;
        QRectF tile;             // relative to the centre
        QString name;
        QFont nameFont;
        QStaticText nameText;
        QPointF namePosition;
        QString size;
        QFont sizeFont;
        QStaticText sizeText;
        QPointF sizePosition;
        bool badge = false;
        QRectF badgeRect;        // relative to the centre
        QFont badgeFont;
        QPainterPath badgeFigure;   // in digits of one width, its line's top at y 0
        QSizeF badgeTextSize;
        QImage sprite;           // the bubble at rest, made on first paint
        QPointF spriteOrigin;    // where the sprite's top-left corner goes
        qreal spriteRatio = 0;   // device pixel ratio it was made for
        int spriteScheme = -1;
    };

    struct Bubble {
        std::shared_ptr<Layout> layout;
        Spring x, y, radius, presence, hover;
        bool leaving = false;
    };

    void relayout(bool animated);
    void layoutContent(Layout& layout) const;
    void startTicker();
    void setHovered(int index);
    void setCurrent(int index);
    Bubble* bubbleFor(const std::filesystem::path& url);
    const Bubble* bubbleFor(const std::filesystem::path& url) const;
    Frame frameOf(const Bubble& bubble) const;
    void paintBubble(QPainter& painter, const Bubble& bubble, qreal ratio);
    void paintBody(QPainter& painter, const Layout& layout, qreal hover, qreal ratio) const;
    void makeSprite(Layout& layout, qreal ratio) const;
    void notifyAccessibleFocus();

    std::vector<SpaceNode> m_nodes;
    SelectAction m_onSelect;
    UserFolderNames m_userFolders;
    std::vector<std::shared_ptr<Layout>> m_layouts;   // one per node, in node order
    std::vector<Bubble> m_bubbles;                    // the shown bubbles, leaving ones first
    std::optional<std::filesystem::path> m_hovered;
    int m_pressed = -1;
    int m_current = -1;
    QAbstractAnimation* m_ticker = nullptr;
    mutable int m_facesPainted = 0;
};

// Cards, the backdrop, the two button styles, icon tiles and the status eyebrow.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "ui/Card.h"
#include "ui/IconTile.h"
#include "ui/PastelBackdrop.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace surfacepages {
namespace {

// Returns the row around the card and not the card itself, so that the bottom margin belongs to
// the picture.
QWidget* card(Card::Kind kind, bool elevated, bool hovered)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Room for the shadow, which is drawn within the card's parent.
    layout->setContentsMargins(0, 0, 0, 36);
    // The elevated flag counts for the standard kind alone; a glass card is built without it.
    auto* c = kind == Card::Kind::standard ? new Card(20, elevated) : new Card(Card::Kind::glass, 12);
    auto* inner = new QVBoxLayout(c);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new ThemedLabel(localized(QStringLiteral("nav.storage")), Theme::fontHeadline(), Theme::textPrimary()));
    auto* sub = new ThemedLabel(localized(QStringLiteral("ui.subtitle")), Theme::fontCallout(), Theme::textSecondary());
    // The page is 360 wide, so a longer subtitle breaks into lines instead of widening the card.
    sub->setWordWrap(true);
    inner->addWidget(sub);
    if (hovered) {
        // Hover lift is switched on first, so that it is already in force when the enter event
        // arrives. sendEvent() delivers before it returns, which is why the event can live on the
        // stack. The pointer itself is not moved.
        c->setHoverLift(true);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(c, &enter);
    }
    layout->addWidget(c);
    return row;
}

// Stacks three rows: the primary button in four looks, the soft one in three, and the soft one on
// a coloured strip, enabled and disabled.
QWidget* buttons()
{
    auto* box = new QWidget;
    auto* grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(18);
    // Builds one line of buttons. The stretch at the end takes up the spare width, so the buttons
    // keep their own size at the left. Adding the line to the grid gives the widgets their parent,
    // box, so they are freed with the page.
    const auto row = [&](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch(1);
        grid->addLayout(line);
    };
    const QString clean = localized(QStringLiteral("common.clean"));
    auto* primaryDisabled = new PrimaryGradientButton(clean, u"trash"_sym);
    primaryDisabled->setEnabled(false);
    auto* primaryPressed = new PrimaryGradientButton(clean, u"sparkles"_sym);
    // Holds the button in its pressed look without a mouse press, which a still picture could not
    // keep.
    primaryPressed->setDown(true);
    auto* tinted = new PrimaryGradientButton(localized(QStringLiteral("common.review")));
    tinted->setTint(Theme::danger());
    row({new PrimaryGradientButton(clean, u"trash"_sym), primaryPressed, primaryDisabled, tinted});

    const QString refresh = localized(QStringLiteral("common.refresh"));
    auto* softDisabled = new SoftCapsuleButton(refresh, u"arrow.clockwise"_sym);
    softDisabled->setEnabled(false);
    auto* softPressed = new SoftCapsuleButton(refresh);
    softPressed->setDown(true);
    row({new SoftCapsuleButton(refresh, u"arrow.clockwise"_sym), softPressed, softDisabled});

    // On a gradient, as on the dashboard's tiles.
    auto* onColor = new QWidget;
    // A plain QWidget does not paint its palette's Window brush unless this is on; without it the
    // gradient set below would not appear.
    onColor->setAutoFillBackground(true);
    QPalette p = onColor->palette();
    // The gradient runs in pixels from x = 0 to x = 400, not in proportion to the strip. Beyond
    // 400 the second colour simply continues, as on the right of a strip that fills the 560 wide
    // page.
    QLinearGradient g(0, 0, 400, 0);
    g.setColorAt(0, Theme::gradientIndigo()[0]);
    g.setColorAt(1, Theme::gradientIndigo()[1]);
    p.setBrush(QPalette::Window, g);
    // palette() was copied into p, so the new brush takes effect only once the palette is set
    // back.
    onColor->setPalette(p);
    auto* onColorRow = new QHBoxLayout(onColor);
    onColorRow->setContentsMargins(16, 12, 16, 12);
    // The empty second argument leaves out the symbol that the first soft button above carries.
    onColorRow->addWidget(new SoftCapsuleButton(localized(QStringLiteral("tile.cleanup.action")), {}, true));
    auto* onColorDisabled = new SoftCapsuleButton(localized(QStringLiteral("tile.cleanup.action")), {}, true);
    onColorDisabled->setEnabled(false);
    onColorRow->addWidget(onColorDisabled);
    onColorRow->addStretch(1);
    grid->addWidget(onColor);
    return box;
}

// The main button as Tab leaves it, on the brand gradient and on a tint: the ring reads on both.
QWidget* focusedPrimary()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    auto* brand = new PrimaryGradientButton(localized(QStringLiteral("common.clean")), u"sparkles"_sym);
    // This name is repeated in the registration of "button-primary-focused" below, so the two must
    // be changed together.
    brand->setObjectName(QStringLiteral("focused"));
    line->addWidget(brand);
    line->addStretch(1);
    return box;
}

// Differs from focusedPrimary() in its label, its tint and the absence of a symbol; the object
// name ties it to its page entry in the same way.
QWidget* focusedTinted()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* tinted = new PrimaryGradientButton(localized(QStringLiteral("common.moveToTrash")));
    tinted->setTint(Theme::danger());
    tinted->setObjectName(QStringLiteral("focused"));
    line->addWidget(tinted);
    line->addStretch(1);
    return box;
}

// Five tiles sized from 28 to 56, so that symbol and tile can be compared across scales. Two of
// them are given a gradient in addition to their colour, the others the colour alone.
QWidget* tiles()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new IconTile(u"externaldrive.fill"_sym, Theme::accent(), 38));
    row->addWidget(new IconTile(u"hammer.fill"_sym, Theme::tint(CleanGroup::developer), 44));
    row->addWidget(new IconTile(u"arrow.down.circle.fill"_sym, Theme::accent(), 44, Theme::gradientBlue()));
    row->addWidget(new IconTile(u"flame.fill"_sym, Theme::accent(), 56, Theme::gradientOrange()));
    row->addWidget(new IconTile(u"chevron.right"_sym, Theme::textSecondary(), 28));
    // Takes the spare width, so the tiles are not spread across the row.
    row->addStretch(1);
    return box;
}

// The same widget in the success and the danger colour, one above the other.
QWidget* eyebrows()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new StatusEyebrow(localized(QStringLiteral("speed.eyebrow")), Theme::success()));
    column->addWidget(new StatusEyebrow(localized(QStringLiteral("protect.eyebrow")), Theme::danger()));
    return box;
}

// Builders without parameters are passed by name, while card() needs a lambda to fix its three
// arguments. Most entries stop at the width or earlier and leave the rest at its default; the two
// focused ones write a height of 0 to reach the object name that follows it.
const bool registered = registerGalleryPages({
    {QStringLiteral("card-plain"), [] { return card(Card::Kind::standard, false, false); }, 360},
    {QStringLiteral("card-elevated"), [] { return card(Card::Kind::standard, true, false); }, 360},
    {QStringLiteral("card-hover"), [] { return card(Card::Kind::standard, false, true); }, 360},
    {QStringLiteral("card-glass"), [] { return card(Card::Kind::glass, false, false); }, 360},
    {QStringLiteral("backdrop"), [] { return new PastelBackdrop; }, 720, 420},
    {QStringLiteral("buttons"), buttons, 560},
    {QStringLiteral("button-primary-focused"), focusedPrimary, 240, 0, QStringLiteral("focused")},
    {QStringLiteral("button-tinted-focused"), focusedTinted, 240, 0, QStringLiteral("focused")},
    {QStringLiteral("icon-tiles"), tiles},
    {QStringLiteral("status-eyebrow"), eyebrows},
});

} // namespace
} // namespace surfacepages

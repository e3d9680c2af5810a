// The stock controls as the screens use them, on a card, in the kit's style; and the About window.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "ui/AboutDialog.h"
#include "ui/Card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace controlpages {
namespace {

// A tool tip's panel as the style draws it, with its text.
class TipSample : public QWidget {
public:
    // The size is fixed, so the grid gives the sample the same room whatever the length of the
    // translated text.
    explicit TipSample(QString text) : m_text(std::move(text)) { setFixedSize(200, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionFrame option;
        // initFrom fills in the widget's own palette and rectangle, so the tool tip's palette has
        // to be set after it; the other way round it would be overwritten and the panel drawn in
        // the colours of a plain widget.
        option.initFrom(this);
        option.palette = QToolTip::palette();
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &p, this);
        p.setPen(QToolTip::palette().color(QPalette::ToolTipText));
        // Eight pixels are kept free on either side, which leaves 184 of the 200 for the text.
        // AlignLeading follows the layout direction, so the text starts at the right in a
        // right-to-left language.
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeading, m_text);
    }

private:
    QString m_text;
};

// Column 0 holds the check boxes and radio buttons, column 1 the buttons and inputs, and column 2
// the scroll bar beside them; the tip and the menu span the first two columns below. Adding a
// widget to the grid makes it a child of the card, so the card returned here owns them.
QWidget* controls()
{
    auto* card = new Card(20, false);
    auto* grid = new QGridLayout(card);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);

    auto* off = new QCheckBox(localized(QStringLiteral("set.autoScanOnLaunch")));
    auto* on = new QCheckBox(localized(QStringLiteral("set.showRiskyItems")));
    on->setChecked(true);
    auto* partly = new QCheckBox(localized(QStringLiteral("common.selectAll")));
    partly->setTristate(true);
    partly->setCheckState(Qt::PartiallyChecked);
    auto* disabled = new QCheckBox(localized(QStringLiteral("set.advancedMode")));
    disabled->setEnabled(false);
    grid->addWidget(off, 0, 0);
    grid->addWidget(on, 1, 0);
    grid->addWidget(partly, 2, 0);
    grid->addWidget(disabled, 3, 0);

    auto* trash = new QRadioButton(localized(QStringLiteral("removal.trash.title")));
    // Both radio buttons end up with the card as parent, which makes them one exclusive group:
    // choosing the second clears this one.
    trash->setChecked(true);
    grid->addWidget(trash, 4, 0);
    grid->addWidget(new QRadioButton(localized(QStringLiteral("removal.perm.title"))), 5, 0);

    auto* review = new QPushButton(localized(QStringLiteral("common.review")));
    grid->addWidget(review, 0, 1);
    auto* pressed = new QPushButton(localized(QStringLiteral("common.refresh")));
    // Gives the pressed look without emitting a click.
    pressed->setDown(true);
    grid->addWidget(pressed, 1, 1);
    auto* field = new QLineEdit(QStringLiteral("~/Downloads"));
    grid->addWidget(field, 2, 1);
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(localized(QStringLiteral("apps.searchPlaceholder")));
    grid->addWidget(empty, 3, 1);
    auto* spin = new QSpinBox;
    // The range must come before the value: a new spin box ends at 99, so 500 set first would be
    // cut down to 99.
    spin->setRange(10, 5000);
    spin->setSingleStep(10);
    spin->setValue(500);
    grid->addWidget(spin, 4, 1);
    auto* combo = new QComboBox;
    combo->addItems({localized(QStringLiteral("appearance.system")), localized(QStringLiteral("appearance.dark"))});
    grid->addWidget(combo, 5, 1);
    auto* tool = new QToolButton;
    tool->setText(localized(QStringLiteral("menubar.addMetric")));
    tool->setAutoRaise(true);
    // As the settings' "Add metric" button: its menu opens at once, shown by a chevron.
    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tool->setPopupMode(QToolButton::InstantPopup);
    // The button is the menu's parent because setMenu does not take ownership.
    auto* toolMenu = new QMenu(tool);
    toolMenu->addAction(QStringLiteral("CPU"));
    tool->setMenu(toolMenu);
    grid->addWidget(tool, 6, 1, Qt::AlignLeading);

    auto* bar = new QScrollBar(Qt::Vertical);
    // The handle's length follows from pageStep / (range + pageStep): 100 / 400, a quarter of the
    // groove. The value 60 of 300 puts it a fifth of the way down, so groove shows on both sides.
    bar->setRange(0, 300);
    bar->setPageStep(100);
    bar->setValue(60);
    bar->setFixedHeight(200);
    grid->addWidget(bar, 0, 2, 6, 1);

    grid->addWidget(new TipSample(localized(QStringLiteral("menubar.moveUp"))), 7, 0, 1, 2);
    auto* menu = new QMenu;
    menu->addAction(localized(QStringLiteral("menubar.open")));
    menu->addAction(localized(QStringLiteral("menubar.quit")));
    // A menu is a popup window by default. As a plain child widget it lies open in the grid
    // instead of waiting to be popped up.
    menu->setParent(card, Qt::Widget);
    grid->addWidget(menu, 8, 0, 1, 2, Qt::AlignLeading);
    return card;
}

QWidget* about()
{
    auto* dialog = new AboutDialog;
    // A plain widget, so the gallery can frame it.
    dialog->setWindowFlags(Qt::Widget);
    return dialog;
}

// The initialiser runs during static initialisation, when no QApplication exists yet, so the
// entries carry functions and no widget is built here.
const bool registered = registerGalleryPages({
    {QStringLiteral("stock-controls"), controls, 520},
    {QStringLiteral("about-dialog"), about},
});

} // namespace
} // namespace controlpages

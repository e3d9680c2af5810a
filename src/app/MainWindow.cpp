#include "app/MainWindow.h"

#include "app/NavigationModel.h"
#include "app/Sidebar.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"

#include "ui/AboutDialog.h"
#include "ui/AccessiblePlace.h"
#include "ui/AppIdentity.h"
#include "ui/KeyboardAccess.h"
#include "ui/PastelBackdrop.h"
#include "ui/ReadingOrder.h"
#include "ui/ScreenHeader.h"
#include "ui/Sheet.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The detail column: the pastel backdrop behind the header and the screen. The backdrop is a
// sibling under them rather than their parent, because it lets every pointer event through and
// would take its children's along.
class DetailColumn : public QWidget {
public:
    explicit DetailColumn(QWidget* parent) : QWidget(parent), m_backdrop(new PastelBackdrop(this))
    {
        m_backdrop->lower();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_backdrop->setGeometry(rect());
    }

private:
    PastelBackdrop* m_backdrop;
};

} // namespace

MainWindow::MainWindow(ScreenContext context, ScreenFactory factory, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_factory(std::move(factory))
{
    AccessiblePlace::install();
    setWindowTitle(QStringLiteral("Fernsby"));
    setWindowIcon(AppIdentity::icon());
    // The screens' pages scroll to wherever the keyboard goes.
    KeyboardAccess::keepFocusInSight();
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    m_sidebar = new Sidebar(m_context.services, m_context.navigation, splitter);
    m_detail = new DetailColumn(splitter);
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    m_header = new ScreenHeader(m_context.navigation.destination(), m_detail);
    m_detailLayout->addWidget(m_header);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({Sidebar::kIdealWidth, width() - Sidebar::kIdealWidth});
    setCentralWidget(splitter);

    buildMenu();
    connect(&m_context.navigation, &NavigationModel::selectionChanged, this, [this] { showDestination(false); });
    connect(&m_context.localization, &LocalizationManager::languageChanged, this, &MainWindow::applyLanguage);
    applyLanguage();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    // The desktop has no application menu of its own, so the window carries one.
    m_appMenu = menuBar()->addMenu(QStringLiteral("Fernsby"));
    m_aboutAction = m_appMenu->addAction(QString(), this, &MainWindow::showAbout);
    m_aboutAction->setMenuRole(QAction::AboutRole);
    m_appMenu->addSeparator();
    m_quitAction = m_appMenu->addAction(QString(), qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
    m_quitAction->setMenuRole(QAction::QuitRole);
}

void MainWindow::showDestination(bool rebuild)
{
    const NavItem destination = m_context.navigation.destination();
    // Choosing the destination already shown changes nothing: its screen keeps its results.
    if (!rebuild && m_screen && destination == m_shown)
        return;

    // The keyboard in the screen that goes (or on its header actions) rests on the screen that
    // comes, where Tab goes on to its first stop, rather than passing along the window's chain
    // to whatever stop follows.
    QWidget* focused = focusWidget();
    const bool keyboardInScreen =
        focused && ((m_screen && m_screen->isAncestorOf(focused)) || m_header->isAncestorOf(focused));
    // Heard by the coming page's title while the keyboard waits there.
    AccessiblePlace::setPlaceName(*m_detail, localized(titleKey(destination)));
    if (keyboardInScreen)
        m_detail->setFocus(Qt::OtherFocusReason);
    if (QWidget* old = m_screen) {
        // Deferred: the old screen may be the one whose button asked for this navigation.
        m_detailLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_shown = destination;
    m_header->setItem(destination);
    std::unique_ptr<QWidget> screen = m_factory(destination, m_context);
    m_screen = screen.release();
    m_screen->setParent(m_detail);
    // Where the keyboard rests on the page itself, a screen reader names it by its title.
    m_screen->setAccessibleName(localized(titleKey(destination)));
    m_detailLayout->addWidget(m_screen, 1);
    m_screen->show();
    auto* withActions = dynamic_cast<HeaderActions*>(m_screen.data());
    m_header->setActions(withActions ? withActions->headerActions() : nullptr, m_screen);
    if (keyboardInScreen)
        m_screen->setFocus(Qt::OtherFocusReason);
    emit screenChanged(destination);
}

void MainWindow::applyLanguage()
{
    const LocalizationManager& manager = m_context.localization;
    setLayoutDirection(manager.layoutDirection());
    setLocale(manager.locale());
    m_aboutAction->setText(localized(QStringLiteral("menu.about")));
    m_quitAction->setText(localized(QStringLiteral("menubar.quit")));
    m_sidebar->retranslate();
    // The shown screen and its view model are built again in the new language.
    showDestination(true);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // Asked with the keyboard on a control that is no longer shown: the control was hidden with
    // the keyboard on it (a folder's chip gone with its folder, a banner closed by its own button,
    // a crumb or a row rebuilt). The window would pass the keyboard along its chain, past every
    // control going with it, to whichever comes next, where the next Space acts unseen: the next
    // chip's remove, a sidebar row. It rests where the control stood instead. So too for a
    // control disabled with the keyboard on it (a Review whose clean ends with nothing left):
    // the window asks for the next stop before the control hears of its disabling, and each
    // control the keyboard passed on its way would be announced.
    if (QWidget* focused = focusWidget();
        focused && (!focused->isVisible() || !focused->isEnabled()) && KeyboardAccess::restOutside(*focused))
        return true;
    if (QWidget* to = ReadingOrder::next(this, focusWidget(), next)) {
        ReadingOrder::focus(to, next);
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

AboutDialog* MainWindow::aboutDialog() const
{
    return m_about;
}

void MainWindow::showAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new AboutDialog;
    seatOnWindow(m_about, this);
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->open();
}

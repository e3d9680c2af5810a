#include "screens/monitors/TerminateAlert.h"

#include "common/Localized.h"
#include "ui/DisplayText.h"
#include "ui/Sheet.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

const char* const kConfirmProperty = "fernsbyConfirmButton";
// What the box keeps clear of the window's sides.
constexpr int kWindowMargin = 40;

} // namespace

int widestAlert(const QMessageBox& alert)
{
    // Also within the limit the message box keeps to of its own accord (the screen less 480
    // pixels, at most 1000, or the whole of a small screen), past which it would break the title
    // at any letter.
    int widest = QWIDGETSIZE_MAX;
    if (const QScreen* screen = alert.screen()) {
        const int room = screen->availableGeometry().width();
        widest = room <= 1024 ? room : std::min(room - 480, 1000);
    }
    if (const QWidget* window = alert.parentWidget() ? alert.parentWidget()->window() : nullptr)
        widest = std::min(widest, window->width() - 2 * kWindowMargin);
    return widest;
}

void fitAlertToText(QMessageBox* alert)
{
    auto* message = alert ? alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")) : nullptr;
    if (!message)
        return;
    // Left alone, the box is as narrow as its title and wraps the message over four lines, and the
    // title bar, which adds the program's name, cuts the title. The message on one line is its
    // least width, as far as the window allows.
    const int natural = int(std::ceil(QFontMetricsF(message->font()).horizontalAdvance(message->text()))) + 1;
    message->setMinimumWidth(natural);
    QLayout* layout = alert->layout();
    layout->invalidate();
    const int excess = layout->totalMinimumSize().width() - widestAlert(*alert);
    if (excess > 0)
        message->setMinimumWidth(std::max(0, natural - excess));
}

QString isolatedName(const QString& name)
{
    return QChar(0x2068) + safeDisplayText(name) + QChar(0x2069);   // first strong isolate … pop
}

QMessageBox* makeTerminateAlert(const TerminateAlertText& text, QWidget* parent)
{
    auto* alert = new QMessageBox;
    seatOnWindow(alert, parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(text.title);
    alert->setText(text.title);
    alert->setInformativeText(text.message);
    alert->setTextFormat(Qt::PlainText);
    QPushButton* confirm = alert->addButton(text.confirm, QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(localized(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // A held Return or Space (the one that chose the process, say) answers nothing; a clean one
    // answers with the focused button, Cancel unless the person moved to the other.
    new ActivationKeyGuard(alert, cancel);
    alert->setProperty(kConfirmProperty, QVariant::fromValue<QObject*>(confirm));
    fitAlertToText(alert);
    return alert;
}

QPushButton* confirmButton(QMessageBox* alert)
{
    return alert ? qobject_cast<QPushButton*>(alert->property(kConfirmProperty).value<QObject*>()) : nullptr;
}

TerminateAlertPresenter::TerminateAlertPresenter(QWidget* screen, TextFor text, std::function<void()> confirm,
                                                 std::function<void()> dismiss)
    : QObject(screen)
    , m_screen(screen)
    , m_text(std::move(text))
    , m_confirm(std::move(confirm))
    , m_dismiss(std::move(dismiss))
{
}

TerminateAlertPresenter::~TerminateAlertPresenter()
{
    // The box sits on the window, not the screen: it goes with the screen that asked.
    delete m_alert.data();
}

QMessageBox* TerminateAlertPresenter::alert() const
{
    return m_alert;
}

void TerminateAlertPresenter::show(const std::optional<ProcessSample>& target)
{
    if (!target) {
        // Cleared by the model (a confirmed termination) or by the box closing: close it unless
        // it is closing already.
        if (m_alert && !m_answering && m_alert->isVisible())
            m_alert->close();
        return;
    }
    if (m_alert) {
        // Another process chosen while the box is up: its texts follow.
        const TerminateAlertText text = m_text(*target);
        m_alert->setInformativeText(text.message);
        fitAlertToText(m_alert);
        return;
    }
    QMessageBox* alert = makeTerminateAlert(m_text(*target), m_screen);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    QPushButton* confirm = confirmButton(alert);
    // The box emits buttonClicked before it closes, so the signal has gone out by the time the
    // box disappears.
    connect(alert, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        if (button != confirm)
            return;
        m_answering = true;
        m_confirm();
        m_answering = false;
    });
    connect(alert, &QDialog::finished, this, [this] {
        m_alert = nullptr;
        m_dismiss();
    });
    alert->open();
}

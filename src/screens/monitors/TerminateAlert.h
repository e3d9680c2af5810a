#pragma once

#include "models/ProcessSample.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMessageBox;
class QPushButton;
class QWidget;

// The texts of one confirmation before a process is asked to quit.
struct TerminateAlertText {
    QString title;
    QString message;
    QString confirm;
};

// A process name to set inside a sentence: made safe (see safeDisplayText) and isolated, so a
// name written in the other direction stays whole and leaves the sentence around it in order.
QString isolatedName(const QString& name);

// The confirmation box: the message, a destructive confirm button and Cancel (the default, so
// Return does no harm); the keys that press buttons follow ActivationKeyGuard. Not yet shown.
QMessageBox* makeTerminateAlert(const TerminateAlertText& text, QWidget* parent);
// Widens a box made by makeTerminateAlert to its message on one line, up to widestAlert; again
// after the message changes.
void fitAlertToText(QMessageBox* alert);
// The widest a box may be: 40 points inside its window on either side (the screen's width
// without a window), and within what the screen allows a message box.
int widestAlert(const QMessageBox& alert);
// The confirm button of a box made by makeTerminateAlert.
QPushButton* confirmButton(QMessageBox* alert);

// Shows the confirmation while a view model holds a target and keeps the two in step: a target
// opens a window-modal box over `screen`'s window; confirming runs `confirm` before the box closes;
// Cancel or any other way of closing it calls `dismiss`; a target cleared elsewhere closes it.
class TerminateAlertPresenter : public QObject {
    Q_OBJECT
public:
    using TextFor = std::function<TerminateAlertText(const ProcessSample&)>;

    TerminateAlertPresenter(QWidget* screen, TextFor text, std::function<void()> confirm,
                            std::function<void()> dismiss);
    ~TerminateAlertPresenter() override;

    // Follows the model's target: call on every change of it.
    void show(const std::optional<ProcessSample>& target);
    QMessageBox* alert() const;

private:
    QWidget* m_screen;
    TextFor m_text;
    std::function<void()> m_confirm;
    std::function<void()> m_dismiss;
    QPointer<QMessageBox> m_alert;
    bool m_answering = false;
};

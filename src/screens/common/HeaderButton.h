#pragma once

#include "ui/CapsuleButton.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// What the header button says: a text key and a symbol.
struct HeaderFace {
    QString textKey;
    QString symbol;

    // Scan while idle, Stop while the work runs.
    static HeaderFace scanOrStop(bool running);
    // Refresh while idle, Stop while the work runs.
    static HeaderFace refreshOrStop(bool running);
    static HeaderFace refresh();
};

// The button a screen puts in the window header (Scan/Stop, Refresh). It is built at once, hidden,
// as the screen's child, until the header takes it over; from then on the header owns it and may
// delete it at any moment (another screen's actions take the slot while this screen still
// reports progress). The screen reaches it only through this handle: once the header let it go,
// button() is null and every change of face is kept for nothing, so no report can write to a
// deleted button.
class HeaderButton : public QObject {
    Q_OBJECT
public:
    HeaderButton(const HeaderFace& face, QWidget* screen);

    // Null once the header deleted it.
    CapsuleButton* button() const { return m_button; }

    void setFace(const HeaderFace& face);
    void setEnabled(bool enabled);

signals:
    void clicked();

private:
    QPointer<CapsuleButton> m_button;
    HeaderFace m_face;
};

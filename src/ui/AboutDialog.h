#pragma once

#include "ui/SoftCapsuleButton.h"

#include <QDialog>
#include <QString>

#include <vector>

// The About window: the application's icon and name, its version, the one line that says what
// it is, and the libraries it is built on with their licences. Kit texts in the app's language;
// the library names and licence identifiers are fixed. Escape and the Close button end it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    struct Library {
        QString name;
        QString licence;   // an SPDX identifier
    };
    // Every library the program links or carries, in the order shown.
    static const std::vector<Library>& libraries();
    // The version shown: the application's, or "1.0" when it has none.
    static QString versionText(const QString& applicationVersion);

    explicit AboutDialog(QWidget* parent = nullptr);

    SoftCapsuleButton* closeButton() const { return m_close; }

private:
    SoftCapsuleButton* m_close = nullptr;
};

#pragma once

#include <QLineEdit>

// A field that narrows a list as the user types, with a button that clears it. No label stands
// beside it, so its placeholder is also the name a screen reader reads on it.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);
};

#pragma once

#include <QAbstractButton>

// The label of a collapsible group: a chevron that points along the line while closed and
// down while open, then the title. Checked means open.
class DisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    DisclosureButton(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

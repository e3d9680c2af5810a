#pragma once

#include <QWidget>

class AppServices;
class SidebarStatusViewModel;

// The strip under the settings row: processor, memory and (when the chosen source has a
// reading) temperature. Samples only while shown.
class SidebarStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit SidebarStatusBar(SidebarStatusViewModel* model, QWidget* parent = nullptr);

    SidebarStatusViewModel& model() const { return *m_model; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarStatusViewModel* m_model;
};

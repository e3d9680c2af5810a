#pragma once

#include <QWidget>

#include <array>

class SidebarStatusViewModel;
class UsageBar;

// The strip under the settings row: processor, memory and (while the chosen source has a
// reading) temperature, in equal columns with a divider between neighbours. Samples only while
// shown.
class SidebarStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit SidebarStatusBar(SidebarStatusViewModel* model, QWidget* parent = nullptr);

    SidebarStatusViewModel& model() const { return *m_model; }
    // Processor, memory and, when shown, temperature.
    int columnCount() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The column boxes in reading order, for painting and for placing the bars.
    std::vector<QRectF> columnBoxes() const;
    void placeBars();

    SidebarStatusViewModel* m_model;
    std::array<UsageBar*, 2> m_bars{};   // processor, memory
};

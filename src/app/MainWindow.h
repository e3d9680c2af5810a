#pragma once

#include <QMainWindow>

class QLabel;
class QListWidget;

// The main window: the destinations in a sidebar, the selected screen beside it. Follows the
// language choice: texts, layout direction and locale change with it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QListWidget* sidebar() const { return m_sidebar; }

private:
    void applyLanguage();
    void retranslate();

    QListWidget* m_sidebar = nullptr;
    QLabel* m_detail = nullptr;
};

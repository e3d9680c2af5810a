#pragma once

#include <QMainWindow>

class QListWidget;

// The main window: the destinations in a sidebar, the selected screen beside it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QListWidget* sidebar() const { return m_sidebar; }

private:
    void retranslate();

    QListWidget* m_sidebar = nullptr;
};

#pragma once

#include "models/DiskSnapshot.h"

#include <QTimer>
#include <QWidget>

class StorageAnalyzing;

// How full the disk that holds the home folder is: its name, used and total size, a bar and the
// free space. Reads the volume when shown and every 30 s while it stays shown; never while
// hidden. A name longer than the room beside the sizes wraps, and the card grows with it.
class SidebarDiskCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30'000;

    explicit SidebarDiskCard(std::shared_ptr<StorageAnalyzing> storage, QWidget* parent = nullptr);

    const DiskSnapshot& disk() const { return m_disk; }
    void setDisk(const DiskSnapshot& disk);
    // Texts again in the current language.
    void retranslate();
    bool isRefreshing() const { return m_timer.isActive(); }
    // The name's lines as drawn at the current width.
    QStringList shownTitle() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    // The header row at a card `width` wide: the name's lines and the room the sizes take.
    struct Header {
        QStringList title;
        qreal titleWidth = 0;
        qreal usageWidth = 0;
        qreal height = 0;
    };
    Header headerFor(qreal width) const;

    std::shared_ptr<StorageAnalyzing> m_storage;
    // Until the first read: sizes 0, so the card shows "—" and the bar's minimum.
    DiskSnapshot m_disk;
    QTimer m_timer;
};

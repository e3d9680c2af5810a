#pragma once

#include <QObject>

namespace platform {

// Whether an embedding tray (the older kind, which docks its icons as windows of its own) runs on
// the display right now, and a notice whenever that changes: a panel starting, quitting or being
// replaced. The real one watches the display; tests pass a fake.
class EmbeddingTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPresent() const = 0;

signals:
    void presenceChanged();
};

// The answer on a display without embedding trays (or with no display at all).
class NoEmbeddingTray final : public EmbeddingTray {
public:
    using EmbeddingTray::EmbeddingTray;
    bool isPresent() const override { return false; }
};

} // namespace platform

#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <cstdint>
#include <type_traits>
#include <utility>

// Guards for results that arrive after their asker may have gone: the user can leave a screen
// (destroying it and its view model) while its scan or removal still runs on a worker.

// Calls `handler` with the future's result on `receiver`'s thread, unless `receiver` is
// destroyed first; then nothing is called and the work itself runs on undisturbed (a removal
// batch always finishes in the engine). A cancelled future without a result calls nothing.
template <typename T, typename Handler>
void whenReady(QFuture<T> future, QObject* receiver, Handler handler)
{
    // The watcher is the receiver's child: it dies with it, and with it the pending delivery.
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<T>) {
                             if (!watcher->isCanceled())
                                 handler();
                         } else {
                             if (watcher->future().resultCount() > 0)
                                 handler(watcher->result());
                         }
                     });
    watcher->setFuture(std::move(future));
}

// A generation number for work whose results may be overtaken: each start takes a new ticket,
// and a result is applied only while its ticket is still the current one. Main thread only.
class ResultGuard {
public:
    using Ticket = std::uint64_t;

    // Starts a new generation; results of earlier tickets become stale.
    Ticket next() { return ++m_current; }
    // Makes every ticket handed out so far stale (cancel, reset).
    void invalidate() { ++m_current; }
    bool isCurrent(Ticket ticket) const { return ticket == m_current; }

private:
    Ticket m_current = 0;
};

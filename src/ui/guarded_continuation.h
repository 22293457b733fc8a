#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <type_traits>

// Runs `next` with the future's result where the result is delivered (the GUI thread, for dialogs and
// store operations), unless `receiver` is gone by then: a page closed while its dialog was still open
// drops the answer instead of acting on a destroyed object. A cancelled future runs nothing.
template <typename T, typename Next> void whenAnswered(QFuture<T> future, QObject *receiver, Next next)
{
    QPointer<QObject> guard(receiver);
    if constexpr (std::is_void_v<T>) {
        future.then(QtFuture::Launch::Sync, [guard, next = std::move(next)]() mutable {
            if (guard) next();
        });
    } else {
        future.then(QtFuture::Launch::Sync, [guard, next = std::move(next)](T result) mutable {
            if (guard) next(std::move(result));
        });
    }
}

// The same for futures that may finish on a worker thread: `next` runs on the GUI thread, with the
// application object as the continuation's context (it outlives every receiver, and a context that is
// gone when the future finishes aborts a debug build), and only while `receiver` is still there.
// `cancelled` runs instead, on the same terms, when the future is cancelled.
template <typename T, typename Next, typename Cancelled>
void whenAnsweredOnGuiThread(QFuture<T> future, QObject *receiver, Next next, Cancelled cancelled)
{
    QPointer<QObject> guard(receiver);
    QObject *application = QCoreApplication::instance();
    future
        .then(application,
              [guard, next = std::move(next)](T result) mutable {
                  if (guard) next(std::move(result));
              })
        .onCanceled(application, [guard, cancelled = std::move(cancelled)]() mutable {
            if (guard) cancelled();
        });
}

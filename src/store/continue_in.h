#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <memory>
#include <type_traits>

namespace zavik {

namespace detail {

template <typename T, typename Next> struct ContinuationResult {
    using type = std::invoke_result_t<Next, T>;
};

template <typename Next> struct ContinuationResult<void, Next> {
    using type = std::invoke_result_t<Next>;
};

} // namespace detail

// Calls `done(future)` on the context's thread once the future has finished (cancelled or not), unless the
// context is gone by then: `done` is then dropped unrun. A future already finished is handed over at once
// when the context lives on this thread.
//
// This deliberately avoids QFuture::then. In Qt 6.4 a continuation attached while another thread is
// finishing the future can run twice (the attaching thread sees the future finished and runs it, then the
// finishing thread runs the stored copy again), which crashes inside Qt. A watcher learns of the end
// under the future's own lock, so it hears of it exactly once.
template <typename T, typename Done> void whenDone(QObject *context, QFuture<T> future, Done done)
{
    const bool onContextThread = context->thread() == QThread::currentThread();
    if (future.isFinished()) {
        if (onContextThread) return done(future);
        QMetaObject::invokeMethod(
            context, [future, done = std::move(done)]() mutable { done(future); }, Qt::QueuedConnection);
        return;
    }
    // A watcher made on the context's thread goes with the context, dropping `done`; one made elsewhere
    // cannot be its child, so a guard drops `done` instead and the watcher removes itself.
    auto *watcher = new QFutureWatcher<T>(onContextThread ? context : nullptr);
    if (!onContextThread) watcher->moveToThread(context->thread());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, guard = QPointer<QObject>(context), done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if (guard) done(watcher->future());
                     });
    watcher->setFuture(future);
}

// `future.then(context, next)`, except that a context destroyed before the future finishes simply drops
// `next` (the returned future is cancelled); Qt's own form asserts on a context that is gone, which aborts
// a debug build whenever the store or a page goes away while its work is still running. `next` runs on the
// context's thread: at once for a future already finished when the context lives on this thread, else
// from the context's event loop. A cancelled future runs nothing and cancels the result.
template <typename T, typename Next>
auto continueIn(QObject *context, QFuture<T> future, Next next)
    -> QFuture<typename detail::ContinuationResult<T, Next>::type>
{
    using Result = typename detail::ContinuationResult<T, Next>::type;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    // Should `next` be dropped with the context, the promise, never finished, is cancelled when its last
    // holder goes.
    whenDone(context, std::move(future), [promise, next = std::move(next)](const QFuture<T> &finished) mutable {
        if (finished.isCanceled()) {
            promise->future().cancel();
        } else if constexpr (std::is_void_v<T>) {
            if constexpr (std::is_void_v<Result>)
                next();
            else
                promise->addResult(next());
        } else {
            if constexpr (std::is_void_v<Result>)
                next(finished.result());
            else
                promise->addResult(next(finished.result()));
        }
        promise->finish();
    });
    return result;
}

} // namespace zavik

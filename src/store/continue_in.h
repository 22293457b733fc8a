#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>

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

// `future.then(context, next)`, except that a context destroyed before the future finishes simply drops
// `next` (the returned future is cancelled). Qt's own form asserts on a context that is gone, which aborts
// a debug build whenever the store or a page goes away while its work is still running. As with Qt's form,
// `next` runs on the context's thread (at once when the result is delivered there), and a cancelled future
// runs nothing and cancels the result.
template <typename T, typename Next>
auto continueIn(QObject *context, QFuture<T> future, Next next) -> QFuture<typename detail::ContinuationResult<T, Next>::type>
{
    using Result = typename detail::ContinuationResult<T, Next>::type;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    const auto cancel = [promise] {
        promise->future().cancel();
        promise->finish();
    };
    const auto deliver = [guard = QPointer<QObject>(context), promise, cancel](auto call) {
        if (!guard) return cancel();
        // Should the context go after the call is queued, the call is dropped with it, and the promise,
        // never finished, is cancelled when its last holder goes.
        QMetaObject::invokeMethod(guard.data(), [promise, call = std::move(call)]() mutable {
            if constexpr (std::is_void_v<Result>)
                call();
            else
                promise->addResult(call());
            promise->finish();
        });
    };
    if constexpr (std::is_void_v<T>) {
        future
            .then(QtFuture::Launch::Sync,
                  [deliver, next = std::move(next)]() mutable {
                      deliver([next = std::move(next)]() mutable { return next(); });
                  })
            .onCanceled(cancel);
    } else {
        future
            .then(QtFuture::Launch::Sync,
                  [deliver, next = std::move(next)](T value) mutable {
                      deliver([next = std::move(next), value = std::move(value)]() mutable {
                          return next(std::move(value));
                      });
                  })
            .onCanceled(cancel);
    }
    return result;
}

} // namespace zavik

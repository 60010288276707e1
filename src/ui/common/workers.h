#pragma once
// How the windows run blocking work (network, disk): on the program's own pool, never on Qt's
// global pool, which Qt's painting also waits on. The result comes back on the UI thread
// through the future's continuation, and a failure does too: nothing thrown is dropped.

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace ql::ui {

// Runs `work` on `pool`; then `done(result)` on the UI thread, or `failed(what)` when `work` or
// `done` threw. Neither runs once `context` is gone, and neither ever runs before this returns,
// however fast the work is. The future ends after whichever ran, so a caller may chain on it.
template <typename Work, typename Done, typename Failed>
QFuture<void> runBlocking(QThreadPool *pool, QObject *context, Work work, Done done, Failed failed)
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    // The continuations are in place before the work can start: a continuation attached to a
    // future already finished would run at once, inside the caller.
    QFuture<void> chained
        = promise->future()
              .then(context, std::move(done))
              .onFailed(context, [failed](const std::exception &e) { failed(QString::fromLocal8Bit(e.what())); })
              .onFailed(context, [failed] { failed(QStringLiteral("unknown failure")); });
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return chained;
}

// Runs `f` on the UI thread soon, unless `receiver` is gone by then. Callable from any thread:
// for what a worker reports while it runs.
template <typename T, typename F> void postToUi(const QPointer<T> &receiver, F f)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, f = std::move(f)] {
            if (receiver)
                f(receiver.data());
        },
        Qt::QueuedConnection);
}

} // namespace ql::ui

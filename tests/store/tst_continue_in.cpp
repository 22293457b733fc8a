#include "store/continue_in.h"

#include <QPromise>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using namespace zavik;

class TestContinueIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnTheContextThreadWithTheResult()
    {
        QObject context;
        std::optional<QThread *> ranOn;
        QFuture<int> doubled = continueIn(&context, QtConcurrent::run([] { return 21; }), [&ranOn](int value) {
            ranOn = QThread::currentThread();
            return value * 2;
        });
        QTRY_VERIFY(doubled.isFinished());
        QCOMPARE(doubled.result(), 42);
        QCOMPARE(ranOn, std::optional(context.thread()));
    }

    void aFinishedResultOnTheContextThreadRunsAtOnce()
    {
        QObject context;
        bool ran = false;
        continueIn(&context, QtFuture::makeReadyFuture(), [&ran] { ran = true; });
        QVERIFY(ran); // work that needed no waiting keeps its order
    }

    // The context going away, or the work being given up, before the result is there: nothing runs, the
    // chain's future is cancelled, and (the fault this guards against) nothing asserts on a dead context.
    void nothingRunsWhenTheContextOrTheWorkIsGone_data()
    {
        QTest::addColumn<bool>("destroyContext");
        QTest::newRow("context destroyed while the work runs") << true;
        QTest::newRow("work cancelled") << false;
    }

    void nothingRunsWhenTheContextOrTheWorkIsGone()
    {
        QFETCH(bool, destroyContext);
        auto context = std::make_unique<QObject>();
        auto work = std::make_unique<QPromise<int>>();
        work->start();
        bool ran = false;
        QFuture<void> next = continueIn(context.get(), work->future(), [&ran](int) { ran = true; });
        if (destroyContext) {
            context.reset();
            // Finished from another thread, as a store's worker finishes it.
            QThread *worker = QThread::create([&work] {
                work->addResult(1);
                work->finish();
            });
            worker->start();
            QVERIFY(worker->wait(5000));
            delete worker;
        } else {
            work->future().cancel();
            work->finish();
        }
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        QTRY_VERIFY(next.isFinished());
        QVERIFY(next.isCanceled());
    }

    // Workers finishing futures at the very moment the steps are attached: each step runs exactly once.
    // Qt's own continuations could run twice then, crashing inside Qt; pairs of threads on every core make
    // that moment come often enough to see.
    void aFutureFinishedWhileTheStepIsAttachedRunsItOnce()
    {
        QObject context;
        constexpr int rounds = 20000;
        const int pairs = std::max(2, QThread::idealThreadCount());
        std::atomic<int> runs = 0;
        const auto attachAndFinish = [&context, &runs] {
            std::atomic<QPromise<int> *> handedOver = nullptr;
            std::atomic<bool> stop = false;
            std::thread finisher([&] {
                while (!stop) {
                    if (QPromise<int> *promise = handedOver.exchange(nullptr)) {
                        promise->addResult(1);
                        promise->finish();
                    } else {
                        std::this_thread::yield();
                    }
                }
            });
            QList<std::shared_ptr<QPromise<int>>> promises; // kept until every step has run
            for (int round = 0; round < rounds; ++round) {
                auto promise = std::make_shared<QPromise<int>>();
                promise->start();
                promises.append(promise);
                const QFuture<int> future = promise->future();
                handedOver = promise.get();
                continueIn(&context, future, [&runs](int value) { runs += value; });
                while (handedOver.load() != nullptr)
                    std::this_thread::yield();
            }
            stop = true;
            finisher.join();
        };
        std::vector<std::thread> attachers;
        for (int pair = 0; pair < pairs; ++pair)
            attachers.emplace_back(attachAndFinish);
        for (std::thread &attacher : attachers)
            attacher.join();
        QTRY_COMPARE(runs.load(), pairs * rounds);
    }

    void aFutureReturnedByTheStepUnwraps()
    {
        QObject context;
        QPromise<QString> inner;
        inner.start();
        QFuture<QString> chained =
            continueIn(&context, QtFuture::makeReadyFuture(3), [&inner](int) { return inner.future(); }).unwrap();
        QVERIFY(!chained.isFinished());
        inner.addResult(QStringLiteral("landed"));
        inner.finish();
        QTRY_VERIFY(chained.isFinished());
        QCOMPARE(chained.result(), QStringLiteral("landed"));
    }
};

QTEST_GUILESS_MAIN(TestContinueIn)
#include "tst_continue_in.moc"

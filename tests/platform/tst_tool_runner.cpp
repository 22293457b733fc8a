#include "platform/tool_runner.h"

#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A clock that moves ten seconds every time it is read, so time limits pass without waiting.
ToolRunner::Clock racingClock(std::function<void(int)> onRead = {})
{
    auto reads = std::make_shared<int>(0);
    return [reads, onRead] {
        ++*reads;
        if (onRead) onRead(*reads);
        return std::chrono::steady_clock::time_point(std::chrono::seconds(10 * *reads));
    };
}

} // namespace

class TestToolRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void stopsAtTheByteLimit();
    void stopsAtTheTimeLimit();
    void stopsWhenCancelledWhileRunning();
    void argumentsAreNotInterpreted();
    void keepsStandardErrorOfAFailure();
};

void TestToolRunner::outcomes_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("error"); // -1: success
    QTest::newRow("output") << u"/usr/bin/printf"_s << QStringList{u"a\\nb"_s} << QByteArray("a\nb") << -1;
    QTest::newRow("empty output") << u"/bin/true"_s << QStringList() << QByteArray() << -1;
    QTest::newRow("non-zero exit") << u"/bin/false"_s << QStringList() << QByteArray() << int(ToolRunError::failed);
    QTest::newRow("missing tool") << u"/nonexistent/tool"_s << QStringList() << QByteArray()
                                  << int(ToolRunError::launchFailed);
    QTest::newRow("killed by signal") << u"/bin/sh"_s << QStringList{u"-c"_s, u"kill -9 $$"_s} << QByteArray()
                                      << int(ToolRunError::failed);
}

void TestToolRunner::outcomes()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    QFETCH(int, error);
    const auto result = ToolRunner().run(program, arguments, 64'000);
    if (error < 0) {
        QVERIFY(result);
        QCOMPARE(result->bytes, output);
        QVERIFY(!result->truncated);
    } else {
        QVERIFY(!result);
        QCOMPARE(int(result.error()), error);
    }
}

void TestToolRunner::stopsAtTheByteLimit()
{
    const auto result = ToolRunner().run(u"/usr/bin/yes"_s, {u"spam"_s}, 64'000);
    QVERIFY(result);
    QCOMPARE(result->bytes.size(), 64'000);
    QVERIFY(result->truncated);
    QVERIFY(result->bytes.startsWith("spam\nspam\n"));
}

void TestToolRunner::stopsAtTheTimeLimit()
{
    const ToolRunner runner(30s, racingClock());
    const auto result = runner.run(u"/bin/sleep"_s, {u"600"_s}, 64'000);
    QVERIFY(!result);
    QCOMPARE(result.error(), ToolRunError::timedOut);
}

void TestToolRunner::stopsWhenCancelledWhileRunning()
{
    const CancellationToken cancel;
    const ToolRunner runner(1h, racingClock([cancel](int reads) {
                                if (reads == 3) cancel.cancel();
                            }));
    const auto result = runner.run(u"/bin/sleep"_s, {u"600"_s}, 64'000, cancel);
    QVERIFY(!result);
    QCOMPARE(result.error(), ToolRunError::cancelled);

    const auto before = ToolRunner().run(u"/bin/true"_s, {}, 10, cancel);
    QCOMPARE(before.error(), ToolRunError::cancelled);
}

void TestToolRunner::argumentsAreNotInterpreted()
{
    const auto result = ToolRunner().run(u"/usr/bin/printf"_s, {u"%s|"_s, u"$HOME; rm -rf x"_s, u"*"_s}, 1'000);
    QVERIFY(result);
    QCOMPARE(result->bytes, QByteArray("$HOME; rm -rf x|*|"));
}

void TestToolRunner::keepsStandardErrorOfAFailure()
{
    const auto failed = ToolRunner().runKeepingErrors(u"/bin/sh"_s, {u"-c"_s, u"echo out; echo why >&2; exit 3"_s}, 1'000);
    QVERIFY(!failed);
    QCOMPARE(failed.error().kind, ToolRunError::failed);
    QCOMPARE(failed.error().exitCode, 3);
    QCOMPARE(failed.error().standardError, QByteArray("why\n"));

    // Far more than a pipe holds: read while the tool runs, so it ends instead of blocking on the pipe.
    const auto chatty = ToolRunner().runKeepingErrors(
        u"/bin/sh"_s, {u"-c"_s, u"head -c 300000 /dev/zero >&2; exit 1"_s}, 1'000);
    QVERIFY(!chatty);
    QCOMPARE(chatty.error().kind, ToolRunError::failed);
    QCOMPARE(chatty.error().standardError.size(), 1'000);
}

QTEST_GUILESS_MAIN(TestToolRunner)
#include "tst_tool_runner.moc"

// What the program costs while nothing happens, on a desktop without a GPU: the main window shown and
// idle for 10 s, then every window closed for 10 s (the program lives in the tray all day), as CPU time of
// the whole process against the wall clock; and how long the main window takes from the request to show
// it to its first drawn frame on the screen. Then the program is started again on a home whose last run
// was cut short (the launch recovers it) with 20,000 files to review; with the history page visited, the
// background organises 300 files of odd names and the latest of that is undone; from a few seconds after the
// undo it must be as idle as before, on the rules page and on the history page. Run on demand: it starts a virtual
// desktop of its own.

#include "bench_home.h"
#include "bench_report.h"
#include "e2e_desktop/x_display.h"
#include "e2e_desktop/zavik_program.h"
#include "persistence/operation_batch_ledger_store.h"
#include "persistence/operation_ledger_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

constexpr int idleSeconds = 10;
constexpr int settleMs = 2'000;
constexpr double cpuTarget = 1.0;    // % of a core
constexpr double frameTarget = 1000; // ms
constexpr int reviewedFiles = 20'000;
// After a run or an undo the program walks every watched folder again to see the state they left, which
// for 20,000 files takes a few seconds; "idle" starts once that is done.
constexpr int settleAfterChangeMs = 6'000;
constexpr int filesMovedBeforeTheStop = 300;
constexpr int changeTimeoutMs = 60'000;
constexpr int oddFiles = 300;

// User and system time of the process and all its threads, in milliseconds.
std::optional<double> cpuMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields that follow it are plain.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The CPU time of each of the process's threads by name, in milliseconds, to say where idle time goes.
QMap<QString, double> threadMilliseconds(qint64 pid)
{
    QMap<QString, double> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || fields.size() < 13) continue;
        const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
        threads[QString::fromUtf8(line.mid(open + 1, close - open - 1))] +=
            ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return threads;
}

// The share of a core the process used over `seconds` of wall time; the threads that used any are named
// after `what`.
std::optional<double> idleShare(qint64 pid, int seconds, const char *what)
{
    const QMap<QString, double> threadsBefore = threadMilliseconds(pid);
    const std::optional<double> before = cpuMilliseconds(pid);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const std::optional<double> after = cpuMilliseconds(pid);
    if (!before || !after) return std::nullopt;
    QStringList busy;
    const QMap<QString, double> threadsAfter = threadMilliseconds(pid);
    for (auto thread = threadsAfter.cbegin(); thread != threadsAfter.cend(); ++thread)
        if (const double used = thread.value() - threadsBefore.value(thread.key()); used > 0)
            busy.append(QStringLiteral("%1 %2 ms").arg(thread.key()).arg(used, 0, 'f', 0));
    std::printf("  threads that ran %s: %s\n", what, busy.isEmpty() ? "none" : qPrintable(busy.join(u", ")));
    return (*after - *before) * 100.0 / double(wall.elapsed());
}

std::optional<QString> xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10'000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The main window on the screen: absent, shown (mapped) but not yet drawn, or drawn (more than one colour).
enum class MainWindow { absent, shown, drawn };
MainWindow mainWindow()
{
    const std::optional<QRect> window = XDisplay::windowOfClass(QStringLiteral("zavik"));
    if (!window || window->width() < 200) return MainWindow::absent;
    const QImage pixels = XDisplay::grab(*window);
    return !pixels.isNull() && XDisplay::dominantColourShare(pixels) < 0.97 ? MainWindow::drawn : MainWindow::shown;
}

// A home whose Zavik has been through its onboarding, so that opening shows the main window.
bool prepareHome(const QString &home)
{
    const QDir root(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral(".cache")).toUtf8());
    qputenv("ZAVIK_KEYSTORE", "file");
    ZavikStore store{ZavikStoreDependencies{}};
    store.startUp();
    store.setHasCompletedPermissionOnboarding(true);
    store.saveState();
    store.prepareForTermination();
    return store.hasCompletedPermissionOnboarding();
}

QString downloadsOf(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("Downloads"));
}

// Files of names few programs expect: spaces at odd places, a dash first, quotes, a decomposed accent, a
// character outside the basic plane.
QString oddName(int i)
{
    return QStringLiteral("-odd  \u201cna\u0131ve\u201d cafe\u0301 #%1 (final) \U0001F4C4 .txt").arg(i);
}

// What the last process left: a watched Downloads with files to review, a rule that moves its PDFs into
// Documents (asked for by hand) and one that copies odd files in the background, and a run of the first
// rule that moved some files and was cut short, its batch still marked running in the ledger.
bool leavePreviousRun(const QString &home)
{
    const QDir downloads(downloadsOf(home));
    downloads.mkpath(QStringLiteral("Documents"));
    for (int i = 0; i < reviewedFiles; ++i)
        bench::writeFile(downloads.filePath(
            (i < filesMovedBeforeTheStop ? QStringLiteral("Documents/report-%1.pdf") : QStringLiteral("report-%1.pdf"))
                .arg(i, 4, 10, QLatin1Char('0'))));
    OrganizationRule pdfs;
    pdfs.name = QStringLiteral("PDFs to Documents");
    pdfs.conditionKind = RuleConditionKind::fileExtension;
    pdfs.conditionValue = QStringLiteral("pdf");
    pdfs.actionKind = RuleActionKind::moveToFolder;
    pdfs.actionValue = QStringLiteral("Documents");
    OrganizationRule odd;
    odd.name = QStringLiteral("Odd files");
    odd.conditionKind = RuleConditionKind::nameContains;
    odd.conditionValue = QStringLiteral("odd");
    odd.actionKind = RuleActionKind::copyToFolder;
    odd.actionValue = QStringLiteral("Copies");
    odd.allowsBackgroundExecution = true;
    {
        ZavikStore store{ZavikStoreDependencies{}};
        store.startUp();
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(downloads.path());
        store.setFolders({folder});
        store.setRules({pdfs, odd});
        store.setIsBackgroundAutomationRunning(true);
        store.saveState();
        store.prepareForTermination();
    }
    // Written by a store that does not start up, so that no reconciliation of its own marks the run stopped.
    ZavikStore store{ZavikStoreDependencies{}};
    OperationBatchRecord batch;
    batch.createdAt = batch.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    batch.totalCount = reviewedFiles;
    if (!store.operationBatchLedgerStore() || !store.operationBatchLedgerStore()->upsert(batch)) return false;
    QList<OperationLog> logs;
    for (int i = 0; i <= filesMovedBeforeTheStop; ++i) {
        const QString name = QStringLiteral("report-%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        OperationLog log;
        log.createdAt = batch.createdAt.addMSecs(i);
        log.sourceURL = QUrl::fromLocalFile(downloads.filePath(name));
        log.destinationURL = QUrl::fromLocalFile(downloads.filePath(QStringLiteral("Documents/") + name));
        log.executionBatchID = batch.id;
        log.ruleID = pdfs.id;
        log.ruleName = pdfs.name;
        log.actionValue = pdfs.actionValue;
        log.byteSize = 17;
        // The last one was under way when the process ended.
        if (i == filesMovedBeforeTheStop) log.outcome = OperationLogOutcome::interrupted;
        logs.append(std::move(log));
    }
    store.operationLedgerStore().appendAsynchronously(logs);
    store.operationLedgerStore().waitForPendingAppends();
    return true;
}

// Waits up to a minute for `holds`, looking every 100 ms.
template <typename Condition> bool waitFor(Condition holds)
{
    QElapsedTimer waited;
    waited.start();
    while (!holds()) {
        if (waited.elapsed() > changeTimeoutMs) return false;
        QThread::msleep(100);
    }
    return true;
}

struct AfterRestart {
    std::optional<double> rules, history;
    bool ran = false, undone = false;
};

int filesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// The program started again on the previous run, its history page shown once and left for the rules page:
// files of odd names arrive and the background copies them, the latest organising is undone; then the
// program idles with the main window on the rules page, then on the history page. Returns with the program
// still running.
AfterRestart idleAfterRestart(ZavikProgram &program, const QString &home)
{
    AfterRestart result;
    if (!program.start()) qFatal("cannot start zavik again");
    const qint64 pid = program.processId();
    const auto open = [&program](const char *action) {
        return program.again({QStringLiteral("--action"), QLatin1String(action)}).exitCode == 0;
    };
    if (!open("open-history")) qFatal("the restarted zavik did not take the request");
    QThread::sleep(3); // the launch's review of the folders' changes
    open("open-rules");
    const QDir downloads(downloadsOf(home));
    for (int i = 0; i < oddFiles; ++i)
        bench::writeFile(downloads.filePath(oddName(i)));
    const QString copies = downloads.filePath(QStringLiteral("Copies"));
    result.ran = waitFor([&] { return filesIn(copies) == oddFiles; });
    result.undone = result.ran && open("undo-latest") && waitFor([&] { return filesIn(copies) < oddFiles; });
    QThread::msleep(settleAfterChangeMs);
    result.rules = idleShare(pid, idleSeconds, "after the undo on the rules page");
    open("open-history");
    QThread::msleep(settleMs);
    result.history = idleShare(pid, idleSeconds, "after the undo on the history page");
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZAVIK_E2E_INSIDE")) {
        // A desktop of its own: a virtual X screen without a GPU, a session bus and a window manager.
        execl(ZAVIK_DESKTOP, ZAVIK_DESKTOP, "70", argv[0], static_cast<char *>(nullptr));
        std::perror("cannot start the desktop");
        return 1;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    ZavikProgram program(QStringLiteral(ZAVIK_PROGRAM), home.path(), QStringLiteral("en"));
    if (!prepareHome(home.path())) qFatal("cannot prepare the home");
    if (!program.start()) qFatal("cannot start zavik");
    const qint64 pid = program.processId();
    QThread::sleep(3); // the first launch's own work: state, folders, the first scan

    // From the window's appearance on the screen (its show) to its first drawn frame, watched from before the
    // request goes out and counted from the last look that saw no window, so the figure is an upper bound.
    QElapsedTimer request;
    request.start();
    std::optional<double> shownAt, drawnAt;
    double lastAbsentAt = 0;
    std::thread watcher([&] {
        while (!drawnAt && request.elapsed() < 20'000) {
            const MainWindow state = mainWindow();
            const double now = bench::msSince(request);
            if (state == MainWindow::absent) lastAbsentAt = now;
            if (state != MainWindow::absent && !shownAt) shownAt = now;
            if (state == MainWindow::drawn) drawnAt = now;
        }
    });
    const bool taken = program.again({QStringLiteral("--action"), QStringLiteral("open-rules")}).exitCode == 0;
    const double forwarded = bench::msSince(request);
    watcher.join();
    if (!taken) qFatal("the running zavik did not take the request");
    const double firstFrame = shownAt && drawnAt ? *drawnAt - lastAbsentAt : -1;
    // Seen shown before it was drawn: at least that long.
    const double firstFrameAtLeast = shownAt && drawnAt ? *drawnAt - *shownAt : -1;

    QThread::msleep(settleMs);
    const std::optional<double> open = idleShare(pid, idleSeconds, "with the main window open");

    // Closed as a user closes it: the window manager's close on the active window.
    const std::optional<QString> windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--class"), QStringLiteral("zavik")});
    for (const QString &window : windows.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        XDisplay::key(QStringLiteral("alt+F4"));
    }
    QElapsedTimer closing;
    closing.start();
    while (XDisplay::windowOfClass(QStringLiteral("zavik")) && closing.elapsed() < 5'000)
        QThread::msleep(50);
    const bool closed = !XDisplay::windowOfClass(QStringLiteral("zavik"));
    QThread::msleep(settleMs);
    const std::optional<double> hidden = idleShare(pid, idleSeconds, "with every window closed");
    bool running = program.isRunning();
    program.terminate();

    if (!leavePreviousRun(home.path())) qFatal("cannot leave a stopped run behind");
    const AfterRestart restarted = idleAfterRestart(program, home.path());
    running = running && program.isRunning();
    program.terminate();

    std::printf("request forwarded in %.0f ms; window shown %.0f ms and drawn %.0f ms after the request; first frame "
                "between %.0f and %.0f ms after show (the looks are that far apart)\n",
                forwarded, shownAt.value_or(-1), drawnAt.value_or(-1), firstFrameAtLeast, firstFrame);
    std::printf("idle with the main window open: %.2f %% of a core over %d s\n", open.value_or(-1), idleSeconds);
    std::printf("idle with every window closed%s: %.2f %% of a core over %d s\n", closed ? "" : " (a window stayed)",
                hidden.value_or(-1), idleSeconds);
    std::printf("after a restart that recovered a stopped run, %d background copies of odd names%s and their undo%s, "
                "from %d ms after the undo: %.2f %% of a core on the rules page, %.2f %% on the history page, over "
                "%d s each\n",
                oddFiles, restarted.ran ? "" : " (not made)", restarted.undone ? "" : " (not done)",
                settleAfterChangeMs, restarted.rules.value_or(-1), restarted.history.value_or(-1), idleSeconds);
    const double worst = std::max(
        {open.value_or(100), hidden.value_or(100), restarted.rules.value_or(100), restarted.history.value_or(100)});
    const bool met = running && closed && restarted.ran && restarted.undone && firstFrame >= 0 &&
                     firstFrame < frameTarget && worst <= cpuTarget;
    std::printf("idle: %.2f %% of a core at most (also after a restart, a run and its undo), first frame within %.0f "
                "ms of show (target <= 1 %% and < 1000 ms): %s\n",
                worst, firstFrame, met ? "met" : "missed");
    return 0;
}

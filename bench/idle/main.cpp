// What the program costs while nothing happens, on a desktop without a GPU: the main window shown and
// idle for 10 s, then every window closed for 10 s (the program lives in the tray all day), as CPU time of
// the whole process against the wall clock; and how long the main window takes from the request to show
// it to its first drawn frame on the screen. Run on demand: it starts a virtual desktop of its own.

#include "bench_report.h"
#include "e2e_desktop/x_display.h"
#include "e2e_desktop/zavik_program.h"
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

// The share of a core the process used over `seconds` of wall time.
std::optional<double> idleShare(qint64 pid, int seconds)
{
    const std::optional<double> before = cpuMilliseconds(pid);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const std::optional<double> after = cpuMilliseconds(pid);
    if (!before || !after) return std::nullopt;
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
    const std::optional<double> open = idleShare(pid, idleSeconds);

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
    const std::optional<double> hidden = idleShare(pid, idleSeconds);
    const bool running = program.isRunning();
    program.terminate();

    std::printf("request forwarded in %.0f ms; window shown %.0f ms and drawn %.0f ms after the request; first frame "
                "between %.0f and %.0f ms after show (the looks are that far apart)\n",
                forwarded, shownAt.value_or(-1), drawnAt.value_or(-1), firstFrameAtLeast, firstFrame);
    std::printf("idle with the main window open: %.2f %% of a core over %d s\n", open.value_or(-1), idleSeconds);
    std::printf("idle with every window closed%s: %.2f %% of a core over %d s\n", closed ? "" : " (a window stayed)",
                hidden.value_or(-1), idleSeconds);
    const double worst = std::max(open.value_or(100), hidden.value_or(100));
    const bool met = running && closed && firstFrame >= 0 && firstFrame < frameTarget && worst <= cpuTarget;
    std::printf(
        "idle: %.2f %% of a core at most, first frame within %.0f ms of show (target <= 1 %% and < 1000 ms): %s\n",
        worst, firstFrame, met ? "met" : "missed");
    return 0;
}

// Installed-application discovery over 2,000 desktop entries in nested vendor folders, each with the
// translations and actions real entries carry, against listing and reading the same files with
// QDirIterator and readAll, both measured in this run, best of three after an untimed pass that warms
// the caches. Discovery runs on a worker thread while a heartbeat on the GUI thread measures its stalls.

#include "bench_baselines.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "platform/installed_applications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace {

constexpr int entries = 2000;
constexpr int entriesPerFolder = 50;
constexpr double maxRatio = 1.5;

QByteArray entryText(int n)
{
    QByteArray text =
        "[Desktop Entry]\nVersion=1.0\nType=Application\nName=Application " + QByteArray::number(n) + "\n";
    for (const char *locale :
         {"ar", "ca", "cs", "da", "de", "de_DE", "el", "es", "fi", "fr", "he", "hu",    "it",   "ja",
          "ko", "nb", "nl", "pl", "pt", "pt_BR", "ru", "sk", "sv", "tr", "uk", "zh_CN", "zh_TW"}) {
        text += "Name[" + QByteArray(locale) + "]=Application " + QByteArray::number(n) + " (" + locale + ")\n";
        text += "Comment[" + QByteArray(locale) + "]=Edits and views files of many kinds, in " + locale + "\n";
    }
    text += "Exec=/usr/bin/app" + QByteArray::number(n) + " %U\nIcon=app" + QByteArray::number(n) +
            "\nCategories=Utility;\nActions=new;\n";
    if (n % 10 == 0) text += "NoDisplay=true\n";
    text += "\n[Desktop Action new]\nName=New Window\nExec=/usr/bin/app" + QByteArray::number(n) + " --new\n";
    return text;
}

void generate(const QString &applications)
{
    for (int n = 0; n < entries; ++n) {
        const QString folder = applications + QStringLiteral("/vendor%1/suite").arg(n / entriesPerFolder);
        if (n % entriesPerFolder == 0) QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/app%1.desktop").arg(n));
        if (!file.open(QIODevice::WriteOnly) || file.write(entryText(n)) < 0) qFatal("cannot write the tree");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString dataHome = dir.path() + QStringLiteral("/share");
    generate(dataHome + QStringLiteral("/applications"));
    const QStringList folders{dataHome + QStringLiteral("/applications")};

    const auto discover = [&] { return InstalledApplications::discover(folders, entries, ZavikLanguage::german); };
    const int listed = int(discover().size());
    if (listed != entries - entries / 10) {
        std::fprintf(stderr, "discovery listed %d entries, expected %d\n", listed, entries - entries / 10);
        return 1;
    }
    bench::listAndReadDesktopEntries(folders.first());

    const double baseline = bench::bestOfThree([&] { bench::listAndReadDesktopEntries(folders.first()); });
    const double discovery = bench::bestOfThree([&] { discover(); });

    // The same discovery as the suggestion strip runs it: on the pool, answered to the GUI thread.
    bench::GuiStallMeter stalls;
    stalls.start();
    QFutureWatcher<QList<InstalledApplication>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &app, &QCoreApplication::quit);
    watcher.setFuture(QtConcurrent::run(discover));
    app.exec();
    stalls.stop();

    std::printf("entries: %d, listed: %d\n", entries, listed);
    std::printf("list and read: %.2f ms, discover: %.2f ms\n", baseline, discovery);
    bench::report("app_discovery_gui_stall", stalls.longest(), " ms", "< 16 ms", stalls.longest() < 16);
    const double ratio = discovery / baseline;
    bench::report("app_discovery", ratio, "x", "<= 1.5x", ratio <= maxRatio);
    return 0;
}

// The leftover sweep of one removed application on a large home: 300 entries in each of the fourteen
// locations, 1,000,000 files under the cache home (a tenth of them in the removed application's own
// cache folder) and 200 desktop entries with the translations real ones carry.
//  - the targeted scan, which discovers the installed applications afresh, against listing and reading
//    the same desktop entries plus a raw listDirectory walk of the entries the scan attributes, both in
//    this run, best of three after an untimed pass that warms the caches (target <= 1.5x);
//  - installed-application discovery served from its cache (target < 5 ms).
// ZAVIK_BENCH_FILES scales the 1,000,000 files; ZAVIK_BENCH_TREE keeps the generated home.

#include "bench_baselines.h"
#include "bench_report.h"
#include "bench_tree.h"
#include "cleanup/app_residual_scanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr qint64 defaultFiles = 1'000'000;
constexpr int entriesPerLocation = 300;
constexpr int desktopEntries = 200;
constexpr double maxRatio = 1.5;
constexpr double maxCachedMilliseconds = 5;
const QString removedIdentifier = QStringLiteral("com.example.Removed");

const QStringList locationFolders{".local/share",
                                  ".cache",
                                  ".config",
                                  ".local/state",
                                  ".var/app",
                                  "snap",
                                  ".config/autostart",
                                  ".config/systemd/user",
                                  ".local/share/nautilus/scripts",
                                  ".local/share/kio/servicemenus",
                                  ".local/share/file-manager/actions",
                                  "run",
                                  "tmp"};

void touch(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) qFatal("cannot write %s", qPrintable(path));
    ::close(descriptor);
}

void fill(const QString &folder, qint64 files)
{
    QDir().mkpath(folder);
    for (qint64 i = 0; i < files; ++i)
        touch(folder + QStringLiteral("/f%1").arg(i));
}

QByteArray entryText(int n)
{
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(n) + "\n";
    for (const char *locale : {"de", "es", "fr", "it", "ja", "ko", "nl", "pl", "pt_BR", "ru", "zh_CN", "zh_TW"}) {
        text += "Name[" + QByteArray(locale) + "]=Application " + QByteArray::number(n) + " (" + locale + ")\n";
        text += "Comment[" + QByteArray(locale) + "]=Edits and views files of many kinds, in " + locale + "\n";
    }
    text += "Exec=app" + QByteArray::number(n) + " %U\nIcon=org.vendor" + QByteArray::number(n) +
            ".App\nStartupWMClass=App" + QByteArray::number(n) + "\nCategories=Utility;\n";
    return text;
}

// Every location holds entries of installed and long-gone applications by identifier and by name; the
// removed application left one entry in most of them.
void generate(const QString &home, qint64 files)
{
    for (int n = 0; n < desktopEntries; ++n) {
        const QString folder = home + QStringLiteral("/.local/share/applications/vendor%1").arg(n / 20);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/org.vendor%1.App.desktop").arg(n));
        if (!file.open(QIODevice::WriteOnly) || file.write(entryText(n)) < 0) qFatal("cannot write the entries");
    }
    QDir().mkpath(home + QStringLiteral("/bin"));
    for (int n = 0; n < desktopEntries; ++n)
        touch(home + QStringLiteral("/bin/app%1").arg(n));

    const qint64 removedCacheFiles = files / 10;
    const qint64 perCacheEntry = (files - removedCacheFiles) / entriesPerLocation;
    for (const QString &relative : locationFolders) {
        const QString location = home + u'/' + relative;
        const bool isCache = relative == u".cache";
        const QString suffix =
            relative.endsWith(u"autostart") || relative.contains(u"kio") || relative.contains(u"file-manager")
                ? QStringLiteral(".desktop")
            : relative.endsWith(u"systemd/user") ? QStringLiteral(".service")
                                                 : QString();
        for (int n = 0; n < entriesPerLocation; ++n) {
            const QString name = n % 3 == 0   ? QStringLiteral("org.vendor%1.App").arg(n)
                                 : n % 3 == 1 ? QStringLiteral("net.gone%1.Tool").arg(n)
                                              : QStringLiteral("Some Program %1").arg(n);
            fill(location + u'/' + name + suffix, isCache ? perCacheEntry : 1);
        }
        fill(location + u'/' + removedIdentifier + suffix, isCache ? removedCacheFiles : 3);
        if (isCache) fill(location + QStringLiteral("/Example Removed"), 20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 files = benchFileCount(defaultFiles);
    QTemporaryDir temporary;
    const QString root = benchTreeRoot(temporary);
    const QString home = root + QStringLiteral("/home");
    const bool reuse = QDir(home).exists();
    std::printf("home: %s (%s)\n", qPrintable(home), reuse ? "kept" : "generating");
    std::fflush(stdout);
    if (!reuse) generate(home, files);

    // The scanner's defaults, and so its cache, follow the environment.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/run")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/no-system-data")));
    qputenv("PATH", QFile::encodeName(home + QStringLiteral("/bin")));
    zavik::AppResidualScanner::Environment environment;
    environment.temporaryDirectories = QStringList{home + QStringLiteral("/tmp")};
    const zavik::AppResidualScanner scanner(environment);
    const QList<AppResidualScanTarget> targets{{removedIdentifier, QStringLiteral("Example Removed"), std::nullopt}};

    QList<AppResidualRecord> records = scanner.scan(targets);
    QList<QByteArray> attributed;
    qint64 found = 0;
    for (const AppResidualRecord &record : records)
        for (const AppResidualItem &item : record.items) {
            attributed.append(QFile::encodeName(item.id()));
            found += item.fileCount;
        }
    const QString applications = home + QStringLiteral("/.local/share/applications");
    const auto baselineWork = [&] {
        bench::listAndReadDesktopEntries(applications);
        for (const QByteArray &path : attributed)
            bench::rawWalk(path);
    };
    baselineWork();

    const double baseline = bench::bestOfThree(baselineWork);
    const double targeted = bench::bestOfThree([&] { records = scanner.scan(targets); });
    scanner.installedApplications(false);
    const double cached = bench::bestOfThree([&] { scanner.installedApplications(false); });

    std::printf("files: %lld, attributed entries: %lld holding %lld files\n", files, qint64(attributed.size()), found);
    std::printf("entries and walk: %.2f ms, targeted scan: %.2f ms, cached discovery: %.4f ms\n", baseline, targeted,
                cached);
    const double ratio = targeted / baseline;
    bench::report("leftovers_targeted_scan", ratio, "x", "<= 1.5x", ratio <= maxRatio);
    bench::report("leftovers_cached_discovery", cached, " ms", "< 5 ms", cached < maxCachedMilliseconds);
    return 0;
}

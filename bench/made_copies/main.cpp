// Plan refresh over copies already made: a copy rule over 2 GB of pictures whose copies all exist, so every
// plan is found done and none is published. The first refresh reads each source and each copy once; the
// second, with nothing changed, is timed against the same refresh of a store whose readers answer without
// reading anything, in the same run. The same home named a network mount (NFS) is read once as well. The
// store's timer and worker are driven by hand, as in the plan refresh benchmark, and only the worker is timed.
// Build in Release.
// ZAVIK_BENCH_MEGABYTES (or the first argument) sets the size of the sources (default 2048).

#include "bench_home.h"
#include "bench_report.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"
#include "support/counted_data_reads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <thread>

using bench::msSince;
using bench::report;

namespace {

constexpr qint64 megabyte = 1024 * 1024;
constexpr qint64 fileBytes = 8 * megabyte;
constexpr int rounds = 20;
constexpr double target = 1.2;

struct Scheduling {
    QList<std::function<void()>> timers;
    QList<std::function<void()>> workers;
};

// A store on a temporary data directory whose plan builds judge copies through `madeResults`.
struct DrivenStore {
    QTemporaryDir data;
    Scheduling scheduling;
    std::unique_ptr<ZavikStore> store;

    explicit DrivenStore(std::shared_ptr<MadeResultVerdicts> madeResults)
    {
        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = data.path();
        dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
        dependencies.runLater = [this](std::chrono::milliseconds, std::function<void()> action) {
            scheduling.timers.append(std::move(action));
        };
        dependencies.runInBackground = [this](std::function<void()> work) {
            scheduling.workers.append(std::move(work));
        };
        dependencies.madeResults = std::move(madeResults);
        store = std::make_unique<ZavikStore>(std::move(dependencies));
    }

    // One refresh, its worker on a thread of its own as in the program; the worker's milliseconds.
    double refresh()
    {
        store->refreshPlans();
        for (const auto &fire : std::exchange(scheduling.timers, {}))
            fire();
        const QList<std::function<void()>> work = std::exchange(scheduling.workers, {});
        double ms = 0;
        std::thread worker([&work, &ms] {
            QElapsedTimer clock;
            clock.start();
            for (const auto &job : work)
                job();
            ms = msSince(clock);
        });
        worker.join();
        QCoreApplication::sendPostedEvents();
        return ms;
    }
};

// `count` pictures of `fileBytes` each in `folder`, each with its copy in "Backup" below it, as the copy rule
// makes them: the same bytes and modification time. The records as a scan would give them.
QList<FileRecord> makePictures(const QDir &folder, qint64 count)
{
    folder.mkpath(QStringLiteral("Backup"));
    QByteArray bytes(fileBytes, Qt::Uninitialized);
    QList<FileRecord> files;
    QStringList paths;
    for (qint64 i = 0; i < count; ++i) {
        // Bytes of their own per picture, so that no two files share pages.
        for (qint64 at = 0; at < fileBytes; at += 4096)
            std::memcpy(bytes.data() + at, &i, sizeof i);
        const QString name = QStringLiteral("picture-%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        const QString source = folder.filePath(name);
        const QString copy = folder.filePath(QStringLiteral("Backup/") + name);
        bench::writeFile(source, bytes);
        bench::writeFile(copy, bytes);
        const QDateTime modified = QFileInfo(source).lastModified();
        QFile copied(copy);
        if (!copied.open(QIODevice::ReadWrite) || !copied.setFileTime(modified, QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(copy));
        FileRecord file;
        file.url = QUrl::fromLocalFile(source);
        file.name = name;
        file.fileExtension = QStringLiteral("jpg");
        file.folderURL = QUrl::fromLocalFile(folder.path());
        file.byteSize = fileBytes;
        file.modifiedAt = modified.toUTC();
        files.append(file);
        paths << source << copy;
    }
    letChangesSettle(paths);
    return files;
}

OrganizationRule copyRule()
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Back up pictures");
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("jpg");
    rule.actionKind = RuleActionKind::copyToFolder;
    rule.actionValue = QStringLiteral("Backup");
    return rule;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong()
                             : qEnvironmentVariableIsSet("ZAVIK_BENCH_MEGABYTES")
                                 ? qEnvironmentVariable("ZAVIK_BENCH_MEGABYTES").toLongLong()
                                 : 2048;
    const qint64 count = std::max<qint64>(1, megabytes * megabyte / fileBytes);
    bench::BenchHome home;
    QElapsedTimer making;
    making.start();
    const QList<FileRecord> files = makePictures(QDir(home.root.filePath(QStringLiteral("home/Pictures"))), count);
    std::printf("%lld pictures of %lld MB and their copies made in %.1f s\n", static_cast<long long>(count),
                static_cast<long long>(fileBytes / megabyte), msSince(making) / 1000);

    const CountedDataReads reads;
    DrivenStore checked(std::make_shared<MadeResultVerdicts>(reads.readers()));
    // The same home as the store of a network mount names it: its answers are kept as on a local disk.
    const CountedDataReads networkReads;
    MadeResultVerdicts::Readers onNetwork = networkReads.readers();
    onNetwork.fileSystemName = [](const QString &) { return QByteArray("nfs4"); };
    DrivenStore network(std::make_shared<MadeResultVerdicts>(onNetwork));
    // The check switched off: every copy taken as made without a byte read, and nothing to remember.
    MadeResultVerdicts::Readers trusting;
    trusting.sameData = [](const QString &, const QString &, const zavik::CancellationToken &) { return true; };
    DrivenStore unchecked(std::make_shared<MadeResultVerdicts>(trusting, 0));
    for (DrivenStore *driven : {&checked, &unchecked, &network}) {
        driven->store->setRules({copyRule()});
        driven->store->setFiles(files);
    }

    const double firstMs = checked.refresh();
    const qint64 firstRead = reads.read();
    unchecked.refresh();
    network.refresh();
    const qint64 networkFirstRead = networkReads.read();
    double secondMs = 1e300;
    double uncheckedMs = 1e300;
    for (int round = 0; round < rounds; ++round) {
        secondMs = std::min(secondMs, checked.refresh());
        uncheckedMs = std::min(uncheckedMs, unchecked.refresh());
    }
    // Fewer rounds on the network home: they time nothing, they only count what is read again.
    for (int round = 0; round < 3; ++round)
        network.refresh();
    const qint64 networkLaterRead = networkReads.read() - networkFirstRead;
    const qint64 laterRead = reads.read() - firstRead;
    const qint64 expectedRead = 2 * count * fileBytes;
    const bool publishedNone =
        checked.store->plans().isEmpty() && unchecked.store->plans().isEmpty() && network.store->plans().isEmpty();

    std::printf("first refresh %.1f ms, read %lld MB (sources and copies: %lld MB); later refreshes read %lld bytes\n",
                firstMs, static_cast<long long>(firstRead / megabyte), static_cast<long long>(expectedRead / megabyte),
                static_cast<long long>(laterRead));
    std::printf("second refresh worker %.3f ms, with the check off %.3f ms (best of %d); plans published: %s\n",
                secondMs, uncheckedMs, rounds, publishedNone ? "none" : "some");
    const bool readOnce = firstRead == expectedRead && laterRead == 0 && publishedNone;
    report("each source and copy read once", double(firstRead + laterRead) / double(expectedRead), "x", "1x", readOnce);
    std::printf("on a network home (nfs4): first refresh read %lld MB, later refreshes read %lld bytes\n",
                static_cast<long long>(networkFirstRead / megabyte), static_cast<long long>(networkLaterRead));
    const bool networkReadOnce = networkFirstRead == expectedRead && networkLaterRead == 0 && publishedNone;
    report("each source and copy read once on a network home",
           double(networkFirstRead + networkLaterRead) / double(expectedRead), "x", "1x", networkReadOnce);
    const double ratio = secondMs / uncheckedMs;
    const bool met = readOnce && networkReadOnce && ratio <= target;
    std::printf("made_copies: %.2fx (target <= %.1fx, each file read once, on a network home too): %s\n", ratio, target,
                met ? "met" : "missed");
    return 0;
}

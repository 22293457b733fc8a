// History metrics through the store: 12,000 logs over the last 60 days, half without a size of their own
// (for half of those the file at the destination is gone). Timed in the same run: a metrics miss through
// the store against HistoricalOrganizationMetrics::build counting only the stored sizes, a cache hit, and
// the "today" history filter. Build in Release.

#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int logCount = 12'000;
constexpr int rounds = 7;
constexpr int hitReads = 1000;

const QDateTime benchNow(QDate(2026, 3, 1), QTime(15, 0), Qt::UTC);

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

const char *const extensions[] = {"pdf", "png", "mov", "zip", "swift", "heic", "txt", "mp3", ""};

// Newest first, as the history holds them.
QList<OperationLog> makeLogs(const QString &folder)
{
    QList<OperationLog> logs;
    logs.reserve(logCount);
    for (int i = 0; i < logCount; ++i) {
        OperationLog log;
        log.createdAt = benchNow.addSecs(-qint64(i) * 430); // about 60 days in all
        const QString extension = QString::fromLatin1(extensions[i % std::size(extensions)]);
        const QString name = QStringLiteral("item-%1").arg(i) + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads/") + name);
        log.destinationURL = QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
        log.actionKind = RuleActionKind(i % 6);
        log.canUndo = i % 5 != 0;
        log.outcome = i % 17 == 0 ? OperationLogOutcome::failed : OperationLogOutcome::completed;
        switch (i % 4) {
        case 0: break; // no size, and nothing at the destination any more
        case 1: { // no size: the file at the destination is asked
            QFile file(folder + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(i % 3000, 'x'));
            break;
        }
        default: log.byteSize = qint64(i) * 1024;
        }
        logs.append(log);
    }
    return logs;
}

void report(const char *name, double figure, const char *unit, const char *bound, bool met)
{
    std::printf("%s: %.3f%s (target %s): %s\n", name, figure, unit, bound, met ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir data;
    QTemporaryDir destinations;
    if (!data.isValid() || !destinations.isValid()) return 1;
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = data.path();
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    dependencies.now = [] { return benchNow; };
    dependencies.runLater = [](std::chrono::milliseconds, std::function<void()>) {};
    dependencies.runInBackground = [](std::function<void()>) {};
    ZavikStore store(std::move(dependencies));
    const QList<OperationLog> logs = makeLogs(destinations.path());
    store.setLogs(logs);

    // A miss each round: the language alternates, which is part of the cache key.
    double storeMiss = 1e9;
    double bareBuild = 1e9;
    qint64 checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        const ZavikLanguage language = round % 2 ? ZavikLanguage::german : ZavikLanguage::english;
        QElapsedTimer timer;
        timer.start();
        const HistoricalOrganizationMetrics bare = HistoricalOrganizationMetrics::build(
            logs, language, benchNow, [](const OperationLog &log) { return log.byteSize.value_or(0); });
        bareBuild = std::min(bareBuild, msSince(timer));
        store.setAppLanguage(language);
        timer.restart();
        const HistoricalOrganizationMetrics built = store.historicalOrganizationMetrics();
        storeMiss = std::min(storeMiss, msSince(timer));
        checksum += bare.totalBytes + built.totalBytes;
    }

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < hitReads; ++i)
        checksum += store.historicalOrganizationMetrics().totalItems;
    const double hit = msSince(timer) / hitReads;

    store.setHistoryFilter(OperationHistoryFilter::today);
    double today = 1e9;
    qsizetype todayCount = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        todayCount = store.filteredLogs().size();
        today = std::min(today, msSince(timer));
    }

    const double ratio = storeMiss / bareBuild;
    std::printf("logs %d, today %lld, checksum %lld\n", logCount, static_cast<long long>(todayCount),
                static_cast<long long>(checksum));
    std::printf("bare build %.2f ms, store miss %.2f ms, hit %.4f ms, today filter %.3f ms (best of %d)\n", bareBuild,
                storeMiss, hit, today, rounds);
    report("metrics miss / bare build", ratio, "x", "<= 2", ratio <= 2);
    report("metrics hit", hit, " ms", "< 0.1 ms", hit < 0.1);
    report("filteredLogs today", today, " ms", "< 5 ms", today < 5);
    const int met = int(ratio <= 2) + int(hit < 0.1) + int(today < 5);
    std::printf("history_metrics: %d of 3 targets (target 3 of 3): %s\n", met, met == 3 ? "met" : "missed");
    return 0;
}

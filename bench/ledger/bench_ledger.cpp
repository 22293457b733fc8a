// Appends 10,000 sealed operation logs through the ledger's queue and reads them back. The baseline is
// the same rows written by one bulk transaction on the same kind of file, measured in the same run.

#include "persistence/operation_ledger_store.h"
#include "persistence/sealed_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>

using namespace zavik;

namespace {

constexpr int rowCount = 10'000;

const SymmetricKey &benchKey()
{
    static const SymmetricKey key = [] {
        std::array<std::uint8_t, SymmetricKey::size> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 1);
        return SymmetricKey(bytes);
    }();
    return key;
}

Persisted<QByteArray> seal(const QByteArray &plain)
{
    return SealedBox::seal(plain, benchKey());
}

Persisted<QByteArray> open(const QByteArray &sealed)
{
    auto plain = SealedBox::open(sealed, benchKey());
    if (!plain) return std::unexpected(PersistenceError::sealing(plain.error().description()));
    return std::move(*plain);
}

QList<OperationLog> makeLogs()
{
    QList<OperationLog> logs;
    logs.reserve(rowCount);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const QUuid batch = QUuid::createUuid();
    for (int i = 0; i < rowCount; ++i) {
        OperationLog log;
        log.createdAt = start.addMSecs(i);
        log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads/report-%1.pdf").arg(i));
        log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Documents/Reports/report-%1.pdf").arg(i));
        log.summary = QStringLiteral("移动到 Reports");
        log.executionBatchID = batch;
        log.ruleID = QUuid::createUuid();
        log.ruleName = QStringLiteral("PDF 报告");
        log.byteSize = 1024 * i;
        logs.append(log);
    }
    return logs;
}

double perSecond(qint64 count, qint64 nanoseconds)
{
    return nanoseconds > 0 ? double(count) * 1e9 / double(nanoseconds) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<OperationLog> logs = makeLogs();

    QTemporaryDir dir;
    OperationLedgerStore store(dir.filePath(QStringLiteral("OperationLedger")), seal, open);
    if (!store.isAvailable()) {
        out << "ledger unavailable: " << store.setupError()->description() << Qt::endl;
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    for (const OperationLog &log : logs)
        store.appendAsynchronously(log);
    const qint64 queued = timer.nsecsElapsed();
    store.waitForPendingAppends();
    const qint64 appended = timer.nsecsElapsed();

    timer.restart();
    const QList<OperationLog> loaded = store.loadLogs();
    const qint64 read = timer.nsecsElapsed();
    if (loaded.size() != rowCount) {
        out << "read back " << loaded.size() << " of " << rowCount << " rows" << Qt::endl;
        return 1;
    }

    // Baseline: the same sealed rows in one transaction, on a second ledger file.
    QTemporaryDir baselineDir;
    OperationLedgerStore baselineStore(baselineDir.path(), seal, open);
    baselineStore.waitForPendingAppends();
    auto db = DatabaseQueue::open(QDir(baselineDir.path()).filePath(OperationLedgerStore::databaseFileName()), {});
    if (!db) return 1;
    timer.restart();
    auto bulk = (*db)->write([&](SqliteConnection &c) -> Persisted<void> {
        for (const OperationLog &log : logs)
            if (auto done = c.execute(QStringLiteral("INSERT INTO operation_logs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      {SqlValue::uuid(log.id), SqlValue::date(log.createdAt),
                                       SqlValue::uuid(log.executionBatchID), rawValue(log.executionOrigin),
                                       rawValue(log.outcome), rawValue(log.actionKind), SqlValue::uuid(log.ruleID),
                                       SqlValue(), *seal(jsonBytes(log.toJson()))});
                !done)
                return done;
        return {};
    });
    const qint64 baseline = timer.nsecsElapsed();
    if (!bulk) return 1;

    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << "ledger: " << rowCount << " sealed operation-log rows" << Qt::endl;
    out << "  append (queue, one transaction each): " << perSecond(rowCount, appended) << " rows/s" << Qt::endl;
    out << "  caller side (encode + seal + enqueue): " << double(queued) / 1e6 << " ms" << Qt::endl;
    out << "  write queue drain after the last append: " << double(appended - queued) / 1e6 << " ms" << Qt::endl;
    out << "  read back (open + decode): " << perSecond(rowCount, read) << " rows/s" << Qt::endl;
    out << "  baseline (one bulk transaction): " << perSecond(rowCount, baseline) << " rows/s" << Qt::endl;
    out.setRealNumberPrecision(3);
    out << "  ratio append / baseline: " << double(baseline) / double(appended) << Qt::endl;
    return 0;
}

#include "persistence/app_state_store.h"
#include "persistence/operation_batch_ledger_store.h"
#include "persistence/operation_ledger_store.h"
#include "persistence/scan_baseline_store.h"
#include "persistence/spotlight_index_store.h"
#include "platform/memory_key_store.h"

#include "support_test_keys.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zavik;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Whichever store comes first creates the data folder; it must be owner-only from the start, and so must
// the store's own folder and files.
class TestDataDirectory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStoreCreatesAPrivateDataFolder_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("file"); // relative to the data folder
        QTest::newRow("operation ledger") << "OperationLedger"
                                          << "OperationLedger/ledger.sqlite";
        QTest::newRow("batch ledger") << "OperationBatches"
                                      << "OperationBatches/batches.sqlite";
        QTest::newRow("scan baseline") << "ScanIndex"
                                       << "ScanIndex/baseline.sqlite";
        QTest::newRow("content index") << "SpotlightIndex"
                                       << "SpotlightIndex/index.sqlite";
        QTest::newRow("state file") << ""
                                    << "state.zavik";
    }
    void firstStoreCreatesAPrivateDataFolder()
    {
        QFETCH(QString, store);
        QFETCH(QString, file);
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("share/Zavik"));
        const QString folder = store.isEmpty() ? data : QDir(data).filePath(store);
        const TestKeys keys;
        if (store == QLatin1String("OperationLedger"))
            QVERIFY(OperationLedgerStore(folder, keys.encrypt(), keys.decrypt()).isAvailable());
        else if (store == QLatin1String("OperationBatches"))
            QVERIFY(OperationBatchLedgerStore::open(folder));
        else if (store == QLatin1String("ScanIndex"))
            QVERIFY(ScanBaselineStore(folder, keys.encrypt(), keys.decrypt(), keys.hmac()).hasDatabase());
        else if (store == QLatin1String("SpotlightIndex"))
            QVERIFY(SpotlightIndexStore::open(folder));
        else {
            AppStateStore::Options options;
            options.dataDirectory = data;
            options.secureStorage.keyStore = std::make_shared<MemoryKeyStore>();
            options.secureStorage.keyCache = std::make_shared<EncryptionKeyCache>();
            AppStateStore state(options);
            QVERIFY(state.save(PersistedAppState()));
        }

        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(QDir(data).filePath(file)), 0600);
    }
};

QTEST_GUILESS_MAIN(TestDataDirectory)
#include "tst_data_directory.moc"

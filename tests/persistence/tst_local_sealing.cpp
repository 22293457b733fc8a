#include "persistence/local_sealing.h"
#include "persistence/operation_batch_ledger_store.h"
#include "persistence/operation_ledger_store.h"
#include "persistence/scan_baseline_store.h"
#include "persistence/snapshot_store.h"
#include "platform/memory_key_store.h"

#include <QDir>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zavik;

namespace {

struct Keyring {
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    ZavikSecureStorage storage() const
    {
        ZavikSecureStorage storage;
        storage.keyStore = store;
        storage.keyCache = std::make_shared<EncryptionKeyCache>();
        return storage;
    }
};

} // namespace

class TestLocalSealing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealAndOpen()
    {
        Keyring keyring;
        const auto sealed = LocalSealing::encrypt(keyring.storage())("payload");
        QVERIFY(sealed);
        QCOMPARE(sealed->size(), 7 + 12 + 16);
        QCOMPARE(LocalSealing::decrypt(keyring.storage())(*sealed), QByteArray("payload"));

        Keyring other;
        const auto foreign = LocalSealing::decrypt(other.storage())(*sealed);
        QVERIFY(!foreign);
        QCOMPARE(foreign.error().kind, PersistenceError::Kind::sealing);
        QCOMPARE(LocalSealing::decrypt(keyring.storage())("short").error().kind, PersistenceError::Kind::sealing);
    }

    void unavailableKeyIsAKeyError()
    {
        Keyring keyring;
        keyring.store->setReadStatus(ZavikSecureStorage::standardKeyService, KeyStoreStatus::userCanceled);
        for (const auto &seal : {LocalSealing::encrypt(keyring.storage()), LocalSealing::decrypt(keyring.storage())}) {
            const auto result = seal(QByteArray(40, 'x'));
            QVERIFY(!result);
            QCOMPARE(result.error().kind, PersistenceError::Kind::key);
            QCOMPARE(result.error().code, KeyStoreStatus::userCanceled);
        }
        QCOMPARE(LocalSealing::hmac(keyring.storage())(QStringLiteral("/a")).error().kind, PersistenceError::Kind::key);
    }

    void pathKeyIsHmacUnderTheAuthenticationKey()
    {
        Keyring keyring;
        const auto authentication = keyring.storage().authenticationKey();
        QVERIFY(authentication);
        const QByteArray keyBytes(reinterpret_cast<const char *>(authentication->data()), int(SymmetricKey::size));
        const auto hmac = LocalSealing::hmac(keyring.storage());
        for (const QString &path : {QStringLiteral("/home/u/文档"), QStringLiteral("/home/u/文档/"), QString()}) {
            const auto key = hmac(path);
            QVERIFY(key);
            QCOMPARE(*key, QMessageAuthenticationCode::hash(path.toUtf8(), keyBytes, QCryptographicHash::Sha256));
        }
        QVERIFY(*hmac(QStringLiteral("/a")) != *hmac(QStringLiteral("/a/"))); // paths are keyed exactly as given
    }

    void storesDefaultToTheDataDirectory()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const QString data = QDir(home.path()).filePath(QStringLiteral("Zavik"));
        QVERIFY(OperationBatchLedgerStore::open());
        OperationLedgerStore ledger;
        QVERIFY(ledger.isAvailable());
        ScanBaselineStore baseline;
        QVERIFY(baseline.hasDatabase());
        QCOMPARE(SnapshotStore().snapshotsDirectory(), QDir(data).filePath(QStringLiteral("Snapshots")));
        for (const char *file :
             {"OperationBatches/batches.sqlite", "OperationLedger/ledger.sqlite", "ScanIndex/baseline.sqlite"}) {
            const QString path = QDir(data).filePath(QLatin1String(file));
            struct stat info {};
            QVERIFY2(::stat(path.toUtf8().constData(), &info) == 0, file);
            QCOMPARE(int(info.st_mode & 0777), 0600);
            QVERIFY(::stat(QFileInfo(path).path().toUtf8().constData(), &info) == 0);
            QCOMPARE(int(info.st_mode & 0777), 0700);
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalSealing)
#include "tst_local_sealing.moc"

#include "persistence/zavik_secure_storage.h"
#include "platform/memory_key_store.h"

#include <QCryptographicHash>
#include <QTest>

#include <barrier>
#include <thread>

using namespace zavik;

namespace {

const QString service = ZavikSecureStorage::standardKeyService;
const QString legacy = ZavikSecureStorage::standardLegacyKeyService;
const QString account = ZavikSecureStorage::standardKeyAccount;

ZavikSecureStorage storageOn(const std::shared_ptr<MemoryKeyStore> &store,
                             std::shared_ptr<EncryptionKeyCache> cache = std::make_shared<EncryptionKeyCache>())
{
    ZavikSecureStorage storage;
    storage.keyStore = store;
    storage.keyCache = std::move(cache);
    return storage;
}

QByteArray keyBytes(const SymmetricKey &key)
{
    return QByteArray(reinterpret_cast<const char *>(key.data()), SymmetricKey::size);
}

bool cached(const ZavikSecureStorage &storage)
{
    std::lock_guard lock(storage.keyCache->lock);
    return storage.keyCache->keyData.has_value();
}

} // namespace

class TestZavikSecureStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRequestCreatesTheItemAndEveryLaterOneReturnsIt()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        const auto cache = std::make_shared<EncryptionKeyCache>();
        const auto key = storageOn(store, cache).encryptionKey(true);
        QVERIFY(key);
        QCOMPARE(store->item(service, account), keyBytes(*key));
        QCOMPARE(store->itemCount(), 1);

        // Another instance of the same process answers from memory.
        const int reads = store->readCount();
        QCOMPARE(storageOn(store, cache).encryptionKey(true), key);
        QCOMPARE(store->readCount(), reads);
        // After a restart (a new cache) the stored item is read, not replaced.
        QCOMPARE(storageOn(store).encryptionKey(true), key);
        QCOMPARE(store->addCount(), 1);
    }

    void legacyItemIsCopiedAndKept()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        const QByteArray legacyKey(32, '\x5a');
        store->setItem(legacy, account, legacyKey);

        const auto key = storageOn(store).encryptionKey(true);
        QVERIFY(key);
        QCOMPARE(keyBytes(*key), legacyKey);
        QCOMPARE(store->item(service, account), legacyKey);
        QCOMPARE(store->item(legacy, account), legacyKey);

        QStringList servicesRead;
        store->setBeforeRead([&](const QString &read) { servicesRead.append(read); });
        QCOMPARE(storageOn(store).encryptionKey(true), key);
        QCOMPARE(servicesRead, QStringList{service});
    }

    void refusalsAndFaultsLeaveTheCacheEmpty_data()
    {
        QTest::addColumn<qint32>("status");
        QTest::newRow("cancelled") << KeyStoreStatus::userCanceled;
        QTest::newRow("authentication failed") << KeyStoreStatus::authenticationFailed;
        QTest::newRow("interaction not allowed") << KeyStoreStatus::interactionNotAllowed;
        QTest::newRow("no key store") << KeyStoreStatus::notAvailable;
    }
    void refusalsAndFaultsLeaveTheCacheEmpty()
    {
        QFETCH(qint32, status);
        const auto store = std::make_shared<MemoryKeyStore>();
        store->setReadStatus(service, status);
        const auto storage = storageOn(store);
        const auto key = storage.encryptionKey(true);
        QCOMPARE(key.error(), ZavikSecureStorageError::keychain(status));
        QCOMPARE(key.error().isRefusal(), KeyStoreStatus::isRefusal(status));
        QVERIFY(!cached(storage));
        QCOMPARE(store->addCount(), 0);

        store->setReadStatus(service, 0); // a later request tries the key store again
        QVERIFY(storage.encryptionKey(true));
        QVERIFY(cached(storage));
    }

    void lockedKeyringIsNotOpenedWithoutInteraction()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        store->setItem(service, account, QByteArray(32, '\x01'));
        store->setLocked(true);
        const auto storage = storageOn(store);

        QCOMPARE(storage.encryptionKey(false).error(),
                 ZavikSecureStorageError::keychain(KeyStoreStatus::interactionNotAllowed));
        QVERIFY(!cached(storage));
        QVERIFY(storage.encryptionKey(true)); // the user unlocks
        QVERIFY(cached(storage));
    }

    void requestWithoutInteractionStoresButDoesNotCache()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        const auto storage = storageOn(store);
        const auto key = storage.encryptionKey(false);
        QVERIFY(key);
        QVERIFY(!cached(storage));
        QCOMPARE(store->item(service, account), keyBytes(*key));
        QCOMPARE(storage.encryptionKey(true), key);
    }

    void keyOfWrongLengthIsNeverUsedOrReplaced_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("length");
        for (const int length : {0, 16, 31, 33, 64}) {
            QTest::addRow("current item, %d bytes", length) << service << length;
            QTest::addRow("legacy item, %d bytes", length) << legacy << length;
        }
    }
    void keyOfWrongLengthIsNeverUsedOrReplaced()
    {
        QFETCH(QString, where);
        QFETCH(int, length);
        const auto store = std::make_shared<MemoryKeyStore>();
        const QByteArray stored(length, '\x07');
        store->setItem(where, account, stored);
        const auto storage = storageOn(store);

        for (const bool allow : {false, true}) {
            const auto key = storage.encryptionKey(allow);
            QCOMPARE(key.error(), ZavikSecureStorageError::invalidKeyLength(length));
            QVERIFY(!key.error().isRefusal());
        }
        QCOMPARE(store->addCount(), 0);
        QCOMPARE(store->itemCount(), 1);
        QCOMPARE(store->item(where, account), stored);
        QVERIFY(!cached(storage));
    }

    void legacyReadFailureStopsTheSearch()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        const QString older = QStringLiteral("com.zavik.older");
        store->setItem(older, account, QByteArray(32, '\x02'));
        store->setReadStatus(legacy, KeyStoreStatus::internalFailure);
        auto storage = storageOn(store);
        storage.legacyKeyServices = {legacy, older};

        QStringList servicesRead;
        store->setBeforeRead([&](const QString &read) { servicesRead.append(read); });
        QCOMPARE(storage.encryptionKey(true).error(),
                 ZavikSecureStorageError::keychain(KeyStoreStatus::internalFailure));
        QVERIFY(!servicesRead.contains(older));
        QCOMPARE(store->addCount(), 0);
    }

    void failedCopyOfLegacyKeyIsRetriedNextTime()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        store->setItem(legacy, account, QByteArray(32, '\x03'));
        store->setAddStatus(KeyStoreStatus::internalFailure);
        const auto storage = storageOn(store);
        QCOMPARE(storage.encryptionKey(true).error(),
                 ZavikSecureStorageError::keychain(KeyStoreStatus::internalFailure));
        QVERIFY(!cached(storage));
        QVERIFY(!store->item(service, account));

        store->setAddStatus(KeyStoreStatus::success);
        QVERIFY(storage.encryptionKey(true));
        QCOMPARE(store->item(service, account), QByteArray(32, '\x03'));
    }

    // Two callers that both find no item must end with the one key that is stored: within a process
    // creation is serialised; across processes (separate caches) the loser's add reports an existing
    // item and it reads the winner's key back.
    void concurrentFirstCreationEndsWithOneStoredKey_data()
    {
        QTest::addColumn<bool>("sameProcess");
        QTest::newRow("two threads") << true;
        QTest::newRow("two processes") << false;
    }
    void concurrentFirstCreationEndsWithOneStoredKey()
    {
        QFETCH(bool, sameProcess);
        const auto store = std::make_shared<MemoryKeyStore>();
        // Hold both callers until each has seen "no item": at their first read within a process (the
        // second caller then waits for the creation lock), at the legacy read across processes.
        const QString meetAt = sameProcess ? service : legacy;
        std::barrier meeting(2);
        std::atomic<int> arrivals = 0;
        store->setBeforeRead([&](const QString &read) {
            if (read == meetAt && arrivals.fetch_add(1) < 2) meeting.arrive_and_wait();
        });

        const auto sharedCache = std::make_shared<EncryptionKeyCache>();
        const auto first = storageOn(store, sharedCache);
        const auto second = storageOn(store, sameProcess ? sharedCache : std::make_shared<EncryptionKeyCache>());
        std::optional<std::expected<SymmetricKey, ZavikSecureStorageError>> a, b;
        std::thread one([&] { a = first.encryptionKey(true); });
        std::thread two([&] { b = second.encryptionKey(true); });
        one.join();
        two.join();

        QVERIFY(*a && *b);
        QCOMPARE(**a, **b);
        QCOMPARE(store->itemCount(), 1);
        QCOMPARE(store->item(service, account), keyBytes(**a));
        QCOMPARE(store->addCount(), sameProcess ? 1 : 2);
    }

    void authenticationKeyIsDerivedFromTheLocalKey()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        const QByteArray local =
            QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
        store->setItem(service, account, local);
        const auto storage = storageOn(store);
        const auto derived = storage.authenticationKey();
        QVERIFY(derived);
        QCOMPARE(storageOn(store).authenticationKey(), derived);
        QVERIFY(keyBytes(*derived) != local);
        // Sealed data and keyed hashes elsewhere depend on exactly this derivation.
        QCOMPARE(keyBytes(*derived),
                 QCryptographicHash::hash(local + QByteArray("cc.vessam.zavik.authkey"), QCryptographicHash::Sha256));
    }

    void authenticationKeyPassesKeyErrorsOn()
    {
        const auto store = std::make_shared<MemoryKeyStore>();
        store->setReadStatus(service, KeyStoreStatus::userCanceled);
        QCOMPARE(storageOn(store).authenticationKey().error(),
                 ZavikSecureStorageError::keychain(KeyStoreStatus::userCanceled));
    }
};

QTEST_GUILESS_MAIN(TestZavikSecureStorage)
#include "tst_zavik_secure_storage.moc"

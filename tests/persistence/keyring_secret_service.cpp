// Runs only under with_private_keyring.sh: a gnome-keyring-daemon of its own, unlocked, on a private bus.

#include "persistence/state_file_store.h"
#include "persistence/zavik_secure_storage.h"
#include "platform/secret_service_key_store.h"

#include <QTest>

#include <libsecret/secret.h>

using namespace zavik;

namespace {

// What the keyring holds under (service, account), asked without our back end: the number of items
// and the first one's secret.
struct KeyringItems {
    int count = 0;
    QByteArray secret;
};

KeyringItems keyringItems(const QString &service, const QString &account)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(SecretService) secretService = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!secretService) return {-1, {}};
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceText = service.toUtf8(), accountText = account.toUtf8();
    g_hash_table_insert(attributes, gpointer("service"), gpointer(serviceText.constData()));
    g_hash_table_insert(attributes, gpointer("account"), gpointer(accountText.constData()));
    GList *items =
        secret_service_search_sync(secretService, nullptr, attributes,
                                   SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_hash_table_unref(attributes);
    KeyringItems result;
    result.count = int(g_list_length(items));
    if (items) {
        if (SecretValue *value = secret_item_get_secret(SECRET_ITEM(items->data))) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            result.secret = QByteArray(bytes, qsizetype(length));
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

QByteArray bytesOf(const SymmetricKey &key)
{
    return QByteArray(reinterpret_cast<const char *>(key.data()), SymmetricKey::size);
}

ZavikSecureStorage storageFor(const QString &service, const QStringList &legacyServices)
{
    ZavikSecureStorage storage;
    storage.keyService = service;
    storage.legacyKeyServices = legacyServices;
    storage.keyStore = std::make_shared<SecretServiceKeyStore>();
    storage.keyCache = std::make_shared<EncryptionKeyCache>(); // a fresh process, as far as the key goes
    return storage;
}

} // namespace

class TestKeyringSecretService : public QObject {
    Q_OBJECT

    const QString account = ZavikSecureStorage::standardKeyAccount;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("ZAVIK_PRIVATE_KEYRING"),
                 "run through with_private_keyring.sh (ctest does), never against the user's own keyring");
    }

    void firstKeyIsCreatedInTheKeyringAndReadBack()
    {
        const auto storage = storageFor(ZavikSecureStorage::standardKeyService, {});
        const auto key = storage.encryptionKey(true);
        QVERIFY2(key, qPrintable(key ? QString() : key.error().errorDescription()));

        const KeyringItems stored = keyringItems(ZavikSecureStorage::standardKeyService, account);
        QCOMPARE(stored.count, 1);
        QCOMPARE(stored.secret, bytesOf(*key));
        QCOMPARE(storageFor(ZavikSecureStorage::standardKeyService, {}).encryptionKey(false), key);
    }

    void legacyItemIsCopiedAndLeftInPlace()
    {
        const QString current = QStringLiteral("test.zavik.migrated");
        const QString legacy = QStringLiteral("test.zavik.legacy");
        const QByteArray legacyKey(32, '\x42');
        SecretServiceKeyStore store;
        QCOMPARE(store.add(legacy, account, SecretBytes::fromByteArray(legacyKey), false), KeyStoreStatus::success);

        const auto key = storageFor(current, {legacy}).encryptionKey(true);
        QVERIFY(key);
        QCOMPARE(bytesOf(*key), legacyKey);
        QCOMPARE(keyringItems(current, account).secret, legacyKey);
        const KeyringItems left = keyringItems(legacy, account);
        QCOMPARE(left.count, 1);
        QCOMPARE(left.secret, legacyKey);
    }

    void addNeverReplacesAnItem()
    {
        const QString service = QStringLiteral("test.zavik.add-once");
        SecretServiceKeyStore store;
        QCOMPARE(store.add(service, account, SecretBytes::fromByteArray("first"), true), KeyStoreStatus::success);
        QCOMPARE(store.add(service, account, SecretBytes::fromByteArray("second"), true),
                 KeyStoreStatus::duplicateItem);
        QCOMPARE(keyringItems(service, account).secret, QByteArray("first"));
    }

    void shortItemIsAKeyErrorAndStaysAsItIs()
    {
        const QString service = QStringLiteral("test.zavik.short");
        SecretServiceKeyStore store;
        QCOMPARE(store.add(service, account, SecretBytes::fromByteArray(QByteArray(16, 'x')), true),
                 KeyStoreStatus::success);
        QCOMPARE(storageFor(service, {}).encryptionKey(true).error(), ZavikSecureStorageError::invalidKeyLength(16));
        QCOMPARE(keyringItems(service, account).count, 1);
        QCOMPARE(keyringItems(service, account).secret, QByteArray(16, 'x'));
    }

    void stateFileRoundTripsUnderTheKeyringKey()
    {
        QTemporaryDir folder;
        const ZavikSecureStorage storage = storageFor(ZavikSecureStorage::standardKeyService, {});
        SealedStateFile file(folder.path() + QStringLiteral("/Zavik"), storage,
                             [] { return QDateTime::currentDateTimeUtc(); });
        QVERIFY(file.write(R"({"folders":[],"rules":[]})"));
        const auto read = file.read(false);
        QVERIFY(read);
        QCOMPARE(read->json, QByteArray(R"({"folders":[],"rules":[]})"));
    }

    // Last: it leaves the login keyring locked. Nothing here may bring up an unlock prompt.
    void lockedKeyringRefusesWithoutPrompting()
    {
        g_autoptr(GError) error = nullptr;
        g_autoptr(SecretService) secretService =
            secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
        QVERIFY(secretService);
        GList *collections = secret_service_get_collections(secretService);
        QVERIFY(secret_service_lock_sync(secretService, collections, nullptr, nullptr, &error) > 0);
        g_list_free_full(collections, g_object_unref);

        const auto storage = storageFor(ZavikSecureStorage::standardKeyService, {});
        const auto refused = storage.encryptionKey(false);
        QCOMPARE(refused.error(), ZavikSecureStorageError::keychain(KeyStoreStatus::interactionNotAllowed));
        QVERIFY(refused.error().isRefusal());
        QVERIFY(!storage.keyCache->keyData);
        // Creating a first key would need the keyring unlocked too.
        SecretServiceKeyStore store;
        QCOMPARE(store.add(QStringLiteral("test.zavik.while-locked"), account, SecretBytes::fromByteArray("x"), false),
                 KeyStoreStatus::interactionNotAllowed);
    }
};

QTEST_GUILESS_MAIN(TestKeyringSecretService)
#include "keyring_secret_service.moc"

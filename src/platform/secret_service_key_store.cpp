#include "platform/secret_service_key_store.h"

#include <libsecret/secret.h>

namespace zavik {

namespace {

const SecretSchema *keySchema()
{
    // DONT_MATCH_NAME: items are found by their two attributes alone, whoever created them.
    static const SecretSchema schema = {"cc.vessam.zavik.LocalKey",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &schema;
}

// Runs libsecret's synchronous calls on a main context of our own, away from the one Qt's event loop
// may be iterating on this thread.
class PrivateMainContext {
public:
    PrivateMainContext() : m_context(g_main_context_new()) { g_main_context_push_thread_default(m_context); }
    ~PrivateMainContext()
    {
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    PrivateMainContext(const PrivateMainContext &) = delete;
    PrivateMainContext &operator=(const PrivateMainContext &) = delete;

private:
    GMainContext *m_context;
};

qint32 statusFor(const GError *error)
{
    if (!error) return KeyStoreStatus::internalFailure;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return KeyStoreStatus::userCanceled;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return KeyStoreStatus::interactionNotAllowed;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return KeyStoreStatus::itemNotFound;
        default:
            return KeyStoreStatus::internalFailure;
        }
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return KeyStoreStatus::authenticationFailed;
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_DISCONNECTED:
            return KeyStoreStatus::notAvailable;
        default:
            return KeyStoreStatus::internalFailure;
        }
    }
    if (error->domain == G_IO_ERROR) // no session bus address, connection refused, closed
        return KeyStoreStatus::notAvailable;
    return KeyStoreStatus::internalFailure;
}

struct Attributes {
    QByteArray service;
    QByteArray account;
    GHashTable *table;

    Attributes(const QString &serviceName, const QString &accountName)
        : service(serviceName.toUtf8()), account(accountName.toUtf8()),
          table(secret_attributes_build(keySchema(), "service", service.constData(), "account", account.constData(),
                                        nullptr))
    {
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;
};

std::expected<SecretService *, qint32> openService()
{
    g_autoptr(GError) error = nullptr;
    SecretService *service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return std::unexpected(statusFor(error));
    return service;
}

// Every matching item, unlocked ones first (libsecret lists them so).
std::expected<GList *, qint32> searchItems(SecretService *service, const Attributes &attributes, bool loadSecrets)
{
    g_autoptr(GError) error = nullptr;
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    GList *items = secret_service_search_sync(service, keySchema(), attributes.table, flags, nullptr, &error);
    if (error) return std::unexpected(statusFor(error));
    return items;
}

} // namespace

std::expected<std::optional<SecretBytes>, qint32>
SecretServiceKeyStore::read(const QString &serviceName, const QString &account, bool allowInteraction)
{
    std::lock_guard lock(m_mutex);
    PrivateMainContext context;
    const auto opened = openService();
    if (!opened) return std::unexpected(opened.error());
    g_autoptr(SecretService) service = *opened;
    const Attributes attributes(serviceName, account);
    const auto found = searchItems(service, attributes, true);
    if (!found) return std::unexpected(found.error());
    g_autolist(SecretItem) items = *found;
    if (!items) return std::optional<SecretBytes>();

    SecretItem *item = SECRET_ITEM(items->data);
    if (secret_item_get_locked(item)) {
        if (!allowInteraction) return std::unexpected(KeyStoreStatus::interactionNotAllowed);
        g_autoptr(GError) error = nullptr;
        GList *toUnlock = g_list_append(nullptr, item);
        GList *unlocked = nullptr;
        const gint count = secret_service_unlock_sync(service, toUnlock, nullptr, &unlocked, &error);
        g_list_free(toUnlock);
        g_list_free_full(unlocked, g_object_unref);
        if (error) return std::unexpected(statusFor(error));
        if (count == 0) return std::unexpected(KeyStoreStatus::userCanceled); // the prompt was dismissed
        if (!secret_item_load_secret_sync(item, nullptr, &error)) return std::unexpected(statusFor(error));
    }

    SecretValue *value = secret_item_get_secret(item);
    if (!value) return std::unexpected(KeyStoreStatus::success); // found, yet no data came back
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    SecretBytes secret(bytes, length);
    secret_value_unref(value);
    return std::optional<SecretBytes>(std::move(secret));
}

namespace {
qint32 storeItem(SecretService *service, const Attributes &attributes, const QString &serviceName,
                 const SecretBytes &secret, bool allowInteraction)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(SecretCollection) collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) return statusFor(error);
    // A missing or locked default keyring would bring up a prompt to create or unlock it.
    if ((!collection || secret_collection_get_locked(collection)) && !allowInteraction)
        return KeyStoreStatus::interactionNotAllowed;

    SecretValue *value = secret_value_new(reinterpret_cast<const gchar *>(secret.data()), gssize(secret.size()),
                                          "application/octet-stream");
    const QByteArray label = serviceName.toUtf8();
    const gboolean stored = secret_service_store_sync(service, keySchema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &error);
    secret_value_unref(value);
    if (!stored) return statusFor(error);
    return KeyStoreStatus::success;
}
} // namespace

namespace {
// Opens the service and runs `body` with it and the item's attributes, on a private main context.
template <typename Body> qint32 withItem(const QString &serviceName, const QString &account, Body body)
{
    PrivateMainContext context;
    const auto opened = openService();
    if (!opened) return opened.error();
    g_autoptr(SecretService) service = *opened;
    const Attributes attributes(serviceName, account);
    return body(service, attributes);
}
} // namespace

qint32 SecretServiceKeyStore::add(const QString &serviceName, const QString &account, const SecretBytes &secret,
                                  bool allowInteraction)
{
    std::lock_guard lock(m_mutex);
    return withItem(serviceName, account, [&](SecretService *service, const Attributes &attributes) {
        // Storing replaces a matching item in libsecret; an add must never do that.
        const auto found = searchItems(service, attributes, false);
        if (!found) return found.error();
        g_autolist(SecretItem) items = *found;
        if (items) return KeyStoreStatus::duplicateItem;
        return storeItem(service, attributes, serviceName, secret, allowInteraction);
    });
}

// Storing an item with the same attributes in the same keyring replaces it.
qint32 SecretServiceKeyStore::replace(const QString &serviceName, const QString &account, const SecretBytes &secret,
                                      bool allowInteraction)
{
    std::lock_guard lock(m_mutex);
    return withItem(serviceName, account, [&](SecretService *service, const Attributes &attributes) {
        return storeItem(service, attributes, serviceName, secret, allowInteraction);
    });
}

} // namespace zavik

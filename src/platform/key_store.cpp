#include "platform/key_store.h"

#include "platform/file_key_store.h"
#include "platform/secret_service_key_store.h"

namespace zavik {

std::shared_ptr<KeyStore> defaultKeyStore()
{
    static const std::shared_ptr<KeyStore> store = []() -> std::shared_ptr<KeyStore> {
        if (qEnvironmentVariable("ZAVIK_KEYSTORE") == QLatin1String("file"))
            return std::make_shared<FileKeyStore>(FileKeyStore::defaultDirectory());
        return std::make_shared<SecretServiceKeyStore>();
    }();
    return store;
}

} // namespace zavik

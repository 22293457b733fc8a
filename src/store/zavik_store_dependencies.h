#pragma once

#include "persistence/zavik_storage_namespace.h"
#include "store/store_timer.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace zavik {
class KeyStore;
}

// What the store takes from its surroundings, so that tests can give it a temporary data directory, an
// in-memory key store, a fixed clock and timers that wait on that clock. The defaults are the real ones.
struct ZavikStoreDependencies {
    QString dataDirectory = ZavikStorageNamespace::appSupportDirectory();
    std::shared_ptr<zavik::KeyStore> keyStore; // null: the user's key store and the process-wide key cache
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    StoreTimerFactory makeTimer = &StoreTimer::make;
};

#pragma once

#include "persistence/zavik_storage_namespace.h"
#include "platform/file_manager.h"
#include "store/store_timer.h"

#include <QDateTime>
#include <QString>

#include <chrono>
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
    // Calls the action on the store's thread once the delay has passed; a single-shot timer when empty.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> action)> runLater;
    // Runs work off the store's thread; the store's low-priority pool when empty.
    std::function<void(std::function<void()> work)> runInBackground;
    // Execution: asked before each file step of every file-operation service the store makes; none by default.
    zavik::FileManager::FaultHook fileFaults;
};

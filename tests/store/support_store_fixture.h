#pragma once

#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A store on a temporary data directory and home folder (with Downloads and Documents but no Desktop),
// an in-memory key store and a fixed clock; `adjust` may change the surroundings before the store is built.
struct StoreFixture {
    QTemporaryDir root;
    std::shared_ptr<zavik::MemoryKeyStore> keys = std::make_shared<zavik::MemoryKeyStore>();
    std::unique_ptr<ZavikStore> store;

    explicit StoreFixture(const std::function<void(ZavikStoreDependencies &)> &adjust = {})
    {
        const QDir home(root.filePath(QStringLiteral("home")));
        home.mkpath(QStringLiteral("Downloads"));
        home.mkpath(QStringLiteral("Documents"));
        qputenv("HOME", home.path().toUtf8());
        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = root.filePath(QStringLiteral("data"));
        dependencies.keyStore = keys;
        dependencies.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
        if (adjust) adjust(dependencies);
        store = std::make_unique<ZavikStore>(std::move(dependencies));
    }
};

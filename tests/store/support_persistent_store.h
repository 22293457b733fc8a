#pragma once

#include "platform/file_key_store.h"
#include "store/support_store_fixture.h"

#include <QDir>
#include <QTest>

// The surroundings of a store that more than one process opens in turn: data, home folder, Trash and a
// key kept in a file, all below `root`.
inline ZavikStoreDependencies persistentStoreDependencies(const QString &root)
{
    const QDir folder(root);
    folder.mkpath(QStringLiteral("home/Downloads"));
    folder.mkpath(QStringLiteral("home/Documents"));
    qputenv("HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("xdg"))));
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = folder.filePath(QStringLiteral("data"));
    dependencies.keyStore = std::make_shared<zavik::FileKeyStore>(folder.filePath(QStringLiteral("keys")));
    keepToTheTestFolder(dependencies, root);
    return dependencies;
}

// Waits, running the event loop, until the logs the ledger holds are back in the store's history.
inline bool waitForLoggedHistory(const ZavikStore &store, qsizetype count, int milliseconds = 60'000)
{
    return QTest::qWaitFor([&] { return store.logs().size() >= count; }, milliseconds);
}

#pragma once

#include "platform/memory_key_store.h"
#include "platform/private_file.h"
#include "store/support_manual_time.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A folder monitor that watches nothing, so it has never anything left to hand on.
class IdleFolderMonitor : public FolderMonitor {
public:
    using FolderMonitor::FolderMonitor;
    void update(const QList<MonitoredFolder> &, const QHash<QString, quint64> &) override {}
    void afterChangesSoFar(std::function<void()> then) override { then(); }
};

// Never the user's autostart folder, session bus or units: a login item and units below `root`, and a
// systemctl that finds no user manager. Every folder is readable, and events come from the tests that
// want them, never from what a test writes to disk.
inline void keepToTheTestFolder(ZavikStoreDependencies &dependencies, const QString &root)
{
    const QDir folder(root);
    const QString program = folder.filePath(QStringLiteral("bin/zavik"));
    dependencies.autostartEntry =
        zavik::AutostartEntry(folder.filePath(QStringLiteral("config/autostart/zavik.desktop")), program);
    dependencies.launchAgents = {folder.filePath(QStringLiteral("config/systemd/user")), program,
                                 [](const QStringList &) {
                                     return std::expected<QString, zavik::LaunchAgentManager::LaunchAgentError>(
                                         std::unexpect, QStringLiteral("Failed to connect to bus"));
                                 },
                                 std::make_shared<zavik::AbsentLabelCache>()};
    dependencies.folderAccess = [](const QString &) { return zavik::FolderAccess::readable; };
    dependencies.makeFolderMonitor = [](FolderMonitor::OnChange onChange) {
        return std::unique_ptr<FolderMonitor>(new IdleFolderMonitor(std::move(onChange)));
    };
    // A Trash monitor without roots, and no leftover scan of the machine's own folders.
    dependencies.makeTrashMonitor = [root](TrashMonitor::OnTrashChanged onChange) {
        TrashMonitor::Options options;
        options.homeTrash = QDir(root).filePath(QStringLiteral("no-trash"));
        options.volumes = [] { return QStringList(); };
        return std::make_unique<TrashMonitor>(std::move(onChange), std::move(options));
    };
    dependencies.appResidualScanner = [](const std::optional<QList<AppResidualScanTarget>> &,
                                         const zavik::CancellationToken &) { return QList<AppResidualRecord>(); };
}

// A store on a temporary data directory and home folder (with Downloads and Documents but no Desktop, and
// no user-dirs settings), an in-memory key store and a clock with timers that move only when told; `adjust`
// may change the surroundings before the store is built.
struct StoreFixture {
    QTemporaryDir root;
    std::shared_ptr<zavik::MemoryKeyStore> keys = std::make_shared<zavik::MemoryKeyStore>();
    ManualTime time{QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)};
    std::unique_ptr<ZavikStore> store;
    std::function<void(ZavikStoreDependencies &)> adjustDependencies;

    explicit StoreFixture(std::function<void(ZavikStoreDependencies &)> adjust = {})
        : adjustDependencies(std::move(adjust))
    {
        const QDir home(root.filePath(QStringLiteral("home")));
        home.mkpath(QStringLiteral("Downloads"));
        home.mkpath(QStringLiteral("Documents"));
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        reopen();
    }

    QString dataPath(const QString &name = {}) const
    {
        return QDir(root.filePath(QStringLiteral("data"))).filePath(name);
    }

    // A new store on the same data directory and keys, as at the next launch; not yet started up.
    ZavikStore &reopen()
    {
        store.reset();
        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = root.filePath(QStringLiteral("data"));
        dependencies.keyStore = keys;
        dependencies.now = time.clock();
        dependencies.makeTimer = time.timers();
        dependencies.makeBootClockTimer = time.timers();
        keepToTheTestFolder(dependencies, root.path());
        if (adjustDependencies) adjustDependencies(dependencies);
        store = std::make_unique<ZavikStore>(std::move(dependencies));
        return *store;
    }

    // The bytes of a file, empty when there is none.
    static QByteArray fileBytes(const QString &path)
    {
        return zavik::PrivateFiles::readAll(path).value_or(QByteArray());
    }

    // Lets every save handed over so far reach the disk and its outcome reach the store.
    void settle()
    {
        store->stateStore().flushPendingSaves();
        QCoreApplication::sendPostedEvents();
    }
};

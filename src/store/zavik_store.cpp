/*
 * Builds the store with the services it owns, and holds its thread checks, its default folders and
 * the getters that hand optional state out as QVariant. The constructor first fills gaps in the
 * dependencies, then sets up secure storage, then creates the persistence stores that seal with
 * it, and ends with the list models and history notifications. Construction does not start the
 * store: shared() calls startUp() separately. The thread checks report to one handler for the
 * whole process, kept under a mutex.
 */
#include "store/zavik_store.h"

#include "persistence/local_sealing.h"
#include "persistence/spotlight_index_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <mutex>

using namespace zavik;

namespace {

// Needed because a failed check reads the handler from the offending thread, possibly while
// another thread replaces it.
std::mutex s_violationHandlerLock;
ZavikStore::ThreadViolationHandler s_violationHandler;

QString dataSubdirectory(const QString &dataDirectory, const QString &name)
{
    return QDir(dataDirectory).filePath(name);
}

// Without a key store in the dependencies, the storage keeps its default key store and key cache.
ZavikSecureStorage makeSecureStorage(const ZavikStoreDependencies &dependencies)
{
    ZavikSecureStorage storage;
    if (dependencies.keyStore) {
        // A key store of its own must not share the process's key cache, or another store's key leaks in.
        storage.keyStore = dependencies.keyStore;
        storage.keyCache = std::make_shared<EncryptionKeyCache>();
    }
    return storage;
}

// Without the search index the program works on; desktop search just finds nothing new.
std::shared_ptr<SearchableIndex> openSpotlightIndexStore(const ZavikStoreDependencies &dependencies,
                                                         const QString &directory)
{
    // An opener given in the dependencies decides alone: its result is returned even when null,
    // with no fallback to the store in the directory.
    if (dependencies.openSpotlightIndex) return dependencies.openSpotlightIndex(directory);
    auto opened = SpotlightIndexStore::open(directory);
    if (!opened) return nullptr;
    return std::shared_ptr<SearchableIndex>(std::move(*opened));
}

} // namespace

// The first caller settles the store's thread, since a QObject belongs to the thread that creates
// it and later checks compare with that one. Concurrent first callers wait until startUp() has
// returned. For the same reason startUp() must not call shared() itself: re-entering the
// initialisation of a static is undefined behaviour.
ZavikStore &ZavikStore::shared()
{
    // Built on first use and never released: services hold work that must not outlive it.
    static ZavikStore *const store = [] {
        auto *built = new ZavikStore(ZavikStoreDependencies());
        built->startUp();
        return built;
    }();
    return *store;
}

// The dependencies are moved into the member, so the body reads m_dependencies and leaves the
// emptied parameter alone. The keep-alive time starts in year 1, so that measured against a
// present-day clock the last refresh looks long past.
ZavikStore::ZavikStore(ZavikStoreDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)),
      m_lastKeepAliveStatusRefreshAt(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)
{
    // These defaults must come first: makeTimer is called just below, and now is copied into
    // several stores, where a later default would no longer reach it.
    if (!m_dependencies.now) m_dependencies.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_dependencies.makeTimer) m_dependencies.makeTimer = &StoreTimer::make;
    // A verdict object passed in is shared with whoever else holds the pointer; otherwise this
    // store gets one of its own.
    if (!m_dependencies.madeResults) m_dependencies.madeResults = std::make_shared<MadeResultVerdicts>();
    m_operationStateSaveTimer = m_dependencies.makeTimer();
    m_partialFileNotes = std::make_shared<const PartialFileNotes>(
        dataSubdirectory(m_dependencies.dataDirectory, QStringLiteral("TransfersUnderWay")));
    m_organizer = executionService();
    // A single thread keeps the ledger hand-offs from running side by side.
    m_ledgerHandOff.setMaxThreadCount(1);
    m_scanner = m_dependencies.gitTrackedFiles ? std::make_unique<FileScanner>(m_dependencies.gitTrackedFiles)
                                               : std::make_unique<FileScanner>();
    m_directorySnapshotCache = std::make_unique<DirectorySnapshotCache>(DirectorySnapshotCache::defaultByteBudget);
    // Must be set before the stores below are made, since their sealing functions are built from
    // it.
    m_secureStorage = makeSecureStorage(m_dependencies);
    m_ruleSyncKey = std::make_shared<RuleSyncKey>(m_dependencies.keyStore ? m_dependencies.keyStore
                                                                          : zavik::defaultKeyStore());
    const QString &data = m_dependencies.dataDirectory;
    m_stateStore = std::make_unique<AppStateStore>(AppStateStore::Options{
        .dataDirectory = data, .secureStorage = m_secureStorage, .saveQueue = nullptr, .now = m_dependencies.now});
    m_logStateJournal = std::make_shared<LogStateJournal>(data, m_secureStorage);
    OperationLedgerStore::Seal sealLog = zavik::LocalSealing::encrypt(m_secureStorage);
    // With ledgerFaults set, each seal asks it first: an error it returns becomes the result and
    // the real seal is not called. The old function is moved into the lambda before the lambda
    // takes its place in sealLog, so the wrapper calls the real seal and not itself. Only the
    // operation ledger gets this wrapper.
    if (m_dependencies.ledgerFaults)
        sealLog = [seal = std::move(sealLog), fault = m_dependencies.ledgerFaults](const QByteArray &plain) {
            if (auto refused = fault()) return Persisted<QByteArray>(std::unexpected(*refused));
            return seal(plain);
        };
    m_operationLedgerStore = std::make_shared<OperationLedgerStore>(
        dataSubdirectory(data, QStringLiteral("OperationLedger")), std::move(sealLog),
        zavik::LocalSealing::decrypt(m_secureStorage), m_dependencies.now);
    // Without its folder or database the baseline store degrades to doing nothing, which is all we want.
    m_scanBaselineStore = std::make_unique<ScanBaselineStore>(
        dataSubdirectory(data, QStringLiteral("ScanIndex")), zavik::LocalSealing::encrypt(m_secureStorage),
        zavik::LocalSealing::decrypt(m_secureStorage), zavik::LocalSealing::hmac(m_secureStorage));
    m_snapshotStore =
        std::make_unique<SnapshotStore>(dataSubdirectory(data, QStringLiteral("Snapshots")),
                                        zavik::LocalSealing::encrypt(m_secureStorage), m_dependencies.now);
    m_spotlightIndexer.domainIdentifier = SpotlightIndexer::fileIndexDomain;
    m_contentSearchIndexer = std::make_unique<ContentSearchIndexer>();
    // Null when the index could not be opened, so code using this pointer has to check it.
    m_spotlightIndexStore =
        openSpotlightIndexStore(m_dependencies, dataSubdirectory(data, QStringLiteral("SpotlightIndex")));

    m_folders = defaultFolders();
    // A batch ledger that cannot be opened leaves the store without one; nothing is shown.
    if (auto opened = OperationBatchLedgerStore::open(dataSubdirectory(data, QStringLiteral("OperationBatches"))))
        m_operationBatchLedgerStore = std::move(*opened);
    // Both calls run last, when the services above are already in place.
    makeListModels();
    connectHistoryNotifications();
}

// Members are destroyed only after this body has run, so the ledgers still exist during the wait.
// The destroying thread blocks until the work is done.
ZavikStore::~ZavikStore()
{
    // The reconciliations read the ledgers this store owns (each waits for the one before it); their tails
    // are dropped with the store.
    m_ledgerReconciliationWork.waitForFinished();
}

// The handler applies to every store in the process. Passing an empty one brings back the
// assertion in verifyThread().
void ZavikStore::setThreadViolationHandler(ThreadViolationHandler handler)
{
    const std::lock_guard guard(s_violationHandlerLock);
    s_violationHandler = std::move(handler);
}

void ZavikStore::verifyStoreThread(const char *operation) const
{
    // thread() is the QObject's current thread, so moving the store to another thread moves the
    // allowed thread with it.
    verifyThread(thread(), operation);
}

void ZavikStore::verifyApplicationThread(const char *operation)
{
    // Before the application exists there is no GUI thread to compare with.
    if (const QCoreApplication *application = QCoreApplication::instance())
        verifyThread(application->thread(), operation);
}

// With QT_NO_DEBUG defined this does nothing, so callers cannot count on it to stop a call from
// the wrong thread.
void ZavikStore::verifyThread(const QThread *expected, const char *operation)
{
#ifndef QT_NO_DEBUG
    if (QThread::currentThread() == expected) return;
    // Copied out so that the handler runs after the lock is released. A handler that itself called
    // setThreadViolationHandler() would otherwise lock a mutex its own thread already holds. A
    // handler replaced at that moment may still run once more from the copy.
    ThreadViolationHandler handler;
    {
        const std::lock_guard guard(s_violationHandlerLock);
        handler = s_violationHandler;
    }
    // When the handler returns, so does the check, and the calling operation carries on.
    if (handler) return handler(operation);
    Q_ASSERT_X(false, operation, "the store is used off its thread");
#else
    Q_UNUSED(expected);
    Q_UNUSED(operation);
#endif
}

QList<MonitoredFolder> ZavikStore::defaultFolders()
{
    QList<MonitoredFolder> folders;
    const QString home = QDir::cleanPath(QDir::homePath());
    // The user-dirs settings give their own (often translated) names; a folder the user deleted is set
    // to the home folder itself, which must not fall under background rules as a whole.
    for (const auto location :
         {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        // Both paths went through cleanPath, so "/home/a/" and "/home/a" compare as equal here.
        // Locations that are missing on disk are skipped too, so the list can end up empty.
        if (path.isEmpty() || path == home || !QFileInfo(path).isDir()) continue;
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(path);
        folders.append(folder);
    }
    return folders;
}

QVariant ZavikStore::lastScanTriggerValue() const
{
    return m_lastScanTrigger ? QVariant(rawValue(*m_lastScanTrigger)) : QVariant();
}

// The test is for presence, not value: a limit of 0 goes out as a valid 0, while no limit gives an
// invalid QVariant, which QML sees as undefined.
QVariant ZavikStore::pendingApplyLimitValue() const
{
    return m_pendingApplyLimit ? QVariant(*m_pendingApplyLimit) : QVariant();
}

// The map is a copy made at the time of the call, with the title in the language then set; a later
// language change shows only when it is read again. Its id is what dismissUndoToast() and
// holdUndoToast() compare with the current toast.
QVariant ZavikStore::undoToastValue() const
{
    if (!m_undoToast) return {};
    return QVariantMap{{QStringLiteral("id"), m_undoToast->id},
                       {QStringLiteral("fileCount"), m_undoToast->fileCount},
                       {QStringLiteral("title"), m_undoToast->title(m_appLanguage)},
                       {QStringLiteral("createdAt"), m_undoToast->createdAt}};
}

QVariant ZavikStore::keychainAccessErrorMessageValue() const
{
    return m_keychainAccessErrorMessage ? QVariant(*m_keychainAccessErrorMessage) : QVariant();
}

// Screen number 0 likewise stays distinct from having no screen number.
QVariant ZavikStore::sidebarScreenNumberValue() const
{
    return m_sidebarScreenNumber ? QVariant(*m_sidebarScreenNumber) : QVariant();
}

QVariant ZavikStore::lastErrorValue() const
{
    return m_lastError ? QVariant(*m_lastError) : QVariant();
}

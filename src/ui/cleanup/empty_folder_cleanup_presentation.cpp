/*
 * Drives an empty-folder clean-up from the scan to the removal of the ticked folders. Setting the
 * store or the roots may start a scan, and its result replaces the model's records and clears the
 * ticks in one callback. The ticks are a set of folder ids kept beside the model, so selecting,
 * inverting and cleaning read both. A cancellation token and a generation number tell the scans
 * apart, so that only the latest one writes its result. Scanning, cleaning and revealing go
 * through replaceable functions.
 */
#include "ui/cleanup/empty_folder_cleanup_presentation.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/continue_in.h"
#include "ui/cleanup/file_manager_reveal.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

using namespace zavik;

namespace {

QFuture<QList<EmptyFolderRecord>> scanOnSharedPool(const QList<QUrl> &roots, const QList<QUrl> &excludedFolders,
                                                   const CancellationToken &cancellation)
{
    // Copies are captured because the references may no longer be valid when a pool thread gets to
    // run this.
    return QtConcurrent::run(QThreadPool::globalInstance(), [roots, excludedFolders, cancellation] {
        return EmptyFolderScanner().scan(roots, excludedFolders, cancellation);
    });
}

// The order is kept, so the same roots in another order make a different scan key.
QStringList rootPaths(const QList<QUrl> &roots)
{
    QStringList paths;
    for (const QUrl &root : roots)
        paths.append(standardizedPath(root));
    return paths;
}

} // namespace

EmptyFolderCleanupPresentation::EmptyFolderCleanupPresentation(QObject *parent)
    : QObject(parent), m_scanner(&scanOnSharedPool), m_revealer(&revealInFileManager)
{
    using Role = RecordListModel<EmptyFolderRecord>::Role;
    // A record's id is also its path: folderID and path carry the same text, and name is the last
    // component of it.
    m_model = new RecordListModel<EmptyFolderRecord>(
        {Role{"folderID", [](const EmptyFolderRecord &record) { return QVariant(record.id()); }},
         Role{"name", [](const EmptyFolderRecord &record) { return QVariant(lastPathComponent(record.id())); }},
         Role{"path", [](const EmptyFolderRecord &record) { return QVariant(record.id()); }}},
        this);
}

EmptyFolderCleanupPresentation::~EmptyFolderCleanupPresentation()
{
    // Nobody will read the result any more, so a scan that is still running is told to stop.
    m_scanCancellation.cancel();
}

void EmptyFolderCleanupPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            Q_EMIT rootsChanged();
            Q_EMIT changed();
        });
    // A cleaner that was set earlier is kept. The default one holds a guarded pointer: if the
    // store is destroyed before the clean-up starts, it answers false, which leaves the panel
    // open.
    if (!m_cleaner && m_store)
        m_cleaner = [store = m_store](const QList<EmptyFolderRecord> &records) {
            return store ? store->cleanEmptyFolders(records) : QtFuture::makeReadyFuture(false);
        };
    Q_EMIT storeChanged();
    Q_EMIT changed();
    startScanIfNeeded();
}

void EmptyFolderCleanupPresentation::setRoots(const QList<QUrl> &roots)
{
    // This compares URLs while startScanIfNeeded compares standardized paths. Roots that differ
    // only in their spelling therefore refresh the roots text but start no new scan.
    if (m_roots == roots) return;
    m_roots = roots;
    Q_EMIT rootsChanged();
    startScanIfNeeded();
}

ZavikLanguage EmptyFolderCleanupPresentation::language() const
{
    // Before a store is set, or after it is destroyed, the texts follow the system language.
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

// The scan that opens the panel is keyed by the roots' paths: new paths stop it and start another.
void EmptyFolderCleanupPresentation::startScanIfNeeded()
{
    // The store and the roots may be set in either order; the second of the two starts the scan.
    // The store is required because scan reads its whitelist.
    if (!m_store || m_roots.isEmpty()) return;
    const QStringList paths = rootPaths(m_roots);
    if (m_scannedRootPaths == paths) return;
    // The key is recorded before the scan runs, so a further call with the same paths does not
    // restart it. rescan calls scan directly and is not held back by this key.
    m_scannedRootPaths = paths;
    scan();
}

void EmptyFolderCleanupPresentation::scan()
{
    // The old token must be cancelled before it is replaced, as the running scan was given that
    // one. The new scan needs a fresh token, or its callback would drop its own result.
    m_scanCancellation.cancel();
    m_scanCancellation = CancellationToken();
    const quint64 generation = ++m_scanGeneration;
    // The ticks and the list stay as they were until the result is there: the count shows the last scan.
    m_isScanning = true;
    Q_EMIT changed();

    // The whitelist is read for each scan, so a folder added since the last one is left out at the
    // next rescan.
    QList<QUrl> excluded;
    for (const ExclusionRule &exclusion : m_store->folderWhitelist())
        excluded.append(QUrl::fromLocalFile(exclusion.value));
    const CancellationToken cancellation = m_scanCancellation;
    continueIn(this, m_scanner(m_roots, excluded, cancellation),
               [this, generation, cancellation](QList<EmptyFolderRecord> found) {
                   // Both checks are needed. After close there is no newer scan, so only the token
                   // tells that the result is unwanted. When scan 2 has replaced scan 1, the
                   // member is 2 while the callback of scan 1 still holds 1, and it returns.
                   if (cancellation.isCancelled() || generation != m_scanGeneration) return;
                   m_model->setRecords(found);
                   m_isScanning = false;
                   // Old ticks may name folders that are no longer listed. The scanning flag is
                   // cleared before this call because replaceSelection emits changed, and the
                   // enabled states read then must already be right.
                   replaceSelection({});
                   Q_EMIT changed();
               });
}

// Every change of the ticks goes through here, which keeps the revision in step with the set.
void EmptyFolderCleanupPresentation::replaceSelection(QSet<QString> selection)
{
    m_selected = std::move(selection);
    ++m_selectionRevision;
    Q_EMIT changed();
}

void EmptyFolderCleanupPresentation::setSelected(const QString &folderID, bool selected)
{
    // Asking for the state a folder already has leaves the revision alone, so the rows are not
    // read again for nothing.
    if (selected == m_selected.contains(folderID)) return;
    const bool known = std::ranges::any_of(records(), [&](const EmptyFolderRecord &r) { return r.id() == folderID; });
    if (selected && !known) return; // only a listed folder can be ticked
    QSet<QString> next = m_selected;
    if (selected)
        next.insert(folderID);
    else
        next.remove(folderID);
    replaceSelection(std::move(next));
}

void EmptyFolderCleanupPresentation::toggle(const QString &folderID)
{
    setSelected(folderID, !m_selected.contains(folderID));
}

void EmptyFolderCleanupPresentation::rescan()
{
    // canRescan looks only at the two flags, while scan dereferences the store, which may be gone
    // by now.
    if (!canRescan() || !m_store) return;
    scan();
}

void EmptyFolderCleanupPresentation::selectAll()
{
    if (!canSelectAll()) return;
    QSet<QString> all;
    for (const EmptyFolderRecord &record : records())
        all.insert(record.id());
    replaceSelection(std::move(all));
}

// With a, b and c listed and only b ticked, the new set is a and c. It is built from the list, so
// it can hold listed folders only.
void EmptyFolderCleanupPresentation::invert()
{
    if (!canInvert()) return;
    QSet<QString> inverted;
    for (const EmptyFolderRecord &record : records())
        if (!m_selected.contains(record.id())) inverted.insert(record.id());
    replaceSelection(std::move(inverted));
}

void EmptyFolderCleanupPresentation::clean()
{
    if (!canClean() || !m_cleaner) return;
    // What is cleaned is fixed here; ticks changed while it runs change only what the rows show.
    QList<EmptyFolderRecord> chosen;
    // Walking the list instead of the set gives the cleaner whole records in the order of the
    // list.
    for (const EmptyFolderRecord &record : records())
        if (m_selected.contains(record.id())) chosen.append(record);
    // Set before the cleaner is called: canClean is false from here on, so a second press cannot
    // start another clean-up, and rescan, select all and invert are held off too.
    m_isCleaning = true;
    Q_EMIT changed();
    // Only a successful clean-up asks to close. After a false answer the list and the ticks are
    // still there and the actions are enabled again.
    continueIn(this, m_cleaner(chosen), [this](bool cleaned) {
        if (cleaned) Q_EMIT closeRequested();
        m_isCleaning = false;
        Q_EMIT changed();
    });
}

void EmptyFolderCleanupPresentation::reveal(const QString &folderID)
{
    // Ends at the first match; an id that is not listed reveals nothing.
    for (const EmptyFolderRecord &record : records())
        if (record.id() == folderID) return m_revealer(record.url);
}

void EmptyFolderCleanupPresentation::close()
{
    m_scanCancellation.cancel();
    Q_EMIT closeRequested();
}

QString EmptyFolderCleanupPresentation::rootsText() const
{
    // Listed with the reader's own separator: a comma in English, "、" in Japanese.
    QString names;
    // Names are joined pair by pair. For A, B and C the text is first A, then A and B put through
    // the phrase, then that result and C put through it again. A single root gets no separator.
    for (const QUrl &root : m_roots) {
        const QString name = lastPathComponent(standardizedPath(root));
        names = names.isEmpty() ? name : ZavikLocalizer::phrase(QStringLiteral("%@，%@"), language(), {names, name});
    }
    return names;
}

QString EmptyFolderCleanupPresentation::countText() const
{
    return ZavikLocalizer::phrase(QStringLiteral("发现 %d 个空文件夹"), language(), {recordCount()});
}

QString EmptyFolderCleanupPresentation::cleanTitle() const
{
    return ZavikLocalizer::phrase(QStringLiteral("移到废纸篓（%d）"), language(), {selectedCount()});
}

QVariantMap EmptyFolderCleanupPresentation::texts() const
{
    const ZavikLanguage language = this->language();
    const auto phrase = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    return {{QStringLiteral("title"), phrase(u"空文件夹清理")},
            {QStringLiteral("subtitle"), phrase(u"仅扫描你选择的位置，确认后移入系统废纸篓。")},
            {QStringLiteral("closeHelp"), ZavikLocalizer::text(ZavikLocalizationKey::close, language)},
            {QStringLiteral("scanning"), phrase(u"正在扫描空文件夹…")},
            {QStringLiteral("emptyTitle"), phrase(u"没有发现空文件夹")},
            {QStringLiteral("emptyMessage"), phrase(u"所选位置中没有完全为空的文件夹。")},
            {QStringLiteral("revealHelp"), phrase(u"在访达中显示")},
            {QStringLiteral("rescan"), phrase(u"重新扫描")},
            {QStringLiteral("selectAll"), phrase(u"全选")},
            {QStringLiteral("invert"), phrase(u"反选")},
            {QStringLiteral("cancel"), phrase(u"取消")}};
}

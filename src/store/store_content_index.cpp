/*
 * Keeps the text index of the files, and the Spotlight index fed from it, in step with the file
 * list. A refresh is deferred to the event loop, extracts text on a worker, merges it on the
 * store's thread, and then rebuilds the plans and updates Spotlight, in that order because both
 * read the merged index. Each of the two refreshes has its own generation counter and cancellable
 * task. A new request raises the counter and cancels the previous task, so an outdated callback
 * finds itself superseded and changes nothing.
 */
#include "store/zavik_store.h"

#include "model/standardized_path.h"
#include "scanning/content_search_budget.h"
#include "store/continue_in.h"
#include "store/promised_result.h"

using namespace std::chrono_literals;
using zavik::CancellationToken;

namespace {

// Limits in bytes: 15 MiB for images, 50 MiB for PDF and metadata, 20 MiB for office files and 2
// MiB for everything else.
constexpr qint64 imageLimit = 15'728'640;
constexpr qint64 pdfLimit = 52'428'800;
constexpr qint64 officeLimit = 20'971'520;
constexpr qint64 metadataLimit = 52'428'800;
constexpr qint64 otherLimit = 2'097'152;

QSet<QUrl> standardizedURLs(const QList<QUrl> &urls)
{
    QSet<QUrl> standardized;
    standardized.reserve(urls.size());
    for (const QUrl &url : urls)
        standardized.insert(zavik::standardizedFileURL(url));
    return standardized;
}

} // namespace

// The first matching group decides, so the order matters for an extension found in more than one
// set. The limit is inclusive: a PDF of 52,428,800 bytes fits, one byte more does not. Upper and
// lower case make no difference.
bool ZavikStore::fitsContentIndexSizeLimit(const FileRecord &file)
{
    const QString extension = file.fileExtension.toLower();
    qint64 limit = otherLimit;
    if (ContentSearchIndexer::imageExtensions.contains(extension))
        limit = imageLimit;
    else if (extension == QLatin1String("pdf"))
        limit = pdfLimit;
    else if (ContentSearchIndexer::officeExtensions.contains(extension))
        limit = officeLimit;
    else if (ContentSearchIndexer::metadataFallbackExtensions.contains(extension))
        limit = metadataLimit;
    return file.byteSize <= limit;
}

void ZavikStore::refreshContentSearchIndex(const QList<FileRecord> &updatedFiles, const QList<QUrl> &removedURLs)
{
    verifyStoreThread("refreshContentSearchIndex");
    const quint64 generation = ++m_contentSearchIndexGeneration;
    if (m_contentSearchIndexTask) m_contentSearchIndexTask->cancel();
    // The whole current file list is captured, not just the updated files, because the merge needs
    // to know which indexed files still exist.
    QSet<QUrl> currentFileURLs;
    currentFileURLs.reserve(m_files.size());
    for (const FileRecord &file : std::as_const(m_files))
        currentFileURLs.insert(zavik::standardizedFileURL(file.url));
    // The flag is raised before the deferred start and lowered only by the refresh that completes
    // as the newest; a superseded one leaves it for its successor.
    setIsContentIndexing(true);
    const StoreTask<> task;
    m_contentSearchIndexTask = task;
    runLater(0ms, [this, generation, cancellation = task.cancellation, currentFileURLs,
                   removedSet = standardizedURLs(removedURLs), updatedFiles, removedURLs] {
        startContentSearchIndexRefresh(generation, cancellation, currentFileURLs, removedSet, updatedFiles,
                                       removedURLs);
    });
}

void ZavikStore::startContentSearchIndexRefresh(quint64 generation, const CancellationToken &cancellation,
                                                const QSet<QUrl> &currentFileURLs, const QSet<QUrl> &removedSet,
                                                const QList<FileRecord> &files, const QList<QUrl> &removedURLs)
{
    verifyStoreThread("refreshContentSearchIndex");
    // Another request may have arrived between the deferral and this call.
    if (cancellation.isCancelled() || generation != m_contentSearchIndexGeneration) return;
    // Refreshes follow every scan, so they never run text recognition: that is kept for a handful of files.
    QFuture<ContentSearchIndex> future = promisedResult<ContentSearchIndex>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [indexer = m_contentSearchIndexer.get(), files, cancellation] {
            return indexer->index(files, ContentSearchIndexer::Options{.allowsOCR = false}, cancellation);
        });
    if (m_contentSearchIndexTask) m_contentSearchIndexTask->future = QFuture<void>(future);
    zavik::continueIn(
        this, future,
        [this, generation, cancellation, currentFileURLs, removedSet, files, removedURLs](ContentSearchIndex fresh) {
            // Checked a second time, since extraction takes a while and a newer request may have
            // come in meanwhile.
            if (cancellation.isCancelled() || generation != m_contentSearchIndexGeneration) return;
            // The new texts are merged into the index as it is now, not as it was at the start, so
            // changes made during extraction are taken into account.
            setContentSearchIndex(
                ContentSearchBudget::reconcile(m_contentSearchIndex, currentFileURLs, removedSet, files, fresh));
            setIsContentIndexing(false);
            m_contentSearchIndexTask.reset();
            refreshPlans();
            refreshSpotlightIndex(files, removedURLs);
        });
}

// The update reads only the updated files' texts. A few are picked out, so that the pending update does
// not hold a share of the whole index, which the next batch of file changes would then have to copy
// before changing it; for many files, sharing the index costs less than picking.
ContentSearchIndex ZavikStore::spotlightContent(const QList<FileRecord> &updatedFiles) const
{
    // With 800 indexed texts, 100 updated files share the index, as 100 * 8 reaches 800, while 99
    // are picked out singly. An empty index is returned at once.
    if (updatedFiles.size() * 8 >= m_contentSearchIndex.size()) return m_contentSearchIndex;
    ContentSearchIndex content;
    for (const FileRecord &file : updatedFiles) {
        const QUrl key = zavik::standardizedFileURL(file.url);
        // A file without indexed text gets no entry, instead of an empty one.
        if (const auto text = m_contentSearchIndex.constFind(key); text != m_contentSearchIndex.cend())
            content.insert(key, *text);
    }
    return content;
}

void ZavikStore::refreshSpotlightIndex(const QList<FileRecord> &updatedFiles, const QList<QUrl> &removedURLs)
{
    verifyStoreThread("refreshSpotlightIndex");
    const quint64 generation = ++m_spotlightIndexGeneration;
    if (m_spotlightIndexTask) m_spotlightIndexTask->cancel();
    m_spotlightIndexTask.reset();
    // Checked only after the earlier run was cancelled, so that run is ended even when there is no
    // longer an index to update.
    if (!m_spotlightIndexStore) return;
    const StoreTask<> task;
    m_spotlightIndexTask = task;
    // Tag names and texts are captured now, on the store's thread, so the worker never reads the
    // store's own containers.
    runLater(0ms, [this, generation, cancellation = task.cancellation, files = updatedFiles, removedURLs,
                   tagNames = ruleTagNamesByURL(), content = spotlightContent(updatedFiles)] {
        if (cancellation.isCancelled() || generation != m_spotlightIndexGeneration) return;
        QFuture<bool> future =
            promisedResult<bool>([this](std::function<void()> job) { runInBackground(std::move(job)); },
                                 [indexer = m_spotlightIndexer, index = m_spotlightIndexStore, files, removedURLs,
                                  tagNames, content, cancellation] {
                                     QList<QUrl> removed;
                                     removed.reserve(removedURLs.size());
                                     for (const QUrl &url : removedURLs)
                                         removed.append(zavik::standardizedFileURL(url));
                                     indexer.update(*index, files, removed, tagNames, content, cancellation);
                                     return true;
                                 });
        if (m_spotlightIndexTask) m_spotlightIndexTask->future = QFuture<void>(future);
        zavik::continueIn(this, future, [this, generation, cancellation](bool) {
            // A late run must not clear the handle of the newer one.
            if (cancellation.isCancelled() || generation != m_spotlightIndexGeneration) return;
            m_spotlightIndexTask.reset();
        });
    });
}

/*
 * Gathers changed files into a queue, waits, samples them in the background and hands those that
 * hold still to the delegate. Scheduling arms the wait timer; its callback drains the queue into a
 * run, which alternates sampling and pausing, then passes on, requeues or forgets its files. The
 * shared run pointer is the gate: while it is set no second run starts, and callbacks that carry
 * another run return without effect. Ending a run clears it and arms the wait for files queued
 * meanwhile, while files still changing come back through the requeue timer.
 */
#include "store/background_rule_coordinator.h"

#include "model/canonical_text.h"
#include "model/standardized_path.h"
#include "store/continue_in.h"
#include "store/promised_result.h"

#include <QFutureWatcher>

#include <algorithm>

using namespace zavik;

namespace {

using Signature = std::pair<qint64, QDateTime>;

// A moment already past gives 0, not a negative wait: due 300 ms ago means fire now.
std::chrono::milliseconds msecsUntil(const QDateTime &now, const QDateTime &when)
{
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(when)));
}

} // namespace

// Callbacks hold the run by shared pointer, so it outlives a reset, and comparing that pointer
// with m_run tells them whether it is still current.
struct BackgroundRuleCoordinator::Run {
    struct File {
        Candidate candidate;
        QString path;
        std::optional<FileRecord> lastRecord;
        std::optional<Signature> previousSignature;
        // Tells a file that keeps changing, which is requeued, from one that could no longer be
        // read, which is forgotten.
        bool readAtLastSample = false;
        bool isSettled = false;
        bool isDropped = false;

        bool isSampling() const { return !isSettled && !isDropped; }
    };
    CancellationToken cancellation;
    QList<File> files; // in candidate order, which is also the order of the hand-off
    int samples = 0;
    bool isHandedOn = false; // sampling has ended
};

// The initialisers read the member, not the moved-from parameter, so m_surroundings must stay
// declared ahead of m_generation and the timers.
BackgroundRuleCoordinator::BackgroundRuleCoordinator(BackgroundRuleCoordinatorDelegate &delegate,
                                                     Surroundings surroundings, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_surroundings(std::move(surroundings)),
      m_generation(m_surroundings.generation), m_waitTimer(m_surroundings.makeTimer()),
      m_sampleTimer(m_surroundings.makeTimer()), m_requeueTimer(m_surroundings.makeTimer())
{
}

BackgroundRuleCoordinator::~BackgroundRuleCoordinator()
{
    if (m_run) m_run->cancellation.cancel();
}

void BackgroundRuleCoordinator::schedule(const QUrl &fileURL, const QUrl &folderURL, MonitorEventKind kind,
                                         std::chrono::milliseconds delay)
{
    const Candidate candidate{standardizedFileURL(fileURL), standardizedFileURL(folderURL), kind};
    const QString path = urlPath(candidate.fileURL);
    const QDateTime now = m_surroundings.now();
    // Set only when the queue was empty, so the longest wait counts from the first arrival. With a
    // 1400 ms delay, files at 0 and 9500 ms make the run due at 10000, not 10900.
    if (m_pendingCandidates.isEmpty()) m_oldestPendingAt = now;
    m_pendingCandidates.insert(path, candidate);
    m_requeued.remove(path); // the newer candidate stands in for a file waiting out its back-off
    // A wait armed under the older number does nothing if it still fires, because startRun
    // compares the two.
    ++m_generation;
    // Each file restarts the wait, but a folder that never goes quiet cannot hold the run back for good.
    m_runDueAt = std::min(now.addMSecs(delay.count()), m_oldestPendingAt->addMSecs(longestWait.count()));
    startWaiting();
}

void BackgroundRuleCoordinator::scheduleForScannedFiles(const QList<FileRecord> &files, ScanTrigger trigger)
{
    if (trigger != ScanTrigger::folderChange) return;
    if (!m_delegate.isBackgroundAutomationRunning() || files.isEmpty()) return;
    for (const FileRecord &record : files) {
        const QString path = urlPath(standardizedFileURL(record.url));
        if (m_delegate.pendingSelfGeneratedOperationPaths().contains(path)) continue;
        // Paths handed on shortly before are skipped here only; a direct call to schedule does not
        // consult the cache.
        if (m_recentEvaluationCache.wasRecentlyEvaluated(path, m_surroundings.now())) continue;
        schedule(record.url, record.folderURL, MonitorEventKind::changed, scanDelay);
    }
}

void BackgroundRuleCoordinator::reset()
{
    // Three things go stale together: the new number disarms a wait callback, the token tells the
    // delegate to stop, and the cleared m_run turns away late samples and a late end of
    // evaluation.
    ++m_generation;
    if (m_run) m_run->cancellation.cancel();
    m_run.reset();
    m_waitTimer->stop();
    m_sampleTimer->stop();
    m_requeueTimer->stop();
    m_pendingCandidates.clear();
    m_oldestPendingAt.reset();
    m_runDueAt.reset();
    m_requeued.clear();
    m_requeueCounts.clear();
    m_recentEvaluationCache.datesByPath.clear();
    m_recentEvaluationCache.lastPrunedAt.reset();
}

QList<BackgroundRuleCoordinator::Candidate> BackgroundRuleCoordinator::consumePendingCandidates()
{
    // Keys are code points because QString compares UTF-16 units, which would put U+1F600 (first
    // unit D83D) before U+FF01. A removal is left out, and since it replaced any earlier change of
    // its path, that file is not evaluated.
    QList<std::pair<QList<uint>, Candidate>> keyed;
    for (const Candidate &candidate : std::as_const(m_pendingCandidates))
        if (candidate.kind != MonitorEventKind::removed)
            keyed.append({canonicalText(urlPath(candidate.fileURL)).toUcs4(), candidate});
    std::ranges::sort(keyed, {}, [](const auto &entry) { return entry.first; });
    m_pendingCandidates.clear();
    m_oldestPendingAt.reset();
    m_runDueAt.reset();
    QList<Candidate> candidates;
    candidates.reserve(keyed.size());
    for (auto &entry : keyed) candidates.append(std::move(entry.second));
    return candidates;
}

QHash<QString, BackgroundRuleCoordinator::Candidate> BackgroundRuleCoordinator::queuedCandidates() const
{
    QHash<QString, Candidate> queued = m_pendingCandidates;
    // The two maps share no path: schedule takes it out of the back-offs, and requeue leaves a
    // pending one alone.
    for (auto it = m_requeued.cbegin(); it != m_requeued.cend(); ++it) queued.insert(it.key(), it->candidate);
    return queued;
}

QHash<QString, BackgroundRuleCoordinator::Candidate> BackgroundRuleCoordinator::candidatesNotHandedOn() const
{
    QHash<QString, Candidate> waiting = queuedCandidates();
    // Settled files still count until sampling ends, as none has reached the delegate yet; a
    // queued candidate of the same path wins over the run's.
    if (m_run && !m_run->isHandedOn)
        for (const Run::File &file : std::as_const(m_run->files))
            if (!file.isDropped && !waiting.contains(file.path)) waiting.insert(file.path, file.candidate);
    return waiting;
}

// A running run is never cut short by new files: they wait for the next one, begun when it ends.
void BackgroundRuleCoordinator::startWaiting()
{
    if (m_run || !m_runDueAt) return;
    m_waitTimer->start(msecsUntil(m_surroundings.now(), *m_runDueAt),
                       [this, generation = m_generation] { startRun(generation); });
}

void BackgroundRuleCoordinator::startRun(quint64 generation)
{
    if (generation != m_generation || m_run) return;
    const QList<Candidate> candidates = consumePendingCandidates();
    auto run = std::make_shared<Run>();
    for (const Candidate &candidate : candidates) {
        const QString path = urlPath(candidate.fileURL);
        if (m_delegate.pendingSelfGeneratedOperationPaths().contains(path)) continue;
        run->files.append(Run::File{candidate, path, {}, {}, false, false, false});
    }
    // Nothing needs arming here: the queue is already drained, and the next schedule sets a new
    // due time.
    if (run->files.isEmpty()) return;
    // Must come before samplePass, which returns at once for a run that is not m_run.
    m_run = run;
    samplePass(std::move(run));
}

// Every file still settling is sampled in the same pass, so one wait serves them all.
void BackgroundRuleCoordinator::samplePass(std::shared_ptr<Run> run)
{
    if (run != m_run || run->cancellation.isCancelled()) return;
    QList<std::pair<QUrl, QUrl>> targets;
    for (Run::File &file : run->files) {
        if (!file.isSampling()) continue;
        // The app's own operation may have taken the file meanwhile.
        if (m_delegate.pendingSelfGeneratedOperationPaths().contains(file.path)) {
            file.isDropped = true;
            continue;
        }
        // Targets follow the order of the files still sampling; takeSamples walks the same files
        // to pair each result with its file.
        targets.append({file.candidate.fileURL, file.candidate.folderURL});
    }
    if (targets.isEmpty()) {
        finishSampling(run);
        return;
    }
    // The work runs off this thread, so it owns copies of the sampler and the targets and touches
    // no member.
    std::function<QList<std::optional<FileRecord>>()> work = [sample = m_surroundings.sample, targets] {
        return sample(targets);
    };
    continueIn(this, promisedResult(m_surroundings.runInBackground, std::move(work)),
               [this, run](const QList<std::optional<FileRecord>> &samples) { takeSamples(run, samples); });
}

// Two equal samples in a row settle a file; a sample that reads nothing changes nothing.
void BackgroundRuleCoordinator::takeSamples(const std::shared_ptr<Run> &run,
                                            const QList<std::optional<FileRecord>> &samples)
{
    if (run != m_run || run->cancellation.isCancelled()) return;
    ++run->samples;
    qsizetype next = 0;
    bool anySampling = false;
    for (Run::File &file : run->files) {
        if (!file.isSampling()) continue;
        // A list shorter than expected yields an empty sample, which counts as unread.
        const std::optional<FileRecord> &sample = samples.value(next++);
        file.readAtLastSample = sample.has_value();
        if (sample) {
            const Signature signature{sample->byteSize, sample->modifiedAt};
            // Compared before it is overwritten. The first sample never settles a file, as there
            // is no earlier signature; sizes 100, 250, 250 with an unchanged date at the last two
            // settle on the third.
            file.isSettled = file.previousSignature == signature;
            file.previousSignature = signature;
            file.lastRecord = sample;
        }
        anySampling = anySampling || file.isSampling();
    }
    if (anySampling && run->samples < samplesPerRun) {
        m_sampleTimer->start(sampleInterval, [this, run] { samplePass(run); });
        return;
    }
    finishSampling(run);
}

// A file that is still changing waits for a later run; one that could not be read at the end is gone.
void BackgroundRuleCoordinator::finishSampling(const std::shared_ptr<Run> &run)
{
    // Set before requeueing and before the delegate is called, so candidatesNotHandedOn no longer
    // reports this run's files.
    run->isHandedOn = true;
    QList<FileRecord> settled;
    QStringList settledPaths;
    for (const Run::File &file : std::as_const(run->files)) {
        if (file.isSettled && !m_delegate.pendingSelfGeneratedOperationPaths().contains(file.path)) {
            m_requeueCounts.remove(file.path);
            settledPaths.append(file.path);
            settled.append(*file.lastRecord);
        } else if (file.isSampling() && file.readAtLastSample) {
            requeue(file.candidate);
        } else {
            // Unreadable, dropped or taken by an own operation: the count goes, so a later
            // back-off of this path starts from the shortest.
            m_requeueCounts.remove(file.path);
        }
    }
    if (settled.isEmpty()) {
        finishRun(run);
        return;
    }
    // Recorded ahead of the call, so a folder scan during the evaluation already finds these paths
    // in the cache.
    m_recentEvaluationCache.record(settledPaths, m_surroundings.now());
    const QFuture<void> evaluation = m_delegate.evaluateBackgroundRules(settled, run->cancellation);
    if (evaluation.isFinished()) {
        finishRun(run);
        return;
    }
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, run, watcher] {
        watcher->deleteLater();
        finishRun(run);
    });
    // Attached after the connection, so the finished signal cannot be missed.
    watcher->setFuture(evaluation);
}

void BackgroundRuleCoordinator::finishRun(const std::shared_ptr<Run> &run)
{
    if (run != m_run) return;
    // Cleared first, because startWaiting does nothing while a run is set.
    m_run.reset();
    startWaiting();
}

// Unless a newer candidate of the path waits already; the back-off doubles with each try.
void BackgroundRuleCoordinator::requeue(const Candidate &candidate)
{
    const QString path = urlPath(candidate.fileURL);
    if (m_pendingCandidates.contains(path)) return;
    const int tries = m_requeueCounts[path]++;
    std::chrono::milliseconds delay = firstRequeueDelay;
    // Successive tries wait 2, 4, 8, 16 and 32 s, then 60 s, as 64 is capped; the loop stops at
    // the cap, so many tries cannot overflow.
    for (int i = 0; i < tries && delay < longestRequeueDelay; ++i) delay *= 2;
    delay = std::min(delay, longestRequeueDelay);
    m_requeued.insert(path, Requeued{candidate, m_surroundings.now().addMSecs(delay.count())});
    startRequeueTimer();
}

void BackgroundRuleCoordinator::startRequeueTimer()
{
    if (m_requeued.isEmpty()) {
        m_requeueTimer->stop();
        return;
    }
    // One timer serves all back-offs, set to the earliest; an invalid date means none found yet.
    QDateTime earliest;
    for (const Requeued &entry : std::as_const(m_requeued))
        if (!earliest.isValid() || entry.dueAt < earliest) earliest = entry.dueAt;
    m_requeueTimer->start(msecsUntil(m_surroundings.now(), earliest), [this] { takeDueRequeues(); });
}

void BackgroundRuleCoordinator::takeDueRequeues()
{
    const QDateTime now = m_surroundings.now();
    QList<Candidate> due;
    for (auto it = m_requeued.begin(); it != m_requeued.end();) {
        if (it->dueAt <= now) {
            due.append(it->candidate);
            it = m_requeued.erase(it);
        } else {
            ++it;
        }
    }
    // Queued after the loop because schedule itself changes m_requeued. The zero delay makes the
    // run due now, taking other pending files along.
    for (const Candidate &candidate : due)
        schedule(candidate.fileURL, candidate.folderURL, candidate.kind, std::chrono::milliseconds(0));
    startRequeueTimer();
}

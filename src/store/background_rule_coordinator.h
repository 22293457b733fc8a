#pragma once

#include "model/cancellation_token.h"
#include "model/file_record.h"
#include "model/monitor_event.h"
#include "model/scan_trigger.h"
#include "store/background_rule_evaluation_candidate.h"
#include "store/recent_evaluation_cache.h"
#include "store/store_timer.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the coordinator asks of its owner, on the owner's thread.
class BackgroundRuleCoordinatorDelegate {
public:
    virtual bool isBackgroundAutomationRunning() const = 0;
    virtual const QSet<QString> &pendingSelfGeneratedOperationPaths() const = 0;
    // Runs the background rules over settled files; the token is cancelled when the coordinator resets.
    virtual QFuture<void> evaluateBackgroundRules(const QList<FileRecord> &files,
                                                  const zavik::CancellationToken &cancellation) = 0;

protected:
    ~BackgroundRuleCoordinatorDelegate() = default;
};

// Collects the files that changed in watched folders, waits until the changes are quiet and each file has
// stopped growing, then hands the settled files to the delegate in one list. A run that began always
// finishes; files arriving meanwhile form the next run. Lives on its owner's thread.
class BackgroundRuleCoordinator : public QObject {
    Q_OBJECT

public:
    using Candidate = BackgroundRuleEvaluationCandidate;
    // Fresh records of files (each with its watched folder) without git status or source application, in
    // their order; none for one that can't be read. One call for a whole pass, so that a folder thousands of
    // arrivals share is judged once, not listed again for each of them.
    using Sampler =
        std::function<QList<std::optional<FileRecord>>(const QList<std::pair<QUrl, QUrl>> &filesAndFolders)>;

    struct Surroundings {
        std::function<QDateTime()> now;
        StoreTimerFactory makeTimer;
        std::function<void(std::function<void()> work)> runInBackground;
        Sampler sample;
        quint64 generation = 0; // where the counter starts
    };

    static constexpr std::chrono::milliseconds eventDelay{1400};
    static constexpr std::chrono::milliseconds scanDelay{150};
    // However busy the folders are, a waiting run starts this long after its oldest file arrived.
    static constexpr std::chrono::milliseconds longestWait{10000};
    static constexpr std::chrono::milliseconds sampleInterval{450};
    static constexpr int samplesPerRun = 5;
    static constexpr std::chrono::milliseconds firstRequeueDelay{2000};
    static constexpr std::chrono::milliseconds longestRequeueDelay{60000};

    BackgroundRuleCoordinator(BackgroundRuleCoordinatorDelegate &delegate, Surroundings surroundings,
                              QObject *parent = nullptr);
    ~BackgroundRuleCoordinator() override;

    // Queues one file (a newer candidate of the same path replaces the older) and sets the wait.
    void schedule(const QUrl &fileURL, const QUrl &folderURL, MonitorEventKind kind, std::chrono::milliseconds delay);
    // The changed files of a folder-change scan while automation runs, except the app's own and those
    // handed on moments ago.
    void scheduleForScannedFiles(const QList<FileRecord> &files, ScanTrigger trigger);
    // Drops everything: the queue, the running run (nothing more is handed on), the back-offs and the cache.
    void reset();
    // Empties the queue; the files to evaluate in path order (code points of the composed form).
    QList<Candidate> consumePendingCandidates();

    const QHash<QString, Candidate> &pendingCandidates() const { return m_pendingCandidates; }
    // The queue with the files waiting out a back-off: what is still to be evaluated.
    QHash<QString, Candidate> queuedCandidates() const;
    // Everything not yet handed to the delegate: the queue, the back-offs and the files a run is still
    // sampling. What a quit would lose.
    QHash<QString, Candidate> candidatesNotHandedOn() const;
    quint64 generation() const { return m_generation; }
    const RecentEvaluationCache &recentEvaluationCache() const { return m_recentEvaluationCache; }
    bool isEvaluating() const { return bool(m_run); }

private:
    struct Run;
    void startWaiting();
    void startRun(quint64 generation);
    void samplePass(std::shared_ptr<Run> run);
    void takeSamples(const std::shared_ptr<Run> &run, const QList<std::optional<FileRecord>> &samples);
    void finishSampling(const std::shared_ptr<Run> &run);
    void finishRun(const std::shared_ptr<Run> &run);
    void requeue(const Candidate &candidate);
    void startRequeueTimer();
    void takeDueRequeues();

    struct Requeued {
        Candidate candidate;
        QDateTime dueAt;
    };

    BackgroundRuleCoordinatorDelegate &m_delegate;
    Surroundings m_surroundings;
    QHash<QString, Candidate> m_pendingCandidates;
    quint64 m_generation = 0;
    RecentEvaluationCache m_recentEvaluationCache;
    std::optional<QDateTime> m_oldestPendingAt;
    std::optional<QDateTime> m_runDueAt;
    std::shared_ptr<Run> m_run; // set while a run samples or the delegate evaluates
    QHash<QString, Requeued> m_requeued;
    QHash<QString, int> m_requeueCounts; // per path, until it settles or goes
    std::unique_ptr<StoreTimer> m_waitTimer;
    std::unique_ptr<StoreTimer> m_sampleTimer;
    std::unique_ptr<StoreTimer> m_requeueTimer;
};

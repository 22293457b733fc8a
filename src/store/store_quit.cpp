#include "store/zavik_store.h"

#include "model/zavik_localizer.h"
#include "store/continue_in.h"

#include <QDeadlineTimer>
#include <QThreadPool>

#include <algorithm>

using namespace std::chrono_literals;
using zavik::continueIn;

namespace {

// A move within a volume takes moments, a large copy across volumes some seconds; a session that ends
// waits for no more than that before the copies still under way are given up.
constexpr std::chrono::milliseconds quitWaitLimit = 5s;
// A copy given up stops within one piece of its bytes. What cannot be given up (a script, a volume that
// no longer answers) holds the program no longer than this after that.
constexpr std::chrono::milliseconds abandonedWaitLimit = 5s;
// How often the runs are looked at meanwhile.
constexpr std::chrono::milliseconds quitCheckInterval = 50ms;

// What the quit waits for: the file a worker is on, or, with none in flight (a run still preparing, or
// recording the files it did not begin), only the runs' end.
QString quitWaitText(bool isFileInFlight, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(isFileInFlight ? QStringLiteral("当前文件完成后退出 Zavik…")
                                                 : QStringLiteral("正在退出 Zavik…"),
                                  language);
}

} // namespace

// A file whose work is under way when the program ends would be done with no log to undo it by, and the
// next launch recovers moves only: a copy or a move to the Trash would stay unrecorded. So the runs stop
// once their files under way are done and recorded, and only then does the program end. A copy that takes
// longer is given up instead: its file stays where it was, recorded as interrupted.
QFuture<void> ZavikStore::stopRunsForQuit()
{
    verifyStoreThread("stopRunsForQuit");
    if (m_runsStoppedForQuit) return m_runsStoppedForQuit->future();
    m_quitting.cancel();
    m_runsStoppedForQuit = std::make_shared<QPromise<void>>();
    m_runsStoppedForQuit->start();
    const QFuture<void> stopped = m_runsStoppedForQuit->future();
    if (!hasRunsUnderWay()) {
        m_runsStoppedForQuit->finish();
        return stopped;
    }
    showStatusProgress(StatusLine::Work::quit, quitWaitText(m_fileStepsUnderWay.isAnyUnderWay(), m_appLanguage));
    if (m_ruleExecutionTask) m_ruleExecutionTask->cancel();
    m_quitLimitTimer = m_dependencies.makeTimer();
    m_quitLimitTimer->start(quitWaitLimit, [this] { abandonCopiesForQuit(); });
    m_quitCheckTimer = m_dependencies.makeTimer();
    m_quitCheckTimer->start(quitCheckInterval, [this] { checkRunsStoppedForQuit(); });
    return stopped;
}

bool ZavikStore::hasRunsUnderWay() const
{
    if (m_ruleExecutionTask && !m_ruleExecutionTask->isFinished()) return true;
    if (m_isApplyingPlans || !m_backgroundPlanApplyTasks.isEmpty()) return true;
    if (m_isUndoRedoInFlight || m_dryRunStagingsUnderWay > 0 || m_isApplyingAutomaticTrashCleanup) return true;
    return std::ranges::any_of(m_operationBatches, [this](const OperationBatchRecord &batch) {
        return batch.status == OperationBatchStatus::running && m_operationBatchIDsOpenedThisRun.contains(batch.id);
    });
}

void ZavikStore::checkRunsStoppedForQuit()
{
    if (hasRunsUnderWay()) {
        // A run that has closed its batch says so on the status line; what the program still waits for is
        // said again.
        showStatusProgress(StatusLine::Work::quit, quitWaitText(m_fileStepsUnderWay.isAnyUnderWay(), m_appLanguage));
        m_quitCheckTimer->start(quitCheckInterval, [this] { checkRunsStoppedForQuit(); });
        return;
    }
    continueIn(this, ledgerWritesSettled(), [this] { finishStoppingRunsForQuit(); });
}

// The copies still under way stop between two pieces of their bytes, remove what they wrote and are
// recorded as interrupted by the runs' own roads, which go on being waited for.
void ZavikStore::abandonCopiesForQuit()
{
    m_copiesAbandonedForQuit.cancel();
    m_quitLimitTimer->start(abandonedWaitLimit, [this] { finishStoppingRunsForQuit(); });
}

void ZavikStore::finishStoppingRunsForQuit()
{
    if (m_runsStoppedForQuit->future().isFinished()) return;
    m_quitCheckTimer->stop();
    m_quitLimitTimer->stop();
    m_runsStoppedForQuit->finish();
}

// Nothing takes a worker's result once the event loop has ended, and work still running on a pool would
// go on while the windows, the application object and the process's static data are torn down beneath
// it. So whatever can stop is told to, and the pools are waited for while all they use still stands.
bool ZavikStore::finishWorkBeforeExit(std::chrono::milliseconds limit)
{
    verifyStoreThread("finishWorkBeforeExit");
    m_quitting.cancel();
    m_copiesAbandonedForQuit.cancel();
    const auto cancel = [](const auto &task) {
        if (task) task->cancel();
    };
    cancel(m_planRefreshTask);
    cancel(m_scanAnalysisTask);
    cancel(m_scanAnalysisComputationTask);
    cancel(m_contentSearchIndexTask);
    cancel(m_finderSelectionTask);
    cancel(m_finderSelectionIndexTask);
    cancel(m_spotlightIndexTask);
    cancel(m_projectCacheRefreshTask);
    cancel(m_appResidualRefreshTask);
    cancel(m_trashRefreshTask);
    cancel(m_dryRunScanCacheRefreshTask);
    cancel(m_dryRunScanCacheWarmupTask);
    cancel(m_folderMonitorRescanTask);
    cancel(m_removedFileUpdateTask);
    m_workerPool.clear(); // background work not yet begun is not begun at all
    const QDeadlineTimer deadline(limit);
    bool finished = true;
    // The shared pool last: the store's workers may hand work to it.
    for (QThreadPool *pool : {static_cast<QThreadPool *>(&m_workerPool), &m_executionPool, &m_ledgerHandOff,
                              QThreadPool::globalInstance()})
        finished = pool->waitForDone(int(std::max<qint64>(deadline.remainingTime(), 0))) && finished;
    // What the last workers recorded is written too.
    prepareForTermination();
    return finished;
}

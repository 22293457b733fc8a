#include "store/zavik_store.h"

#include "model/zavik_localizer.h"
#include "store/continue_in.h"

#include <algorithm>

using namespace std::chrono_literals;
using zavik::continueIn;

namespace {

// A move within a volume takes moments, a large copy across volumes some seconds; a session that ends
// waits for no more than that.
constexpr std::chrono::milliseconds quitWaitLimit = 5s;
// How often the runs are looked at meanwhile.
constexpr std::chrono::milliseconds quitCheckInterval = 50ms;

} // namespace

// A file whose work is under way when the program ends would be done with no log to undo it by, and the
// next launch recovers moves only: a copy or a move to the Trash would stay unrecorded. So the runs stop
// once their files under way are done and recorded, and only then does the program end.
QFuture<void> ZavikStore::stopRunsForQuit()
{
    verifyStoreThread("stopRunsForQuit");
    if (m_runsStoppedForQuit) return m_runsStoppedForQuit->future();
    m_quitRequested->store(true);
    m_runsStoppedForQuit = std::make_shared<QPromise<void>>();
    m_runsStoppedForQuit->start();
    const QFuture<void> stopped = m_runsStoppedForQuit->future();
    if (!hasRunsUnderWay()) {
        m_runsStoppedForQuit->finish();
        return stopped;
    }
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("当前文件完成后退出 Zavik…"), m_appLanguage));
    if (m_ruleExecutionTask) m_ruleExecutionTask->cancel();
    m_quitLimitTimer = m_dependencies.makeTimer();
    m_quitLimitTimer->start(quitWaitLimit, [this] { finishStoppingRunsForQuit(); });
    m_quitCheckTimer = m_dependencies.makeTimer();
    m_quitCheckTimer->start(quitCheckInterval, [this] { checkRunsStoppedForQuit(); });
    return stopped;
}

bool ZavikStore::hasRunsUnderWay() const
{
    if (m_ruleExecutionTask && !m_ruleExecutionTask->isFinished()) return true;
    if (m_isApplyingPlans || !m_backgroundPlanApplyTasks.isEmpty()) return true;
    return std::ranges::any_of(m_operationBatches, [this](const OperationBatchRecord &batch) {
        return batch.status == OperationBatchStatus::running && m_operationBatchIDsOpenedThisRun.contains(batch.id);
    });
}

void ZavikStore::checkRunsStoppedForQuit()
{
    if (hasRunsUnderWay()) {
        m_quitCheckTimer->start(quitCheckInterval, [this] { checkRunsStoppedForQuit(); });
        return;
    }
    continueIn(this, ledgerWritesSettled(), [this] { finishStoppingRunsForQuit(); });
}

void ZavikStore::finishStoppingRunsForQuit()
{
    if (m_runsStoppedForQuit->future().isFinished()) return;
    m_quitCheckTimer->stop();
    m_quitLimitTimer->stop();
    m_runsStoppedForQuit->finish();
}

/*
 * Keeps the store's one visible status text in step with m_statusLine, which takes in progress,
 * outcomes and upkeep notes. Each entry point changes that object first and then calls
 * followStatusLine, which copies the resulting text into m_statusMessage. Rule runs reach the same
 * path through their stage changes.
 */
#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

using namespace zavik;

void ZavikStore::showStatusProgress(StatusLine::Work work, const QString &text, const QUuid &id)
{
    verifyStoreThread("showStatusProgress");
    m_statusLine.showProgress(work, text, id);
    followStatusLine();
}

void ZavikStore::endStatusProgress(StatusLine::Work work, const QUuid &id)
{
    verifyStoreThread("endStatusProgress");
    m_statusLine.endProgress(work, id);
    followStatusLine();
}

void ZavikStore::showOutcomeStatus(const QString &text, bool isScanReport)
{
    verifyStoreThread("showOutcomeStatus");
    m_statusLine.showOutcome(text, isScanReport);
    followStatusLine();
}

void ZavikStore::showUpkeepStatus(const QString &text)
{
    verifyStoreThread("showUpkeepStatus");
    m_statusLine.showUpkeep(text);
    followStatusLine();
}

void ZavikStore::followStatusLine()
{
    // Reads the text back from m_statusLine, so it must run after the change, or the old text
    // would be shown.
    assign(m_statusMessage, m_statusLine.text(), &ZavikStore::statusMessageChanged);
}

// The line says what the run's panel says: its plans being built, then its actions running; at its end the
// run's outcome takes over.
void ZavikStore::followRuleExecutionStatus(const std::optional<RuleExecutionSession> &before)
{
    const std::optional<RuleExecutionSession> &session = m_ruleExecutionSession;
    // Relies on the enum's order: a stage placed before completed counts as still running.
    if (!session || session->stage >= RuleExecutionStage::completed) {
        // Progress ends only on the step from unfinished to finished or gone; later changes to a
        // finished session leave the line alone.
        if (before && before->stage < RuleExecutionStage::completed) endStatusProgress(StatusLine::Work::ruleRun);
        return;
    }
    // Within one run only a new stage rewrites the text; a different id always does.
    if (before && before->id == session->id) {
        // A run asked to stop goes on saying so until it has.
        if (before->stage == session->stage || (m_ruleExecutionTask && m_ruleExecutionTask->cancellation.isCancelled()))
            return;
    }
    const bool preparing = session->stage == RuleExecutionStage::preparing;
    showStatusProgress(
        StatusLine::Work::ruleRun,
        ZavikLocalizer::phrase(preparing ? QStringLiteral("正在生成“%@”的执行方案…") : QStringLiteral("正在执行：%@"),
                               m_appLanguage, {session->ruleName}));
}

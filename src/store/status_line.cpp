/*
 * Chooses the one text shown from three sources kept apart: the running works, the held outcome
 * and the latest upkeep report. m_front names the work on show and is empty while an outcome or
 * upkeep is shown.
 */
#include "store/status_line.h"

#include <algorithm>

void StatusLine::showProgress(Work work, const QString &text, const QUuid &id)
{
    const Key key{work, id};
    const auto found = std::ranges::find(m_running, key, &Running::key);
    if (found == m_running.end())
        m_running.append({key, text});
    else
        found->text = text;
    m_front = key;
    m_shown = text;
}

void StatusLine::endProgress(Work work, const QUuid &id)
{
    const Key key{work, id};
    const auto found = std::ranges::find(m_running, key, &Running::key);
    if (found == m_running.end()) return;
    m_running.erase(found);
    // Whatever was said after this work's progress (an outcome, another work's progress) stays.
    if (m_front == key) fallBack();
}

void StatusLine::showOutcome(const QString &text, bool isScanReport)
{
    m_outcome = text;
    m_outcomeIsScanReport = isScanReport;
    // Work still running stays in m_running, so its next progress report takes the line back.
    m_front.reset();
    m_shown = text;
}

void StatusLine::showUpkeep(const QString &text)
{
    m_upkeep = text;
    // The held scan report is replaced too, or fallBack would bring the old one back once running
    // work ends.
    if (m_outcome && m_outcomeIsScanReport) m_outcome = text;
    if (!m_front && (!m_outcome || m_outcomeIsScanReport)) m_shown = text;
}

void StatusLine::fallBack()
{
    if (!m_running.isEmpty()) {
        m_front = m_running.last().key;
        m_shown = m_running.last().text;
        return;
    }
    m_front.reset();
    m_shown = m_outcome.value_or(m_upkeep);
}

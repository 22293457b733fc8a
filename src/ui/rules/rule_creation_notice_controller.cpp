/*
 * Keeps at most one creation notice and the timer that takes it down. Showing a notice stops the
 * timer, replaces m_recent and starts the time again; undo and timeout both clear m_recent, and
 * each of these steps emits changed. A store has to be set before a notice can be shown, since it
 * supplies the language and, on undo, the deletion.
 */
#include "ui/rules/rule_creation_notice_controller.h"

#include "model/record_coding.h"
#include "model/zavik_localizer.h"

RuleCreationNoticeController::RuleCreationNoticeController(QObject *parent)
    : QObject(parent), m_hideTimer(StoreTimer::make())
{
}

RuleCreationNoticeController::~RuleCreationNoticeController() = default;

void RuleCreationNoticeController::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    disconnect(m_languageConnection);
    m_store = store;
    if (m_store)
        m_languageConnection = connect(m_store, &ZavikStore::appLanguageChanged, this, &RuleCreationNoticeController::changed);
    Q_EMIT changed();
}

void RuleCreationNoticeController::setTimerFactory(const StoreTimerFactory &makeTimer)
{
    m_hideTimer = makeTimer();
}

QString RuleCreationNoticeController::creationId() const
{
    return m_recent ? zavik::uuidText(m_recent->id) : QString();
}

QString RuleCreationNoticeController::message() const
{
    if (!m_recent || !m_store) return {};
    return ZavikLocalizer::phrase(QStringLiteral("已创建规则：%@"), m_store->appLanguage(), {m_recent->name});
}

QString RuleCreationNoticeController::undoTitle() const
{
    return m_store ? ZavikLocalizer::phrase(QStringLiteral("撤销"), m_store->appLanguage()) : QString();
}

void RuleCreationNoticeController::showRuleCreationNotice(const OrganizationRule &rule)
{
    if (!m_store) return;
    m_hideTimer->stop();
    const RecentRuleCreation shown = RecentRuleCreation::announcing(rule, m_store->appLanguage());
    m_recent = shown;
    Q_EMIT changed();
    m_hideTimer->start(shownFor, [this, shownID = shown.id] {
        // A notice shown meanwhile has another id, so a late call for the former one leaves it in
        // place.
        if (!m_recent || m_recent->id != shownID) return;
        m_recent.reset();
        Q_EMIT changed();
    });
}

void RuleCreationNoticeController::undoRuleCreation()
{
    if (!m_recent) return;
    m_hideTimer->stop();
    // Copied out before the reset that destroys it. The notice is already gone when deleteRules
    // runs, so an undo called from within it does nothing.
    const QUuid ruleID = m_recent->ruleID;
    m_recent.reset();
    if (m_store) m_store->deleteRules(QSet<QUuid>{ruleID});
    Q_EMIT changed();
}

void RuleCreationNoticeController::cancelHideTimer()
{
    m_hideTimer->stop();
}

/*
 * Supplies the wording, symbols and colour of the two conflict-strategy menus. StrategyMenu::of
 * builds a menu from constants at each call, caseFor finds one entry in it, and the QML singleton
 * converts a whole menu into nested maps and lists. Nothing is kept between calls.
 */
#include "ui/editor/strategy_menu.h"

#include "engine/plan_conflict_detector.h"
#include "model/rule_kinds.h"

#include <QVariantMap>

StrategyMenu StrategyMenu::of(StrategyMenuKind kind)
{
    switch (kind) {
    case StrategyMenuKind::rule:
        // The order matters: the first case is the one caseFor falls back on.
        return {QStringLiteral("同一文件命中后"),
                {{zavik::rawValue(RuleConflictStrategy::stopAfterMatch), QStringLiteral("stop.circle"),
                  QStringLiteral("同一文件命中此规则后，不再检查后续规则。"), true},
                 {zavik::rawValue(RuleConflictStrategy::continueMatching), QStringLiteral("arrow.triangle.branch"),
                  QStringLiteral("同一文件命中此规则后，继续检查后续规则，可叠加多个规则动作。"), false}}};
    case StrategyMenuKind::plan:
        return {QStringLiteral("重名处理"),
                {{zavik::rawValue(PlanConflictDetector::Strategy::autoRename), QStringLiteral("pencil.and.outline"),
                  QStringLiteral("重名的目标会自动加上序号，源文件不会被覆盖。"), false},
                 {zavik::rawValue(PlanConflictDetector::Strategy::skip), QStringLiteral("xmark.circle"),
                  QStringLiteral("重名的目标会整条跳过，文件保持原位。"), false}}};
    }
    return {};
}

const StrategyMenuCase &StrategyMenu::caseFor(const QString &value) const
{
    for (const StrategyMenuCase &entry : cases)
        if (entry.value == value) return entry;
    // Needs at least one case, which both kinds built by of have. The reference points into this
    // menu's own list, so the menu must outlive it.
    return cases.first();
}

QVariantMap StrategyMenusSingleton::menu(const QString &kind) const
{
    // Anything but exactly "plan", an empty string included, gives the rule menu.
    const StrategyMenu menu = StrategyMenu::of(kind == u"plan" ? StrategyMenuKind::plan : StrategyMenuKind::rule);
    QVariantList cases;
    for (const StrategyMenuCase &entry : menu.cases)
        cases.append(QVariantMap{{QStringLiteral("value"), entry.value},
                                 {QStringLiteral("symbol"), entry.symbol},
                                 {QStringLiteral("help"), entry.help},
                                 {QStringLiteral("amber"), entry.amber}});
    return {{QStringLiteral("header"), menu.header},
            {QStringLiteral("amber"), strategyAmber},
            {QStringLiteral("cases"), cases}};
}

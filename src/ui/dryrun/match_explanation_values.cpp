/*
 * Converts a rule's match explanation into display texts in one language, and then into variant
 * maps for QML. make() builds the whole value from the plan and the explanation, running top-level
 * conditions and those inside groups through the same helpers, so both read alike. toVariantMap()
 * only repackages the finished texts, so a change of language requires calling make() again.
 */
#include "ui/dryrun/match_explanation_values.h"

#include "model/zavik_localizer.h"
#include "ui/dryrun/plan_row_presentation.h"
#include "ui/editor/rule_value_feedback.h"

using namespace Qt::StringLiterals;

namespace {

// The match result is taken as given and the negation is not applied to it again; isNegated only
// adds the sign. A negated condition whose value displays as "pdf" reads "≠ pdf", and its status
// still follows isMatch.
MatchConditionLine conditionLine(const RuleConditionMatchResult &result, ZavikLanguage language)
{
    const RuleCondition &condition = result.condition;
    MatchConditionLine line;
    line.isMatch = result.isMatch;
    line.kindLabel = ZavikLocalizer::phrase(zavik::rawValue(condition.kind), language);
    // A duplicate check has no value to show, and so no negation sign either.
    line.showsValue = condition.kind != RuleConditionKind::isDuplicateFile;
    // When skipped, valueText stays empty, and showsValue tells the reader that this is intended.
    if (line.showsValue)
        line.valueText = (condition.isNegated ? u"≠ "_s : QString()) +
                         displayedConditionValue(condition.kind, condition.value, language);
    line.statusText = ZavikLocalizer::phrase(result.isMatch ? u"满足条件"_s : u"未满足条件"_s, language);
    return line;
}

QList<MatchConditionLine> conditionLines(const QList<RuleConditionMatchResult> &results, ZavikLanguage language)
{
    QList<MatchConditionLine> lines;
    lines.reserve(results.size());
    for (const RuleConditionMatchResult &result : results)
        lines.append(conditionLine(result, language));
    return lines;
}

// One map per line in the same order. QML looks the values up by these keys, so they must stay in
// step with its delegates.
QVariantList lineMaps(const QList<MatchConditionLine> &lines)
{
    QVariantList maps;
    for (const MatchConditionLine &line : lines)
        maps.append(QVariantMap{{u"isMatch"_s, line.isMatch},
                                {u"kindLabel"_s, line.kindLabel},
                                {u"valueText"_s, line.valueText},
                                {u"showsValue"_s, line.showsValue},
                                {u"statusText"_s, line.statusText}});
    return maps;
}

} // namespace

MatchExplanationValues MatchExplanationValues::make(const OrganizationPlan &plan,
                                                    const RuleMatchExplanation &explanation, ZavikLanguage language)
{
    const auto modeName = [language](RuleMatchMode mode) {
        return ZavikLocalizer::phrase(zavik::rawValue(mode), language);
    };
    // Only the any mode gets the first title; every other mode reads as all conditions.
    MatchExplanationValues values;
    // The line reads the same whether or not the stored result matched: a plan exists because it did.
    values.modeTitle = ZavikLocalizer::phrase(
        explanation.matchMode == RuleMatchMode::any ? u"任一条件满足"_s : u"全部条件满足"_s, language);
    values.modeSentence = ZavikLocalizer::phrase(u"规则使用“%@”模式，当前文件满足执行条件。"_s, language,
                                                 {modeName(explanation.matchMode)});
    values.conditions = conditionLines(explanation.conditions, language);
    // Group numbers are shown from one, so groupIndex 0 reads as 1. The initialiser fills Group by
    // position: header, match, conditions.
    for (const RuleConditionGroupMatchResult &group : explanation.groups)
        values.groups.append(
            {ZavikLocalizer::phrase(u"条件组 %d · %@"_s, language, {group.groupIndex + 1, modeName(group.matchMode)}),
             group.isMatch, conditionLines(group.conditions, language)});
    values.actionCaption = ZavikLocalizer::phrase(u"因此执行此动作"_s, language);
    // The leading :: is needed because the member actionSummary hides the free function of the
    // same name in this scope.
    values.actionSummary = ::actionSummary(plan, language);
    return values;
}

// Groups nest their own condition maps, built by the same lineMaps as the top-level ones, so one
// delegate can draw both.
QVariantMap MatchExplanationValues::toVariantMap() const
{
    QVariantList groupMaps;
    for (const Group &group : groups)
        groupMaps.append(QVariantMap{
            {u"header"_s, group.header}, {u"isMatch"_s, group.isMatch}, {u"conditions"_s, lineMaps(group.conditions)}});
    return {{u"modeTitle"_s, modeTitle}, {u"modeSentence"_s, modeSentence},   {u"conditions"_s, lineMaps(conditions)},
            {u"groups"_s, groupMaps},    {u"actionCaption"_s, actionCaption}, {u"actionSummary"_s, actionSummary}};
}

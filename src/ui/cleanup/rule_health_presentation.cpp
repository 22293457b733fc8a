/*
 * Turns the reports of a rule check into the maps a panel draws. The highest severity among a
 * report's issues decides its symbol, its tint and the counts it enters, so the cards and the rows
 * agree. values gathers the cards, the rows and the fixed texts. Nothing is cached, and without
 * reports the counts are zero and the rows empty.
 */
#include "ui/cleanup/rule_health_presentation.h"

#include "model/zavik_localizer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString severityTint(RuleHealthSeverity severity)
{
    switch (severity) {
    case RuleHealthSeverity::info:
        return u"subtle"_s;
    case RuleHealthSeverity::warning:
        return u"warning"_s;
    case RuleHealthSeverity::danger:
        return u"danger"_s;
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return u"subtle"_s;
}

QVariantMap card(const QString &title, qsizetype value, const QString &symbol, const QString &tint)
{
    // Bare counts: plain decimal, no grouping.
    return {{u"title"_s, title}, {u"value"_s, QString::number(value)}, {u"systemImage"_s, symbol}, {u"tint"_s, tint}};
}

} // namespace

RuleHealthSeverity RuleHealthPresentation::severity(const RuleHealthReport &report)
{
    // std::max compares the enumerators by value, so they must be declared from the mildest to the
    // gravest. A new severity has to be placed with that in mind.
    RuleHealthSeverity highest = RuleHealthSeverity::info;
    for (const RuleHealthIssue &issue : report.issues)
        highest = std::max(highest, issue.severity);
    return highest;
}

qsizetype RuleHealthPresentation::needsAttentionCount() const
{
    if (!reports) return 0;
    return std::ranges::count_if(*reports, &RuleHealthPresentation::needsAttention);
}

qsizetype RuleHealthPresentation::dangerCount() const
{
    if (!reports) return 0;
    return std::ranges::count_if(*reports, [](const RuleHealthReport &r) { return severity(r) == RuleHealthSeverity::danger; });
}

qsizetype RuleHealthPresentation::healthyCount() const
{
    // Dangers are already part of the attention count and must not be subtracted again. Of 10
    // reports with 3 needing attention, one of them a danger, 7 are healthy.
    return (reports ? reports->size() : 0) - needsAttentionCount();
}

QList<RuleHealthIssue> RuleHealthPresentation::displayedIssues(const RuleHealthReport &report)
{
    QList<RuleHealthIssue> serious;
    for (const RuleHealthIssue &issue : report.issues)
        if (issue.severity != RuleHealthSeverity::info) serious.append(issue);
    // first needs a length within the list, hence the minimum: five serious issues give three, one
    // gives one. They stay in the report's order and are not sorted by severity.
    if (!serious.isEmpty()) return serious.first(std::min<qsizetype>(serious.size(), 3));
    // Only infos can be left at this point. A report without issues gives a length of 0 and so an
    // empty list.
    return report.issues.first(std::min<qsizetype>(report.issues.size(), 2));
}

QString RuleHealthPresentation::statusSymbol(const RuleHealthReport &report)
{
    // Danger has to be asked first, since needsAttention is true for it as well and would pick the
    // warning symbol.
    if (severity(report) == RuleHealthSeverity::danger) return u"exclamationmark.octagon.fill"_s;
    if (needsAttention(report)) return u"exclamationmark.triangle.fill"_s;
    return u"checkmark.circle.fill"_s;
}

QString RuleHealthPresentation::statusTint(const RuleHealthReport &report)
{
    // The same order of tests as in statusSymbol; the two must change together, or a row's symbol
    // and colour would disagree.
    if (severity(report) == RuleHealthSeverity::danger) return u"danger"_s;
    if (needsAttention(report)) return u"warning"_s;
    return u"accent"_s;
}

QVariantList RuleHealthPresentation::cards(ZavikLanguage language) const
{
    const auto phrase = [language](const QString &source) { return ZavikLocalizer::phrase(source, language); };
    // Each count is used twice below, as the number shown and to choose the tint: a card with 0
    // keeps the accent colour.
    const qsizetype attention = needsAttentionCount();
    const qsizetype danger = dangerCount();
    return {
        card(phrase(u"规则总数"_s), reports ? reports->size() : 0, u"list.bullet.rectangle"_s, u"accent"_s),
        card(phrase(u"健康"_s), healthyCount(), u"checkmark.circle"_s, u"accent"_s),
        card(phrase(u"需要注意"_s), attention, u"exclamationmark.triangle"_s, attention > 0 ? u"warning"_s : u"accent"_s),
        card(phrase(u"高风险"_s), danger, u"exclamationmark.octagon"_s, danger > 0 ? u"danger"_s : u"accent"_s),
    };
}

QVariantList RuleHealthPresentation::rows(ZavikLanguage language) const
{
    QVariantList result;
    if (!reports) return result;
    for (const RuleHealthReport &report : *reports) {
        QVariantList issues;
        for (const RuleHealthIssue &issue : displayedIssues(report)) {
            // The id is made of the issue's content: severity value 1, title A and detail B give
            // 1-A-B. Title and detail are filled in by one call, so a percent sign with a digit
            // inside the title is not taken for a placeholder.
            issues.append(QVariantMap{
                {u"id"_s, u"%1-%2-%3"_s.arg(int(issue.severity)).arg(issue.title, issue.detail)},
                {u"title"_s, issue.title},
                {u"detail"_s, issue.detail},
                {u"systemImage"_s, issue.systemImage},
                {u"tint"_s, severityTint(issue.severity)},
            });
        }
        // Symbol and tint are judged on all the issues of the report, not just on those picked for
        // display above.
        result.append(QVariantMap{
            {u"ruleId"_s, report.ruleID.toString(QUuid::WithoutBraces)},
            {u"ruleName"_s, report.ruleName},
            {u"isPaused"_s, !report.isEnabled},
            {u"statusSymbol"_s, statusSymbol(report)},
            {u"statusTint"_s, statusTint(report)},
            {u"countsText"_s, ZavikLocalizer::phrase(u"命中 %d · 生效 %d"_s, language,
                                                     {qlonglong(report.matchedCount), qlonglong(report.effectiveMatchedCount)})},
            {u"issues"_s, issues},
        });
    }
    return result;
}

QVariantMap RuleHealthPresentation::values(ZavikLanguage language) const
{
    // While the check runs, checking is true and hasReports is false. A finished check that found
    // no rules gives false for both, which tells the empty state from the waiting one.
    return {
        {u"checking"_s, isChecking()},
        {u"hasReports"_s, reports && !reports->isEmpty()},
        {u"cards"_s, cards(language)},
        {u"rows"_s, rows(language)},
        {u"texts"_s, texts(language)},
    };
}

QVariantMap RuleHealthPresentation::texts(ZavikLanguage language)
{
    const auto phrase = [language](const QString &source) { return ZavikLocalizer::phrase(source, language); };
    return {
        {u"title"_s, phrase(u"规则健康检查"_s)},
        {u"subtitle"_s, phrase(u"一次检查所有规则的条件完整性、命中范围、优先级遮挡和后台风险。"_s)},
        {u"recheckHelp"_s, phrase(u"重新检查"_s)},
        {u"closeHelp"_s, phrase(u"关闭"_s)},
        {u"checking"_s, phrase(u"正在检查规则"_s)},
        {u"checkingDetail"_s, phrase(u"检查全部规则的条件、优先级和后台风险。"_s)},
        {u"emptyTitle"_s, phrase(u"还没有规则"_s)},
        {u"emptyMessage"_s, phrase(u"添加规则后即可检查条件完整性、优先级和后台风险。"_s)},
        {u"paused"_s, phrase(u"已暂停"_s)},
        {u"noIssues"_s, phrase(u"未发现需要处理的问题"_s)},
        {u"footer"_s, phrase(u"健康检查只读取当前规则和扫描缓存，不会移动或修改文件。"_s)},
        {u"done"_s, phrase(u"完成"_s)},
    };
}

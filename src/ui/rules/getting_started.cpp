/*
 * Works out the guide's step, whether it shows, which rule its last step opens and what the card
 * holds. It keeps no state: each answer comes from the arguments alone, so a caller has to ask
 * again when they change. The numbers that step returns are also the indexes of guideSteps and the
 * limits that shouldShow and card test, so adding or moving a step means changing all of these
 * together.
 */
#include "ui/rules/getting_started.h"

#include "model/zavik_localizer.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// title and icon are shown for all steps at once; headline, detail and action only for the current
// one, whose icon also serves as the button's symbol.
struct GuideStep {
    const char16_t *title;
    const char16_t *icon;
    const char16_t *headline;
    const char16_t *detail;
    const char16_t *action;
};

constexpr std::array<GuideStep, 4> guideSteps{{
    {u"选择文件夹", u"folder", u"先选择要整理的文件夹", u"Zavik 只会查看你主动选择的文件夹。", u"选择文件夹"},
    {u"检查规则", u"slider.horizontal.3", u"接下来创建第一条规则", u"描述哪些文件需要怎样整理，之后仍可随时修改。",
     u"新建规则"},
    {u"扫描预览", u"magnifyingglass", u"先扫描预览，不会改动文件", u"扫描只生成预览，不会移动、重命名或删除文件。",
     u"扫描预览"},
    {u"确认执行", u"checkmark.seal", u"检查结果后再确认执行", u"逐项检查 Dry Run，确认无误后再执行整理。",
     u"查看 Dry Run"},
}};

constexpr int scanStep = 2;

} // namespace

int GettingStarted::step(bool hasFolders, bool hasRules, bool hasCompletedInitialScan)
{
    // The first thing missing decides: with rules and a finished scan but no folder, the step is 0
    // again.
    if (!hasFolders) return 0;
    if (!hasRules) return 1;
    return hasCompletedInitialScan ? 3 : 2;
}

bool GettingStarted::hasOwnOrganising(const QList<OperationLog> &logs)
{
    return std::ranges::any_of(logs, [](const OperationLog &log) { return !log.isAutomaticTrashDeletion(); });
}

bool GettingStarted::shouldShow(bool hasOrganised, int step, bool hasPlans)
{
    if (hasOrganised) return false;
    if (step < 3) return true;
    return hasPlans;
}

std::optional<OrganizationRule> GettingStarted::reviewFirstRule(const QList<OrganizationRule> &rules,
                                                                const QList<OrganizationPlan> &plans)
{
    // The plans supply ids only; the rule handed back is the one in `rules`, whose order and
    // isEnabled decide. If A is disabled with plans and B enabled without, B is returned.
    QSet<QUuid> planned;
    for (const OrganizationPlan &plan : plans)
        if (plan.rule) planned.insert(plan.rule->id);
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled && planned.contains(rule.id)) return rule;
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled) return rule;
    if (rules.isEmpty()) return std::nullopt;
    return rules.first();
}

QVariantMap GettingStarted::card(int step, bool isScanning, ZavikLanguage language)
{
    // Anything past the scan step reads as the review step, as the button does.
    const int current = step >= 0 && step < scanStep + 1 ? step : 3;
    const auto phrase = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    QStringList titles, icons;
    for (const GuideStep &each : guideSteps) {
        titles.append(phrase(each.title));
        icons.append(QString::fromUtf16(each.icon));
    }
    // The index is 0 to 3 here, a negative step such as -1 having become 3 as well, so at() stays
    // inside the table.
    const GuideStep &shown = guideSteps.at(current);
    const bool scanning = current == scanStep && isScanning;
    return {
        {QStringLiteral("step"), current},
        {QStringLiteral("stepTitles"), titles},
        {QStringLiteral("stepIcons"), icons},
        {QStringLiteral("title"), phrase(shown.headline)},
        {QStringLiteral("detail"), phrase(shown.detail)},
        {QStringLiteral("actionTitle"), scanning ? phrase(u"扫描中") : phrase(shown.action)},
        // While it runs, the symbol that turns is the circular arrow of the header's scan button.
        {QStringLiteral("actionSymbol"), scanning ? QStringLiteral("arrow.clockwise") : QString::fromUtf16(shown.icon)},
        {QStringLiteral("actionEnabled"), !scanning},
        {QStringLiteral("busy"), scanning},
    };
}

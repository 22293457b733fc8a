#include "engine/rule_value_check.h"

#include "engine/action_kind_groups.h"
#include "engine/engine_text.h"
#include "engine/plan_paths.h"
#include "engine/rule_engine.h"
#include "engine/rule_pattern.h"
#include "model/zavik_localizer.h"

#include <cmath>

namespace {

using Kind = RuleValueProblem::Kind;

// Patterns and names are listed whole: a pattern may hold commas of its own.
const QString listSeparator = QStringLiteral(" · ");

// An unused value is quoted by its first line, cut short: it may be a whole script.
QString quotedStart(const QString &value)
{
    constexpr qsizetype longest = 40;
    const QString line = value.section(QLatin1Char('\n'), 0, 0).trimmed();
    const bool cut = line.size() > longest || line.size() < value.size();
    return cut ? line.left(longest).trimmed() + QChar(0x2026) : line;
}

} // namespace

std::optional<RuleValueProblem> conditionValueProblem(RuleConditionKind kind, const QString &value)
{
    const QStringList values = RuleEngine::conditionValues(kind, value);
    if (values.isEmpty()) return std::nullopt;
    if (isNumericKind(kind)) {
        // nan and infinity are words, not amounts: they read as no number at all, whatever their sign.
        const std::optional<double> number = zavik::engine::plainNumber(values.constFirst());
        if (!number || !std::isfinite(*number)) return RuleValueProblem{Kind::notANumber, {}};
        if (!zavik::engine::conditionNumber(values.constFirst())) return RuleValueProblem{Kind::negativeNumber, {}};
        return std::nullopt;
    }
    QStringList faulty;
    if (kind == RuleConditionKind::nameMatchesRegex) {
        for (const QString &pattern : values)
            if (!zavik::engine::compiledRulePattern(pattern).isValid()) faulty.append(pattern);
        if (!faulty.isEmpty()) return RuleValueProblem{Kind::invalidPatterns, faulty};
    } else if (kind == RuleConditionKind::category) {
        // Matching knows the stored names only; the editor stores them for names typed in the interface's
        // language, but a value from elsewhere (a package, an older version) may hold any name.
        for (const QString &name : values)
            if (!RuleEngine::storedCategory(name)) faulty.append(name);
        if (!faulty.isEmpty()) return RuleValueProblem{Kind::unknownCategories, faulty};
    }
    return std::nullopt;
}

std::optional<RuleValueProblem> actionValueProblem(RuleActionKind kind, const QString &value)
{
    // Without a folder a move or copy lands in the watched folder itself, pulling files up out of their
    // subfolders; archives and ZIPs have folders of their own.
    if ((kind == RuleActionKind::moveToFolder || kind == RuleActionKind::copyToFolder) &&
        zavik::engine::relativeFolderValue(value).isEmpty())
        return RuleValueProblem{Kind::missingDestination, {}};
    // What another kind left behind, a folder say, is shown for what it is: not what this step does.
    if (!zavik::engine::takesValue(kind) && !value.trimmed().isEmpty())
        return RuleValueProblem{Kind::unusedValue, {value.trimmed()}};
    if (kind == RuleActionKind::renameWithTemplate) {
        // A folder kept from a move, say: the rename would flatten it into a name and pull files up out of
        // their subfolders.
        if (value.contains(QLatin1Char('/'))) return RuleValueProblem{Kind::folderRenameTemplate, {}};
        // Every file renamed alike is numbered apart, its own name lost.
        if (RuleEngine::isFixedRenameTemplate(value)) return RuleValueProblem{Kind::fixedRenameTemplate, {}};
    }
    return std::nullopt;
}

bool actionStepRuns(RuleActionKind kind, const QString &value)
{
    const std::optional<RuleValueProblem> problem = actionValueProblem(kind, value);
    return !problem || problem->isCaution();
}

QString ruleValueProblemReason(const RuleValueProblem &problem, ZavikLanguage language)
{
    const auto phrase = [language](const char *source, const QVariantList &arguments = {}) {
        return ZavikLocalizer::phrase(QString::fromUtf8(source), language, arguments);
    };
    switch (problem.kind) {
    case Kind::notANumber:
        return phrase("请输入纯数字，例如 30、500 或 %@。", {zavik::engine::exampleFraction(language)});
    case Kind::negativeNumber:
        return phrase("不能为负数，请输入 0 或更大的数字。");
    case Kind::invalidPatterns:
        return phrase("无法解析：%@。这些值不会命中文件。", {problem.values.join(listSeparator)});
    case Kind::unknownCategories:
        return phrase("不是文件类别：%@", {problem.values.join(listSeparator)});
    case Kind::missingDestination:
        return phrase("移动或复制动作需要明确目标文件夹。");
    case Kind::fixedRenameTemplate:
        return phrase("模板中没有占位符，每个文件都会得到同一个名称。请加入 {name} 或 {date}。");
    case Kind::folderRenameTemplate:
        return phrase("模板中含有“/”，它指向文件夹，而重命名只改变名称。请去掉“/”，或改用移动动作。");
    case Kind::unusedValue:
        return phrase("此动作不使用值；清除“%@”后此步骤才会执行。", {quotedStart(problem.values.value(0))});
    }
    Q_UNREACHABLE();
    return QString();
}

QStringList ruleValueProblemLines(const OrganizationRule &rule, ZavikLanguage language)
{
    QStringList lines;
    const auto add = [&](const QString &kindValue, const std::optional<RuleValueProblem> &problem) {
        if (!problem) return;
        lines.append(ZavikLocalizer::phrase(
            QStringLiteral("%@：%@"), language,
            {ZavikLocalizer::phrase(kindValue, language), ruleValueProblemReason(*problem, language)}));
    };
    for (const RuleCondition &condition : RuleEngine::conditionList(rule))
        add(zavik::rawValue(condition.kind), conditionValueProblem(condition.kind, condition.value));
    for (const RuleActionStep &step : RuleEngine::actionPipeline(rule))
        add(zavik::rawValue(step.kind), actionValueProblem(step.kind, step.value));
    return lines;
}

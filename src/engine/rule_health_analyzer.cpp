/*
 * Works out what is wrong with each rule and how it fares against the scanned files.
 * structuralIssues judges a rule on its own, while analyze prepares the enabled rules once, runs
 * the files through them in list order and keeps its tallies by each rule's position in the full
 * list. The two results meet in one report per rule, and severity and needsAttention reduce such a
 * report to a single answer. List order matters, because an earlier rule can claim a file before a
 * later one. The pattern probes point into the prepared rules, so those must be complete before
 * the probes are made.
 */
#include "engine/rule_health_analyzer.h"

#include "engine/plan_paths.h"
#include "engine/rule_pattern.h"
#include "engine/rule_value_check.h"
#include "model/zavik_localizer.h"
#include "platform/folder_keys.h"

namespace {

using Severity = RuleHealthSeverity;

// Treats a numeric kind other than the two size limits as a number of days. It picks the wording
// for a negative number, so a numeric kind in another unit has to be ruled out here too.
bool isDayKind(RuleConditionKind kind)
{
    return isNumericKind(kind) && kind != RuleConditionKind::largerThanMB && kind != RuleConditionKind::smallerThanMB;
}

// The kinds for which structuralIssues reports an empty value as missing automation content.
bool isAutomation(RuleActionKind kind)
{
    return kind == RuleActionKind::runShellScript || kind == RuleActionKind::runAppleScript ||
           kind == RuleActionKind::runJavaScriptAutomation || kind == RuleActionKind::runShortcut;
}

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// One compiled pattern of a rule, tried on every counted name until it first gives up on one.
struct PatternProbe {
    qsizetype position; // of the rule in the list
    // Not owned: it points into a prepared rule's compiled condition, which must stay alive and
    // unchanged while the probe is used.
    const QRegularExpression *expression;
    QString pattern;
    // Once set it stays set, and analyze stops trying this pattern on further files.
    bool gaveUp = false;
};

// Pairs each expression with the pattern text at the same index, so the two lists of a condition
// must run in parallel. A condition without expressions adds no probe.
void addProbes(QList<PatternProbe> &probes, qsizetype position, const QList<RuleEngine::CompiledCondition> &conditions)
{
    for (const RuleEngine::CompiledCondition &condition : conditions)
        for (qsizetype i = 0; i < condition.regularExpressions.size(); ++i)
            probes.append(PatternProbe{position, &condition.regularExpressions.at(i), condition.patterns.at(i)});
}

} // namespace

RuleHealthAnalyzer::RuleHealthAnalyzer(ContentSearchIndex contentSearchIndex, QHash<QUrl, QStringList> tagNamesByURL,
                                       QSet<QUrl> duplicateFileURLs, ZavikLanguage language, RuleEngine::Clock now)
    : m_contentSearchIndex(std::move(contentSearchIndex)), m_tagNamesByURL(std::move(tagNamesByURL)),
      m_duplicateFileURLs(std::move(duplicateFileURLs)), m_language(language), m_now(std::move(now))
{
}

QString RuleHealthAnalyzer::translated(const char *sourcePhrase) const
{
    return ZavikLocalizer::phrase(fromUtf8(sourcePhrase), m_language);
}

// Translate the format, fill it in the language's locale, then look the filled text up once more.
QString RuleHealthAnalyzer::formatted(const char *sourcePhrase, const QVariantList &arguments) const
{
    return ZavikLocalizer::phrase(ZavikLocalizer::phrase(fromUtf8(sourcePhrase), m_language, arguments), m_language);
}

// Needs no files, so analyze calls it for paused rules as well. Issues come out in a fixed order:
// name, conditions, condition groups, actions, background permission.
QList<RuleHealthIssue> RuleHealthAnalyzer::structuralIssues(const OrganizationRule &rule) const
{
    QList<RuleHealthIssue> issues;
    const auto add = [&](QString title, QString detail, const char *image, Severity severity) {
        issues.append(RuleHealthIssue{std::move(title), std::move(detail), fromUtf8(image), severity});
    };
    // The title must arrive translated, but the detail is translated here. A detail that is
    // already final text, such as a problem's reason, goes through add instead.
    const auto warn = [&](QString title, const char *detail, const char *image) {
        add(std::move(title), translated(detail), image, Severity::warning);
    };

    if (rule.name.trimmed().isEmpty())
        warn(translated("规则名称为空"), "补充名称后更容易在 Dry Run、日志和菜单栏中识别这条规则。",
             "text.badge.exclamationmark");

    for (const RuleCondition &condition : RuleEngine::conditionList(rule)) {
        // This kind is answered from the file's context without reading a value, so an empty value
        // is no problem here.
        if (condition.kind == RuleConditionKind::isDuplicateFile) continue;
        const QString value = condition.value.trimmed();
        const QString kindName = ZavikLocalizer::phrase(zavik::rawValue(condition.kind), m_language);
        // The value was trimmed, so one made only of spaces counts as empty. It gets this one
        // issue, and the value check below is skipped.
        if (value.isEmpty()) {
            warn(formatted("%@ 条件缺少值", {kindName}), "空条件不会命中文件，补全后再执行整理。",
                 "exclamationmark.triangle");
            continue;
        }
        // At most one problem comes back for a condition, so a condition adds at most one issue.
        const std::optional<RuleValueProblem> problem = conditionValueProblem(condition.kind, value);
        if (!problem) continue;
        switch (problem->kind) {
        case RuleValueProblem::Kind::invalidPatterns:
            // Only the first three bad patterns are named, to keep the text short: with a, b, c, d
            // and e unreadable, the message lists a、b、c.
            add(translated("正则表达式无效"),
                formatted("无法解析：%@。这些值不会命中文件。", {problem->values.mid(0, 3).join(QChar(0x3001))}),
                "text.badge.xmark", Severity::warning);
            break;
        case RuleValueProblem::Kind::notANumber:
            add(formatted("%@ 需要数字", {kindName}), ruleValueProblemReason(*problem, m_language), "number",
                Severity::warning);
            break;
        case RuleValueProblem::Kind::negativeNumber:
            // Neither a negative age nor a negative size has a meaning: such a condition can never match.
            warn(formatted("%@ 不能为负数", {kindName}),
                 isDayKind(condition.kind) ? "负数天数永远不会命中文件，请输入 0 或更大的数字。"
                                           : "负数大小永远不会命中文件，请输入 0 或更大的数字。",
                 "number");
            break;
        case RuleValueProblem::Kind::unknownCategories:
            add(translated("未知文件类别"), ruleValueProblemReason(*problem, m_language), "questionmark.circle",
                Severity::warning);
            break;
        case RuleValueProblem::Kind::missingDestination:
        case RuleValueProblem::Kind::fixedRenameTemplate:
        case RuleValueProblem::Kind::folderRenameTemplate:
        case RuleValueProblem::Kind::unusedValue:
            break; // actions only
        }
    }

    // Counts filled groups too, so the number is the group's place in the rule, starting at 1: if
    // only the second of three groups is empty, the issue names group 2.
    int groupNumber = 0;
    for (const RuleConditionGroup &group : rule.conditionGroups) {
        ++groupNumber;
        if (group.conditions.isEmpty())
            warn(formatted("条件组 %d 为空", {groupNumber}), "空条件组永远不会满足，请添加条件或移除该条件组。",
                 "square.stack.3d.up.slash");
    }

    // The rule's own action is step 1 and the extra steps follow it. Only kind and value are read
    // below, so a null id is enough for the first one.
    QList<RuleActionStep> steps{RuleActionStep{QUuid(), rule.actionKind, rule.actionValue}};
    steps.append(rule.actionSteps);
    for (int position = 1; position <= steps.size(); ++position) {
        const RuleActionStep &step = steps.at(position - 1);
        // A lone action is simply called the action. With one extra step there are two entries,
        // labelled as steps 1 and 2.
        const QString label = steps.size() == 1 ? translated("动作")
                                                : ZavikLocalizer::phrase(fromUtf8("第 %d 步"), m_language, {position});
        const QString value = step.value.trimmed();
        // A problem found here takes precedence: the checks for an empty tag name or empty
        // automation content run only when there is none.
        if (const std::optional<RuleValueProblem> problem = actionValueProblem(step.kind, value)) {
            const QString reason = ruleValueProblemReason(*problem, m_language);
            switch (problem->kind) {
            case RuleValueProblem::Kind::fixedRenameTemplate:
                add(formatted("%@会让所有文件同名", {label}), reason, "textformat", Severity::warning);
                break;
            case RuleValueProblem::Kind::folderRenameTemplate:
                add(formatted("%@的模板指向文件夹", {label}), reason, "folder.badge.questionmark", Severity::warning);
                break;
            case RuleValueProblem::Kind::unusedValue:
                add(formatted("%@不使用所填的值", {label}), reason, "info.circle", Severity::warning);
                break;
            case RuleValueProblem::Kind::missingDestination:
                add(formatted("%@目标为空", {label}), reason, "folder.badge.questionmark", Severity::warning);
                break;
            case RuleValueProblem::Kind::notANumber:
            case RuleValueProblem::Kind::negativeNumber:
            case RuleValueProblem::Kind::invalidPatterns:
            case RuleValueProblem::Kind::unknownCategories:
                break; // conditions only
            }
        } else if (step.kind == RuleActionKind::assignFinderTag) {
            if (value.isEmpty())
                warn(formatted("%@缺少 Finder 标签名称", {label}), "请填写要写入文件的 macOS Finder 标签名称。", "tag");
        } else if (isAutomation(step.kind)) {
            if (value.isEmpty())
                warn(formatted("%@缺少自动化内容", {label}), "请填写脚本内容或快捷指令名称。", "terminal");
        }
    }

    // All three must hold: background runs are allowed, the policy permits risky actions, and the
    // rule really has one. This is the one issue here rated danger.
    if (rule.allowsBackgroundExecution &&
        rule.backgroundExecutionPolicy == RuleBackgroundExecutionPolicy::allowRiskyActions &&
        rule.hasHighRiskBackgroundAction())
        add(translated("后台允许高风险动作"),
            translated("监听命中后会直接执行废纸篓、永久删除或自动化动作，请确认条件足够精确。"),
            "exclamationmark.octagon", Severity::danger);
    return issues;
}

// Counts first, then builds the reports. A paused rule still gets a report, with all its counts at
// zero.
QList<RuleHealthReport> RuleHealthAnalyzer::analyze(const QList<OrganizationRule> &rules,
                                                    const QList<FileRecord> &files,
                                                    const QList<ExclusionRule> &exclusions,
                                                    const zavik::CancellationToken &cancellation) const
{
    const RuleEngine engine(m_contentSearchIndex, m_tagNamesByURL, m_duplicateFileURLs, m_language, m_now);
    const QList<RuleEngine::CompiledExclusion> globalExclusions = engine.compile(exclusions);
    // Folders, by rule id, in which a file counts as already settled for that rule. Files below
    // them are left out of the rule's tallies even when its conditions hold.
    const QHash<QUuid, QStringList> settled = engine.siblingSettledDestinations(rules, files);

    // Keeps the rule's index in the full list, because paused rules are missing from `enabled`. If
    // rule 0 is paused, the first entry has position 1 and its tallies go to index 1.
    struct Counted {
        qsizetype position;
        RuleEngine::PreparedRule prepared;
        QSet<QString> settled;
    };
    QList<Counted> enabled;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (!rules.at(i).isEnabled) continue;
        // A rule without an entry gets an empty list, so no file is skipped on its account.
        const QStringList destinations = settled.value(rules.at(i).id);
        enabled.append(
            Counted{i, engine.prepare(rules.at(i)), QSet<QString>(destinations.cbegin(), destinations.cend())});
    }

    QList<PatternProbe> probes; // built once `enabled` no longer moves
    // Iterating through as_const keeps the list from detaching, so the addresses taken are those
    // of the elements held in `enabled`.
    for (const Counted &rule : std::as_const(enabled)) {
        addProbes(probes, rule.position, rule.prepared.compiled.conditions);
        for (const RuleEngine::CompiledConditionGroup &group : rule.prepared.compiled.conditionGroups)
            addProbes(probes, rule.position, group.conditions);
    }

    zavik::FolderKeys keys; // the settled folders are keys: a file's folder is compared by its own
    // All three are indexed by position in `rules`. A counted match is either effective or
    // intercepted, so matched is always the sum of the other two.
    QList<qint64> matched(rules.size(), 0);
    QList<qint64> effective(rules.size(), 0);
    QList<qint64> intercepted(rules.size(), 0);
    for (const FileRecord &file : files) {
        // Checked once per file. Partial tallies are dropped, since they would understate the
        // matches.
        if (cancellation.isCancelled()) return {};
        const FileEvaluationContext context = engine.evaluationContext(file);
        // A globally excluded file counts for no rule, and no pattern is tried on it.
        if (engine.matches(file, context, globalExclusions)) continue;
        // Patterns are tried apart from the rule matching below, which can stop before it reaches
        // a regex condition. A pattern that gives up is therefore noticed even when another
        // condition had already decided the rule.
        for (PatternProbe &probe : probes)
            if (!probe.gaveUp)
                probe.gaveUp = zavik::engine::rulePatternMatch(*probe.expression, context.composedName) ==
                               zavik::engine::PatternMatch::limitReached;
        // Belongs to one file: set once a stop-after-match rule has taken it, and never cleared
        // while the remaining rules are tried.
        bool claimed = false;
        for (const Counted &rule : std::as_const(enabled)) {
            const RuleEngine::CompiledRule &compiled = rule.prepared.compiled;
            // A rule skipped here leaves `claimed` alone, so a stop rule that excludes the file,
            // or finds it settled, does not block the rules after it.
            if (!engine.matches(file, context, compiled) || engine.matches(file, context, compiled.exclusions) ||
                zavik::engine::isUnderAny(keys.key(context.parentDirectoryPath), rule.settled))
                continue;
            ++matched[rule.position];
            // Say A, B and C all match and A stops after a match: A counts as effective, B and C
            // as intercepted. If only B stops, A and B are effective and C is intercepted.
            if (claimed) {
                ++intercepted[rule.position];
            } else {
                ++effective[rule.position];
                claimed = compiled.rule.conflictStrategy == RuleConflictStrategy::stopAfterMatch;
            }
        }
    }

    QList<RuleHealthReport> reports;
    reports.reserve(rules.size());
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const OrganizationRule &rule = rules.at(i);
        QList<RuleHealthIssue> issues = structuralIssues(rule);
        const auto add = [&](QString title, QString detail, const char *image, Severity severity) {
            issues.append(RuleHealthIssue{std::move(title), std::move(detail), fromUtf8(image), severity});
        };
        if (!rule.isEnabled) {
            // A paused rule was never counted, so remarks about matches or interception would mean
            // nothing for it.
            add(translated("规则已暂停"), translated("暂停的规则不会参与 Dry Run 或后台监听。"), "pause.circle",
                Severity::info);
        } else {
            // With no files at all, zero matches says nothing about the rule, so the missing scan
            // is reported instead.
            if (files.isEmpty())
                add(translated("暂无扫描结果"),
                    translated("先扫描已启用文件夹，健康检查才能评估命中范围和规则优先级。"),
                    "externaldrive.badge.questionmark", Severity::info);
            else if (matched.at(i) == 0)
                add(translated("当前没有命中文件"), translated("规则结构有效，但当前扫描结果中没有文件满足条件。"),
                    "scope", Severity::info);
            if (intercepted.at(i) >= 1)
                add(translated("存在优先级拦截"),
                    formatted("有 %d 个文件命中更高优先级的停止规则，当前规则不会处理这些文件。", {intercepted.at(i)}),
                    "arrow.up.arrow.down.circle", Severity::warning);
            // Gathers the patterns of this rule that gave up on at least one file, including those
            // inside condition groups.
            QStringList gaveUp;
            for (const PatternProbe &probe : std::as_const(probes))
                if (probe.position == i && probe.gaveUp) gaveUp.append(probe.pattern);
            if (!gaveUp.isEmpty())
                add(translated("正则表达式过于复杂"),
                    formatted("匹配时超出计算上限：%@。受影响的文件按未命中处理，取反的条件也不成立。",
                              {gaveUp.mid(0, 3).join(QChar(0x3001))}),
                    "hourglass", Severity::warning);
        }
        // The placeholder goes only into the report; a name that is not blank is passed on
        // untrimmed.
        const QString name = rule.name.trimmed().isEmpty() ? translated("未命名规则") : rule.name;
        // Moves the issues out, so nothing may be added for this rule after this point.
        reports.append(RuleHealthReport{rule.id, name, rule.isEnabled, matched.at(i), effective.at(i),
                                        intercepted.at(i), std::move(issues)});
    }
    return reports;
}

RuleHealthSeverity RuleHealthAnalyzer::severity(const RuleHealthReport &report)
{
    // Starting at info covers a report without issues. The maximum relies on the severities being
    // declared from mildest to worst.
    Severity highest = Severity::info;
    for (const RuleHealthIssue &issue : report.issues)
        highest = std::max(highest, issue.severity);
    return highest;
}

// A rule that is merely paused or currently without matches carries only info remarks from those
// checks, so they do not flag it.
bool RuleHealthAnalyzer::needsAttention(const RuleHealthReport &report)
{
    return severity(report) != Severity::info;
}

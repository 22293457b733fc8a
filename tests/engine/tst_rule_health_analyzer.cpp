/*
 * Checks the reports that RuleHealthAnalyzer gives on a list of rules. analyze takes the rules in
 * order of priority, the scanned files and the global exclusions, and returns one report per rule
 * with its counts and issues. The helpers build a rule without faults and file records that exist
 * only in memory; each test then spoils the part it is about. Issue titles are compared in full
 * and in order, mostly in Chinese, so changing a text or the order of the checks in the analyzer
 * breaks these tests.
 */
#include "engine/rule_health_analyzer.h"

#include <QTest>

#include <functional>

namespace {

using Edit = std::function<void(OrganizationRule &)>;

// Each call gives a fresh analyzer, so nothing can carry over from one analysis to the next.
RuleHealthAnalyzer analyzer()
{
    return RuleHealthAnalyzer({}, {}, {}, ZavikLanguage::simplifiedChinese);
}

// The extension is whatever follows the last dot, with its case kept. A name without a dot ends up
// whole in that field, as happens to the long name in judgesPatternsOnEveryName.
FileRecord record(const QString &name)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(QStringLiteral("/w/") + name);
    file.name = name;
    file.fileExtension = name.section(QLatin1Char('.'), -1);
    file.folderURL = QUrl::fromLocalFile(QStringLiteral("/w"));
    return file;
}

// Names run from f0.pdf to one below count; the exclusion test relies on there being an f0.
QList<FileRecord> pdfs(int count)
{
    QList<FileRecord> files;
    for (int i = 0; i < count; ++i)
        files.append(record(QStringLiteral("f%1.pdf").arg(i)));
    return files;
}

// A rule that matches each PDF and has no structural fault, as the "healthy" row confirms. By
// default it stops further matching, so it keeps the files it matches from the rules after it.
OrganizationRule tagRule(const QString &name, RuleConflictStrategy strategy = RuleConflictStrategy::stopAfterMatch)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("pdf");
    rule.actionKind = RuleActionKind::assignLocalTag;
    rule.actionValue = QStringLiteral("t");
    rule.conflictStrategy = strategy;
    return rule;
}

// The order is matched, effective, intercepted. In the expectations below the last two add up to
// the first: a matched file is either handled by the rule or taken by an earlier one.
QList<qint64> counts(const RuleHealthReport &report)
{
    return {report.matchedCount, report.effectiveMatchedCount, report.interceptedCount};
}

// Keeps the order of the report, so comparing the list checks the order of the issues as well.
QStringList titles(const RuleHealthReport &report)
{
    QStringList list;
    for (const RuleHealthIssue &issue : report.issues)
        list.append(issue.title);
    return list;
}

RuleCondition condition(RuleConditionKind kind, const QString &value)
{
    return RuleCondition{QUuid::createUuid(), kind, value, false};
}

} // namespace

class TestRuleHealthAnalyzer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsMatchesAndInterceptions()
    {
        const QList<FileRecord> files = pdfs(10);
        // Both rules match the ten files, but A comes first and stops there, which leaves B with
        // 10 matched, 0 effective and 10 intercepted.
        auto reports = analyzer().analyze({tagRule("A"), tagRule("B")}, files, {});
        QCOMPARE(counts(reports.at(0)), (QList<qint64>{10, 10, 0}));
        QCOMPARE(counts(reports.at(1)), (QList<qint64>{10, 0, 10}));
        QCOMPARE(titles(reports.at(1)), QStringList{"存在优先级拦截"});
        QCOMPARE(reports.at(1).issues.at(0).detail,
                 QStringLiteral("有 10 个文件命中更高优先级的停止规则，当前规则不会处理这些文件。"));
        QCOMPARE(reports.at(1).issues.at(0).severity, RuleHealthSeverity::warning);

        // Once A lets matching continue, B handles the ten files too and the warning disappears.
        reports = analyzer().analyze({tagRule("A", RuleConflictStrategy::continueMatching), tagRule("B")}, files, {});
        QCOMPARE(counts(reports.at(1)), (QList<qint64>{10, 10, 0}));
        QVERIFY(reports.at(1).issues.isEmpty());

        OrganizationRule paused = tagRule("P");
        paused.isEnabled = false;
        // The paused rule stands first and would take the files if it counted. It matches nothing
        // and claims nothing, so A still handles all ten.
        reports = analyzer().analyze({paused, tagRule("A"), tagRule("B")}, files, {});
        QCOMPARE(counts(reports.at(0)), (QList<qint64>{0, 0, 0}));
        QCOMPARE(titles(reports.at(0)), QStringList{"规则已暂停"});
        QVERIFY(!reports.at(0).isEnabled);
        QCOMPARE(counts(reports.at(1)), (QList<qint64>{10, 10, 0}));
    }

    void honoursExclusions()
    {
        QList<FileRecord> files = pdfs(3);
        files.append(record(QStringLiteral("draft.pdf")));
        OrganizationRule a = tagRule("A");
        a.exclusions = {{QUuid::createUuid(), true, ExclusionKind::nameContains, QStringLiteral("draft")}};
        const QList<ExclusionRule> global{
            {QUuid::createUuid(), true, ExclusionKind::nameContains, QStringLiteral("f0")}};
        // Four files go in: f0, f1, f2 and draft. The global exclusion removes f0 for both rules
        // and A's own removes draft, which leaves A with f1 and f2. B matches f1, f2 and draft,
        // loses the first two to A and handles one.
        const auto reports = analyzer().analyze({a, tagRule("B")}, files, global);
        // f0 counts for no rule; the draft counts for B only and is not claimed by A.
        QCOMPARE(counts(reports.at(0)), (QList<qint64>{2, 2, 0}));
        QCOMPARE(counts(reports.at(1)), (QList<qint64>{3, 1, 2}));
    }

    void reportsScanObservations()
    {
        OrganizationRule paused = tagRule("P");
        paused.isEnabled = false;
        auto reports = analyzer().analyze({tagRule("A"), paused}, {}, {});
        // With no files at all, the report says that there is no scan result yet. The next case
        // has a file that does not match and gets a different title, so the two situations can be
        // told apart.
        QCOMPARE(titles(reports.at(0)), QStringList{"暂无扫描结果"});
        QCOMPARE(titles(reports.at(1)), QStringList{"规则已暂停"});
        reports = analyzer().analyze({tagRule("A")}, {record(QStringLiteral("a.txt"))}, {});
        QCOMPARE(titles(reports.at(0)), QStringList{"当前没有命中文件"});
        QVERIFY(analyzer().analyze({}, pdfs(1), {}).isEmpty());

        zavik::CancellationToken token;
        // A cancelled analysis returns no reports instead of some of them, which looks the same as
        // analysing no rules.
        token.cancel();
        QVERIFY(analyzer().analyze({tagRule("A")}, pdfs(1), {}, token).isEmpty());
    }

    void judgesPatternsOnEveryName()
    {
        // The first name needs \w to match letters beyond ASCII. The second, forty times "a" and
        // then "!", makes nested repetitions try a vast number of splits before they can fail.
        const QList<FileRecord> files{record(QStringLiteral("报告.pdf")),
                                      record(QString(40, QLatin1Char('a')) + QLatin1Char('!'))};
        // Lets matching continue, so that the Chinese name is still free for the second rule.
        OrganizationRule unicode = tagRule("U", RuleConflictStrategy::continueMatching);
        unicode.conditionKind = RuleConditionKind::nameMatchesRegex;
        unicode.conditionValue = QStringLiteral(R"(^\w+\.pdf$)");
        OrganizationRule runaway = tagRule("R");
        runaway.conditionKind = RuleConditionKind::nameMatchesRegex;
        // Two patterns in one value, divided by a full-width semicolon. The issue has to name
        // both, since each of them gives up on the long name.
        runaway.conditionValue = QStringLiteral(R"((a+)+$；^(\w+\s?)*$)");
        runaway.isConditionNegated = true;
        const auto reports = analyzer().analyze({unicode, runaway}, files, {});
        QCOMPARE(counts(reports.at(0)), (QList<qint64>{1, 1, 0}));
        QVERIFY(reports.at(0).issues.isEmpty());
        // Negated, the condition holds for the report alone: the name both patterns gave up on is
        // matched neither way, and the rule says so.
        QCOMPARE(counts(reports.at(1)), (QList<qint64>{1, 1, 0}));
        QCOMPARE(titles(reports.at(1)), QStringList{"正则表达式过于复杂"});
        QCOMPARE(reports.at(1).issues.at(0).detail,
                 QStringLiteral(
                     R"(匹配时超出计算上限：(a+)+$、^(\w+\s?)*$。受影响的文件按未命中处理，取反的条件也不成立。)"));
        QCOMPARE(reports.at(1).issues.at(0).severity, RuleHealthSeverity::warning);
    }

    // A rule whose only condition is a negated value that cannot be used counts no file, as its Dry Run lists
    // none; the issue says why.
    void negatedUnusableValuesCountNoFile()
    {
        // The bracket is never closed, so the pattern cannot be compiled. If that simply counted
        // as "no match", the negation would turn it into a match for all three files.
        OrganizationRule rule = tagRule("N");
        rule.conditionKind = RuleConditionKind::nameMatchesRegex;
        rule.conditionValue = QStringLiteral("[abc");
        rule.isConditionNegated = true;
        const auto reports = analyzer().analyze({rule}, pdfs(3), {});
        QCOMPARE(counts(reports.at(0)), (QList<qint64>{0, 0, 0}));
        QCOMPARE(titles(reports.at(0)), (QStringList{"正则表达式无效", "当前没有命中文件"}));
    }

    // Each row holds a change to a healthy rule and the titles it should cause. The paused note
    // that findsStructuralIssues adds to each of them is not listed here.
    void findsStructuralIssues_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        using K = RuleConditionKind;
        using A = RuleActionKind;
        const auto primary = [](K kind, const QString &value) {
            // Captures by value, because the edit runs later in findsStructuralIssues, when kind
            // and value of this call no longer exist.
            return Edit([=](OrganizationRule &r) {
                r.conditionKind = kind;
                r.conditionValue = value;
            });
        };
        const auto action = [](A kind, const QString &value) {
            return Edit([=](OrganizationRule &r) {
                r.actionKind = kind;
                r.actionValue = value;
            });
        };
        QTest::newRow("healthy") << Edit([](OrganizationRule &) {}) << QStringList{};
        QTest::newRow("blank name") << Edit([](OrganizationRule &r) { r.name = QStringLiteral(" \n"); })
                                    << QStringList{"规则名称为空"};
        // A number has to be written with a point and without a unit, so "1,5" and "30 days" are
        // refused, while "1e3" is accepted.
        QTest::newRow("decimal comma") << primary(K::largerThanMB, "1,5") << QStringList{"大于 MB 需要数字"};
        QTest::newRow("unit") << primary(K::modifiedWithinDays, "30 days") << QStringList{"最近修改天数 需要数字"};
        QTest::newRow("exponent passes") << primary(K::smallerThanMB, "1e3") << QStringList{};
        // A blank value is reported as missing, not as a wrong number. The duplicate check in the
        // next row needs no value and may stay blank.
        QTest::newRow("blank size") << primary(K::largerThanMB, " ") << QStringList{"大于 MB 条件缺少值"};
        QTest::newRow("blank duplicate check") << primary(K::isDuplicateFile, "") << QStringList{};
        QTest::newRow("negative size") << primary(K::largerThanMB, "-1") << QStringList{"大于 MB 不能为负数"};
        // Zero is the lowest value allowed; only numbers below it are reported as negative.
        QTest::newRow("zero size passes") << primary(K::smallerThanMB, "0") << QStringList{};
        QTest::newRow("unknown category") << primary(K::category, "图片, Pictures") << QStringList{"未知文件类别"};
        QTest::newRow("stored categories pass") << primary(K::category, "图片|文档") << QStringList{};
        QTest::newRow("pattern with a counted repetition passes")
            << primary(K::nameMatchesRegex, "^[a-z]{3,5}\\.txt$") << QStringList{};
        QTest::newRow("negative age") << primary(K::createdBeforeDays, "-3") << QStringList{"超过创建天数 不能为负数"};
        // NaN has to be turned away as not being a number: a comparison with it is false, so a
        // test for negative values alone would let it through.
        QTest::newRow("nan age") << primary(K::modifiedWithinDays, "NaN") << QStringList{"最近修改天数 需要数字"};
        QTest::newRow("invalid patterns") << primary(K::nameMatchesRegex, "(a|[b;c)") << QStringList{"正则表达式无效"};
        QTest::newRow("valid pattern") << primary(K::nameMatchesRegex, "^a|b$") << QStringList{};
        QTest::newRow("blank condition in a group") << Edit([](OrganizationRule &r) {
            r.conditionGroups = {{QUuid::createUuid(), RuleMatchMode::any, {condition(K::nameContains, "")}}};
        }) << QStringList{"名称包含 条件缺少值"};
        // Groups are counted from 1 in the text, so the empty one at index 1 is called group 2.
        QTest::newRow("empty second group") << Edit([](OrganizationRule &r) {
            r.conditionGroups = {{QUuid::createUuid(), RuleMatchMode::all, {condition(K::nameContains, "a")}},
                                 {QUuid::createUuid(), RuleMatchMode::all, {}}};
        }) << QStringList{"条件组 2 为空"};
        QTest::newRow("move to a slash") << action(A::moveToFolder, "/") << QStringList{"动作目标为空"};
        // Slashes and spaces alone name no folder, so this counts as empty, as "/" does in the row
        // above. Archiving to a folder, in the next row, may leave the value blank.
        QTest::newRow("copy to slashes and spaces") << action(A::copyToFolder, " / / ") << QStringList{"动作目标为空"};
        QTest::newRow("archive without a folder") << action(A::archiveToFolder, "") << QStringList{};
        // The rule's own action is step 1 and actionSteps begin at step 2. The date rename needs
        // no value, so the copy to "/" is the first fault, at step 3.
        QTest::newRow("third step") << Edit([](OrganizationRule &r) {
            r.actionKind = RuleActionKind::moveToFolder;
            r.actionValue = QStringLiteral("PDF");
            r.actionSteps = {{QUuid::createUuid(), A::renameWithDate, ""}, {QUuid::createUuid(), A::copyToFolder, "/"}};
        }) << QStringList{"第 3 步目标为空"};
        QTest::newRow("finder tag") << action(A::assignFinderTag, " ") << QStringList{"动作缺少文件标签名称"};
        // A template without a token gives the same name to each file it is applied to; {name} in
        // a later row makes the result depend on the file.
        QTest::newRow("rename template without a token")
            << action(A::renameWithTemplate, "Resume") << QStringList{"动作会让所有文件同名"};
        QTest::newRow("rename template naming a folder")
            << action(A::renameWithTemplate, "Documents/PDF") << QStringList{"动作的模板指向文件夹"};
        QTest::newRow("rename template with a token passes")
            << action(A::renameWithTemplate, "{name}-old") << QStringList{};
        QTest::newRow("Trash with a folder left from a move")
            << action(A::moveToTrash, "Documents/PDF") << QStringList{"动作不使用所填的值"};
        QTest::newRow("Trash without a value passes") << action(A::moveToTrash, "") << QStringList{};
        QTest::newRow("script") << action(A::runShellScript, "") << QStringList{"动作缺少自动化内容"};
        // The value "t" left by tagRule is cleared, or the report would also complain about a
        // value that the Trash does not use.
        QTest::newRow("risky in the background") << Edit([](OrganizationRule &r) {
            r.actionKind = RuleActionKind::moveToTrash;
            r.actionValue.clear();
            r.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
        }) << QStringList{"后台允许高风险动作"};
        // The same risky policy, but with background execution off it has nothing to act on and is
        // not reported.
        QTest::newRow("risky, background off") << Edit([](OrganizationRule &r) {
            r.actionKind = RuleActionKind::moveToTrash;
            r.actionValue.clear();
            r.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
            r.allowsBackgroundExecution = false;
        }) << QStringList{};
    }

    void findsStructuralIssues()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        OrganizationRule rule = tagRule("A");
        edit(rule);
        // A disabled rule shows its structural issues followed by the paused note alone.
        rule.isEnabled = false;
        const RuleHealthReport report = analyzer().analyze({rule}, {}, {}).at(0);
        QCOMPARE(titles(report), expected + QStringList{"规则已暂停"});
    }

    void describesStructuralIssues()
    {
        // The blank name causes issue 0, which is why the pattern issue is looked up at 1 and the
        // negative number at 2.
        OrganizationRule rule = tagRule(QStringLiteral("  "));
        rule.conditionKind = RuleConditionKind::nameMatchesRegex;
        // An open bracket keeps the separators after it in its pattern up to the end of its line.
        rule.conditionValue = QStringLiteral("(a;[b\n*c;(d");
        rule.additionalConditions = {condition(RuleConditionKind::modifiedWithinDays, QStringLiteral("-1"))};
        const RuleHealthReport report = analyzer().analyze({rule}, {}, {}).at(0);
        QCOMPARE(report.ruleName, QStringLiteral("未命名规则"));
        // The value splits into four broken patterns: "(a", "[b", "*c" and "(d". The text names
        // the first three and leaves out "(d".
        QCOMPARE(report.issues.at(1).detail, QStringLiteral("无法解析：(a、[b、*c。这些值不会命中文件。"));
        QCOMPARE(report.issues.at(1).systemImage, QStringLiteral("text.badge.xmark"));
        const RuleHealthIssue negative = report.issues.at(2);
        QCOMPARE(negative.title, QStringLiteral("最近修改天数 不能为负数"));
        QCOMPARE(negative.detail, QStringLiteral("负数天数永远不会命中文件，请输入 0 或更大的数字。"));
        QCOMPARE(negative.severity, RuleHealthSeverity::warning);

        const RuleHealthReport english =
            RuleHealthAnalyzer({}, {}, {}, ZavikLanguage::english).analyze({rule}, {}, {}).at(0);
        // Only the ending is compared, as the title begins with the name of the condition.
        QVERIFY2(english.issues.at(2).title.endsWith(QStringLiteral(" cannot be negative")),
                 qPrintable(english.issues.at(2).title));
        QCOMPARE(english.issues.at(2).detail,
                 QStringLiteral("A negative number of days never matches a file. Enter 0 or a larger number."));
    }

    void derivesSeverity()
    {
        RuleHealthReport report;
        // A report without issues counts as information, so a healthy rule does not ask for
        // attention.
        QCOMPARE(RuleHealthAnalyzer::severity(report), RuleHealthSeverity::info);
        QVERIFY(!RuleHealthAnalyzer::needsAttention(report));
        report.issues = {{QStringLiteral("规则已暂停"), {}, {}, RuleHealthSeverity::info}};
        QVERIFY(!RuleHealthAnalyzer::needsAttention(report));
        report.issues.append({QStringLiteral("a"), {}, {}, RuleHealthSeverity::danger});
        report.issues.append({QStringLiteral("b"), {}, {}, RuleHealthSeverity::warning});
        // The danger stands between an information and a warning, so the result has to be the
        // highest severity and not that of the first or last issue.
        QCOMPARE(RuleHealthAnalyzer::severity(report), RuleHealthSeverity::danger);
        QVERIFY(RuleHealthAnalyzer::needsAttention(report));
    }
};

QTEST_GUILESS_MAIN(TestRuleHealthAnalyzer)
#include "tst_rule_health_analyzer.moc"

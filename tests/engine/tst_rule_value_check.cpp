/*
 * Pins down which condition and action values count as faulty, how each fault is classified, and
 * what the user is told about it. The two table tests compare the problem kind and the quoted
 * parts for one value at a time. The action test then feeds the same value to the engine's plan
 * building, so that the check and the plans cannot drift apart unnoticed. The last test builds a
 * whole rule and compares the finished lines, including their order and language.
 */
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"

#include <QTest>

#include <optional>

namespace {

using Kind = RuleValueProblem::Kind;
using MaybeKind = std::optional<Kind>;

// Drops the quoted values, so that a row can state "no problem" and "this kind of problem" in one
// column.
std::optional<Kind> kindOf(const std::optional<RuleValueProblem> &problem)
{
    return problem ? std::optional(problem->kind) : std::nullopt;
}

} // namespace

// QTest::addColumn and QFETCH need the type to be known to Qt's meta-type system. The macro has to
// stand outside any namespace, hence the alias above.
Q_DECLARE_METATYPE(MaybeKind)

class TestRuleValueCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A value is faulty exactly when the engine would not use it as written: matching then holds for no
    // file, or, for a negative size, would have held for every file.
    void conditionValues_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<MaybeKind>("problem");
        QTest::addColumn<QStringList>("faulty");
        using K = RuleConditionKind;
        // A default-constructed optional is empty, which in the table means that the value is
        // accepted.
        const MaybeKind none;
        QTest::newRow("size") << K::largerThanMB << "500" << none << QStringList{};
        // Surrounding spaces are ignored and exponents are read, so this is 150.
        QTest::newRow("size: fraction and exponent") << K::smallerThanMB << " 1.5e2 " << none << QStringList{};
        // Zero is the lowest accepted amount; the negative fault starts below it.
        QTest::newRow("size: zero") << K::smallerThanMB << "0" << none << QStringList{};
        QTest::newRow("size: negative") << K::largerThanMB << "-5" << MaybeKind(Kind::negativeNumber) << QStringList{};
        // nan and infinity are words for no amount, not amounts below zero.
        QTest::newRow("size: nan") << K::largerThanMB << "nan" << MaybeKind(Kind::notANumber) << QStringList{};
        QTest::newRow("size: infinity") << K::smallerThanMB << "Infinity" << MaybeKind(Kind::notANumber)
                                        << QStringList{};
        // The minus sign does not make this a negative number: a value that is not finite is
        // reported as no number, whatever its sign.
        QTest::newRow("days: minus infinity") << K::modifiedWithinDays << "-INF" << MaybeKind(Kind::notANumber)
                                              << QStringList{};
        QTest::newRow("days: a word") << K::modifiedBeforeDays << "pdf" << MaybeKind(Kind::notANumber) << QStringList{};
        // The whole text has to be a number; the leading 30 is not picked out. In the next row the
        // comma fails because the decimal separator is a point, whatever the user's locale writes.
        QTest::newRow("days: a unit") << K::modifiedWithinDays << "30 days" << MaybeKind(Kind::notANumber)
                                      << QStringList{};
        QTest::newRow("days: decimal comma")
            << K::createdBeforeDays << "1,5" << MaybeKind(Kind::notANumber) << QStringList{};
        QTest::newRow("days: negative") << K::createdWithinDays << "-1" << MaybeKind(Kind::negativeNumber)
                                        << QStringList{};
        QTest::newRow("empty number: unfinished, not faulty") << K::largerThanMB << "  " << none << QStringList{};
        QTest::newRow("pattern") << K::nameMatchesRegex << "^[a-z]{3,5}\\.txt$" << none << QStringList{};
        // Both line breaks and commas separate patterns, so this holds three: ([a-z, then ^ok$,
        // then *x. The sound one in the middle is left out and the faulty ones keep their order.
        QTest::newRow("patterns with errors") << K::nameMatchesRegex << "([a-z\n^ok$, *x"
                                              << MaybeKind(Kind::invalidPatterns) << QStringList{"([a-z", "*x"};
        // Within an open bracket the comma is part of the class and does not separate, so ^ok$ is
        // quoted as part of the faulty pattern.
        QTest::newRow("an unclosed class takes the rest of its line")
            << K::nameMatchesRegex << "[a-z, ^ok$" << MaybeKind(Kind::invalidPatterns) << QStringList{"[a-z, ^ok$"};
        // Categories are compared with their stored names, which are the Chinese ones whatever
        // language is shown. In the next row the English title is reported and the stored name
        // beside it is not.
        QTest::newRow("stored categories") << K::category << "图片, 文档" << none << QStringList{};
        QTest::newRow("a category by its title")
            << K::category << "图片, Pictures" << MaybeKind(Kind::unknownCategories) << QStringList{"Pictures"};
        QTest::newRow("words are no numbers elsewhere") << K::nameContains << "-5" << none << QStringList{};
        // A leftover value on this condition goes unreported, whereas actions that take no value
        // report theirs as unused.
        QTest::newRow("duplicates take no value") << K::isDuplicateFile << "x" << none << QStringList{};
    }

    void conditionValues()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        QFETCH(MaybeKind, problem);
        QFETCH(QStringList, faulty);
        const std::optional<RuleValueProblem> found = conditionValueProblem(kind, value);
        // Once this holds, found is set exactly when the row names a problem, so the quoted values
        // are compared for faulty rows alone.
        QCOMPARE(kindOf(found), problem);
        if (found) QCOMPARE(found->values, faulty);
    }

    // Besides a move or copy without a folder: a value another kind left behind. A template without a token
    // names every file alike; a kind that takes no value says what it leaves unused.
    void actionValues_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<MaybeKind>("problem");
        QTest::addColumn<QStringList>("faulty");
        using A = RuleActionKind;
        const MaybeKind none;
        const MaybeKind noFolder(Kind::missingDestination);
        QTest::newRow("move without a folder") << A::moveToFolder << "" << noFolder << QStringList{};
        // Slashes and spaces name no folder, so this counts as empty, just like "".
        QTest::newRow("move to slashes and spaces") << A::moveToFolder << " / / " << noFolder << QStringList{};
        QTest::newRow("copy without a folder") << A::copyToFolder << " " << noFolder << QStringList{};
        QTest::newRow("move") << A::moveToFolder << "Docs" << none << QStringList{};
        QTest::newRow("move to an absolute folder") << A::moveToFolder << "/srv/Sorted" << none << QStringList{};
        QTest::newRow("archive has its own folder") << A::archiveToFolder << "" << none << QStringList{};
        QTest::newRow("ZIP has its own folder") << A::compressToArchive << "" << none << QStringList{};
        QTest::newRow("rename by date takes none") << A::renameWithDate << "" << none << QStringList{};
        QTest::newRow("template: a folder left from a move")
            << A::renameWithTemplate << "Documents/PDF" << MaybeKind(Kind::folderRenameTemplate) << QStringList{};
        // The slash is judged before the tokens: a template with a slash is a folder fault even
        // though {date} and {name} are both valid.
        QTest::newRow("template: tokens under a folder")
            << A::renameWithTemplate << "{date}/{name}" << MaybeKind(Kind::folderRenameTemplate) << QStringList{};
        QTest::newRow("template: a plain name")
            << A::renameWithTemplate << "Resume" << MaybeKind(Kind::fixedRenameTemplate) << QStringList{};
        QTest::newRow("template: a token") << A::renameWithTemplate << "{name}-old" << none << QStringList{};
        // One recognised token is enough, even if it is just the extension. Tokens are
        // case-sensitive, so {NAME} in the next row is plain text and the template counts as
        // fixed.
        QTest::newRow("template: the extension alone")
            << A::renameWithTemplate << "scan.{ext}" << none << QStringList{};
        QTest::newRow("template: a token spelt in capitals")
            << A::renameWithTemplate << "{NAME}" << MaybeKind(Kind::fixedRenameTemplate) << QStringList{};
        QTest::newRow("template: blank is the default") << A::renameWithTemplate << "  " << none << QStringList{};
        // The leftover is quoted without its surrounding spaces. A value of spaces alone, as in
        // the row "Trash without a value", is no leftover.
        QTest::newRow("Trash keeps a folder")
            << A::moveToTrash << " Documents/PDF " << MaybeKind(Kind::unusedValue) << QStringList{"Documents/PDF"};
        QTest::newRow("deletion keeps a script")
            << A::deletePermanently << "rm x" << MaybeKind(Kind::unusedValue) << QStringList{"rm x"};
        QTest::newRow("rename by date keeps a template")
            << A::renameWithDate << "{name}" << MaybeKind(Kind::unusedValue) << QStringList{"{name}"};
        QTest::newRow("Trash without a value") << A::moveToTrash << " " << none << QStringList{};
        QTest::newRow("a tag may be any text") << A::assignLocalTag << "Documents/PDF" << none << QStringList{};
    }

    void actionValues()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        QFETCH(MaybeKind, problem);
        QFETCH(QStringList, faulty);
        const std::optional<RuleValueProblem> found = actionValueProblem(kind, value);
        QCOMPARE(kindOf(found), problem);
        if (found) QCOMPARE(found->values, faulty);

        // Plan building reads the same check: a step its row marks plans nothing, and a caution runs only
        // where the user starts it. The file sits in a subfolder, so that a move without a folder would
        // still have somewhere to take it.
        OrganizationRule rule;
        // The condition matches the file below, so an empty plan list points to the action value
        // and not to a file that failed to match.
        rule.conditionKind = RuleConditionKind::fileExtension;
        rule.conditionValue = QStringLiteral("pdf");
        rule.actionKind = kind;
        rule.actionValue = value;
        FileRecord file;
        file.url = QUrl::fromLocalFile(QStringLiteral("/w/Uni/Blatt 5.pdf"));
        file.name = QStringLiteral("Blatt 5.pdf");
        file.fileExtension = QStringLiteral("pdf");
        file.modifiedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        file.folderURL = QUrl::fromLocalFile(QStringLiteral("/w"));
        const RuleEngine engine({}, {}, {}, ZavikLanguage::english);
        const QList<OrganizationPlan> plans = engine.buildPlans({file}, rule, {}, {}, false);
        // Three outcomes: a blocking fault gives no plan, a caution gives one plan marked
        // foregroundOnly, and a sound value gives one plan whose origin is left open. Which kinds
        // are cautions is asked of the problem itself, so the table need not repeat it. The return
        // ends the current row, not the test.
        if (found && !found->isCaution()) {
            QVERIFY(plans.isEmpty());
            return;
        }
        QCOMPARE(plans.size(), 1);
        if (found) QCOMPARE(plans.at(0).origin, OrganizationPlanOrigin::foregroundOnly);
    }

    // Each faulty row of a rule, in the editor's order, named by its kind as the row shows it.
    void linesNameTheRows()
    {
        // Seven rows, five of them faulty: the pdf extension and the rename by date are sound and
        // give no line. The expected order is main condition, additional conditions, groups, main
        // action, further steps.
        OrganizationRule rule;
        rule.conditionKind = RuleConditionKind::largerThanMB;
        rule.conditionValue = QStringLiteral("-5");
        rule.additionalConditions = {
            {QUuid::createUuid(), RuleConditionKind::fileExtension, QStringLiteral("pdf"), false}};
        rule.conditionGroups = {
            {QUuid::createUuid(),
             RuleMatchMode::any,
             {{QUuid::createUuid(), RuleConditionKind::nameMatchesRegex, QStringLiteral("([a-z"), true}}}};
        rule.actionKind = RuleActionKind::renameWithDate;
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToFolder, QString()},
                            {QUuid::createUuid(), RuleActionKind::renameWithTemplate, QStringLiteral("Documents/PDF")},
                            {QUuid::createUuid(), RuleActionKind::moveToTrash,
                             QStringLiteral("rm -rf \"$ZAVIK_FILE_PATH\"\necho done")}};
        // A script left under the Trash is quoted by the start of its first line.
        QCOMPARE(ruleValueProblemLines(rule, ZavikLanguage::english),
                 (QStringList{"Larger Than MB: Cannot be negative. Enter 0 or a larger number.",
                              "Name Matches Regex: Cannot parse: ([a-z. These values will match no file.",
                              "Move to Folder: Move and copy actions need an explicit destination folder.",
                              "Rename with Template: The template holds a \u201c/\u201d, which names a folder, but a "
                              "rename only changes the name. Remove the \u201c/\u201d or use a move.",
                              "Move to Trash: This action takes no value; the step runs once "
                              "\u201crm -rf \"$ZAVIK_FILE_PATH\"\u2026\u201d is cleared."}));
        // Both halves of the line, the kind's title and the message, follow the language passed
        // in.
        QCOMPARE(ruleValueProblemLines(rule, ZavikLanguage::german).at(0),
                 QStringLiteral("Größer als (MB): Darf nicht negativ sein. Gib 0 oder eine größere Zahl ein."));
        // With the size corrected and the groups and steps gone, what is left is sound: 5 MB, pdf,
        // and a rename that holds no value.
        rule.conditionValue = QStringLiteral("5");
        rule.conditionGroups.clear();
        rule.actionSteps.clear();
        QVERIFY(ruleValueProblemLines(rule, ZavikLanguage::english).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRuleValueCheck)
#include "tst_rule_value_check.moc"

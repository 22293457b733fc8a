/*
 * Compares the one-sentence summary of a rule with the exact text expected in several languages.
 * Each row names a rule and a language; summary() builds the rule with fixture() and passes both
 * to RuleSummary::naturalLanguage(). The sentence gives the main condition, a count of further
 * conditions, the main action, a count of further actions and what happens to later rules. The
 * comparison is exact, so spaces, quotes and letter case in the expected texts count as much as
 * the words.
 */
#include "ui/editor/rule_summary.h"

#include <QtTest>

namespace {

// The rules the table names, each a small change to the worked example's plain start.
OrganizationRule fixture(const QString &name)
{
    // Returned as it comes, before the plain start is set up. Its folder is already German,
    // "Dokumente/PDF", while the plain rule's "Documents/PDF" stays as entered in every language.
    if (name == "German PDF starter") return OrganizationRule::starterRules(ZavikLanguage::german).at(1);
    // The plain start: extension pdf, move to Documents/PDF, stop afterwards. Each branch changes
    // only what its case needs. A name without a branch returns this rule as it is, so a new case
    // that should differ needs its own branch.
    OrganizationRule rule;
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("pdf");
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("Documents/PDF");
    rule.conflictStrategy = RuleConflictStrategy::stopAfterMatch;
    if (name == "worked example") {
        // One grouped condition and one extra step are the least that brings both counts into the
        // sentence. Their values "x" and "t" are not shown there.
        RuleConditionGroup group;
        group.conditions = {RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains, "x", false}};
        rule.conditionGroups = {group};
        rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, "t"}};
    } else if (name == "negated size") {
        rule.conditionKind = RuleConditionKind::largerThanMB;
        rule.conditionValue = QStringLiteral("500");
        rule.isConditionNegated = true;
    } else if (name == "blanks") {
        // Whitespace with a line break must count as blank. The two blanks are treated
        // differently: the condition shows a placeholder such as “Empty” in its quotes, while the
        // action drops value and quotes together.
        rule.conditionValue = QStringLiteral("  \n ");
        rule.actionValue = QStringLiteral("   ");
        rule.conflictStrategy = RuleConflictStrategy::continueMatching;
    } else if (name == "negated duplicate") {
        rule.conditionKind = RuleConditionKind::isDuplicateFile;
        // A duplicate check needs no value, and the rows expect this text to stay out of the
        // sentence.
        rule.conditionValue = QStringLiteral("ignored");
        rule.isConditionNegated = true;
    } else if (name == "shell script") {
        rule.actionKind = RuleActionKind::runShellScript;
        rule.actionValue = QStringLiteral("rm -rf \"$ZAVIK_FILE_PATH\"");
    } else if (name == "empty groups") {
        // Two groups without conditions must add no "plus … more condition" part, which shows that
        // the conditions are counted and not the groups. The clear() calls make them empty
        // whatever a default group holds.
        rule.conditionGroups = {RuleConditionGroup{}, RuleConditionGroup{}};
        rule.conditionGroups[0].conditions.clear();
        rule.conditionGroups[1].conditions.clear();
    } else if (name == "name contains") {
        rule.conditionKind = RuleConditionKind::nameContains;
        // The outer spaces must be trimmed: the row expects “invoice” directly inside the quotes.
        rule.conditionValue = QStringLiteral(" invoice ");
    } else if (name == "path contains") {
        rule.conditionKind = RuleConditionKind::folderPathContains;
        rule.conditionValue = QStringLiteral("Downloads");
    } else if (name == "content contains") {
        rule.conditionKind = RuleConditionKind::contentContains;
        rule.conditionValue = QStringLiteral("TODO");
    } else if (name == "archives") {
        rule.conditionKind = RuleConditionKind::category;
        // Category names are stored in Chinese whatever language is displayed, so this one has to
        // be translated for a German reader.
        rule.conditionValue = QStringLiteral("压缩包");
    } else if (name == "typed category") {
        rule.conditionKind = RuleConditionKind::category;
        rule.conditionValue = QStringLiteral("文档 PDF");
    } else if (name == "modified before") {
        rule.conditionKind = RuleConditionKind::modifiedBeforeDays;
        // One day picks the singular, as in "1 Tag" and "1 día"; a larger number would not
        // exercise that form.
        rule.conditionValue = QStringLiteral("1");
    } else if (name == "fraction") {
        rule.conditionKind = RuleConditionKind::largerThanMB;
        rule.conditionValue = QStringLiteral("1.5");
    } else if (name == "rename by date") {
        // The action value still holds "Documents/PDF" from the plain start, and the rows check
        // that this action does not quote it.
        rule.actionKind = RuleActionKind::renameWithDate;
        rule.conflictStrategy = RuleConflictStrategy::continueMatching;
    } else if (name == "rename with template") {
        rule.actionKind = RuleActionKind::renameWithTemplate;
        rule.actionValue = QStringLiteral("{name}-{date}");
    } else if (name == "compress") {
        rule.actionKind = RuleActionKind::compressToArchive;
        // With no value the sentence must show the action title alone, without an empty pair of
        // quotes.
        rule.actionValue.clear();
    } else if (name == "trash") {
        // The folder from the plain start remains in the rule here too and must not appear after
        // the title.
        rule.actionKind = RuleActionKind::moveToTrash;
    } else if (name == "local tag") {
        rule.actionKind = RuleActionKind::assignLocalTag;
        rule.actionValue = QStringLiteral("Rechnung");
    } else if (name == "name equals") {
        rule.conditionKind = RuleConditionKind::nameEquals;
        rule.conditionValue = QStringLiteral("a.txt");
    }
    return rule;
}

} // namespace

// Keeps no state between rows: each one builds its own rule, so init() is not needed.
class TestRuleSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summary_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("expected");
        // The row tag joins fixture and language because the same fixture returns in several
        // languages and each row needs a tag of its own.
        const auto row = [](const char *fixture, ZavikLanguage language, const QString &expected) {
            QTest::addRow("%s, %s", fixture, qPrintable(zavik::rawValue(language)))
                << QString::fromLatin1(fixture) << language << expected;
        };
        using L = ZavikLanguage;
        // The parts in order: the pdf condition, "plus 1 more condition" from the group, the move
        // with its folder, "then 1 more action" from the extra step, and "Stop Later Rules" from
        // stopAfterMatch.
        row("worked example", L::english,
            "When Extension is “pdf”, plus 1 more condition, Move to Folder “Documents/PDF”, then 1 more action; "
            "Stop Later Rules");
        // The closing 时 of the condition part follows the count of further conditions, and
        // directly follows the condition when there is no count, as in the negated size row.
        row("worked example", L::simplifiedChinese,
            "当扩展名是“pdf”，另有 1 个条件时，移动到文件夹“Documents/PDF”，再执行 1 个动作；停止后续规则");
        row("worked example", L::german,
            "Wenn Dateiendung ist „pdf“, plus 1 weitere Bedingung, in Ordner verschieben „Documents/PDF“, "
            "dann 1 weitere Aktion; nachfolgende Regeln stoppen");
        row("worked example", L::japanese,
            "条件：拡張子が「pdf」、ほか 1 個の条件 → フォルダに移動「Documents/PDF」、さらに 1 個のアクション；後続ルールを停\u2060止");
        // The negation stands in front of the whole condition instead of changing its verb, and
        // the other languages do the same.
        row("negated size", L::simplifiedChinese, "当不满足：大小超过 500 MB时，移动到文件夹“Documents/PDF”；停止后续规则");
        row("negated size", L::english, "When Not: Size is over 500 MB, Move to Folder “Documents/PDF”; Stop Later Rules");
        row("negated size", L::german,
            "Wenn nicht: Größe über 500 MB, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
        // One sentence: what follows "When" or a comma starts lower case where the language writes it so; German
        // nouns keep their capitals.
        row("modified before", L::german,
            "Wenn seit über 1 Tag nicht geändert, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
        row("worked example", L::french,
            "Quand extension est «\u00a0pdf\u00a0», plus 1 autre condition, déplacer vers un dossier "
            "«\u00a0Documents/PDF\u00a0», puis 1 autre action\u00a0; arrêter les règles suivantes");
        // The unit is translated as well, so 500 MB reads "500 Mo", and the colon after the
        // negation also takes a no-break space.
        row("negated size", L::french,
            "Quand non\u00a0: taille supérieure à 500 Mo, déplacer vers un dossier «\u00a0Documents/PDF\u00a0»\u00a0; "
            "arrêter les règles suivantes");
        row("worked example", L::italian,
            "Quando estensione è “pdf”, più 1 altra condizione, sposta in cartella “Documents/PDF”, poi 1 altra azione; "
            "ferma regole successive");
        row("modified before", L::spanish,
            "Cuando sin modificar desde hace más de 1 día, mover a carpeta “Documents/PDF”; detener reglas posteriores");
        // A bound reads as its field shows it, with the language's decimal separator.
        row("fraction", L::german,
            "Wenn Größe über 1,5 MB, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
        // The same stored text "1.5" as in the German row before it; only the displayed separator
        // differs.
        row("fraction", L::english, "When Size is over 1.5 MB, Move to Folder “Documents/PDF”; Stop Later Rules");
        row("blanks", L::simplifiedChinese, "当扩展名是“未填写”时，移动到文件夹；继续检查后续规则");
        row("blanks", L::english, "When Extension is “Empty”, Move to Folder; Check Later Rules");
        row("blanks", L::japanese, "条件：拡張子が「未入力」 → フォルダに移動；後続ルールも確認");
        row("negated duplicate", L::english, "When Not: Duplicate Files, Move to Folder “Documents/PDF”; Stop Later Rules");
        row("negated duplicate", L::german,
            "Wenn nicht: Duplikate, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
        // The shell action has no translation of its own and never shows its script.
        row("shell script", L::english, "When Extension is “pdf”, Run Shell Script; Stop Later Rules");
        row("shell script", L::german,
            "Wenn Dateiendung ist „pdf“, Shell-Skript ausführen; nachfolgende Regeln stoppen");
        row("empty groups", L::english, "When Extension is “pdf”, Move to Folder “Documents/PDF”; Stop Later Rules");
        row("name contains", L::english,
            "When Filename contains “invoice”, Move to Folder “Documents/PDF”; Stop Later Rules");
        row("name equals", L::japanese, "条件：ファイル名が「a.txt」 → フォルダに移動「Documents/PDF」；後続ルールを停\u2060止");
        row("path contains", L::english,
            "When Folder path contains “Downloads”, Move to Folder “Documents/PDF”; Stop Later Rules");
        // A stored category reads in the reader's language; a category text the user typed stays as typed.
        row("archives", L::german,
            "Wenn Dateikategorie ist „Archive“, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
        // The stored name is already in the reader's language, so it appears unchanged.
        row("archives", L::simplifiedChinese, "当文件类别是“压缩包”时，移动到文件夹“Documents/PDF”；停止后续规则");
        row("typed category", L::english,
            "When File Category is “文档 PDF”, Move to Folder “Documents/PDF”; Stop Later Rules");
        // German lowers a title that opens with a preposition or an adjective, never one that opens with a noun.
        row("rename by date", L::german, "Wenn Dateiendung ist „pdf“, nach Datum umbenennen; weitere Regeln prüfen");
        // The placeholders are quoted as typed; the summary has no file from which to fill them
        // in.
        row("rename with template", L::german,
            "Wenn Dateiendung ist „pdf“, mit Vorlage umbenennen „{name}-{date}“; nachfolgende Regeln stoppen");
        row("compress", L::german, "Wenn Dateiendung ist „pdf“, als ZIP komprimieren; nachfolgende Regeln stoppen");
        row("trash", L::german, "Wenn Dateiendung ist „pdf“, in den Papierkorb legen; nachfolgende Regeln stoppen");
        // The value follows the whole title, verb included, and "Zavik-Tag" is a case of an
        // opening noun that keeps its capital.
        row("local tag", L::german,
            "Wenn Dateiendung ist „pdf“, Zavik-Tag hinzufügen „Rechnung“; nachfolgende Regeln stoppen");
        row("German PDF starter", L::german,
            "Wenn Dateiendung ist „pdf“, in Ordner verschieben „Dokumente/PDF“; nachfolgende Regeln stoppen");
        row("rename by date", L::english, "When Extension is “pdf”, Rename by Date; Check Later Rules");
        row("rename by date", L::french,
            "Quand extension est «\u00a0pdf\u00a0», renommer par date\u00a0; vérifier les règles suivantes");
        row("content contains", L::german,
            "Wenn Dateiinhalt enthält „TODO“, in Ordner verschieben „Documents/PDF“; nachfolgende Regeln stoppen");
    }

    void summary()
    {
        // This variable hides the function of the same name, so the call below has to write
        // ::fixture to reach it.
        QFETCH(QString, fixture);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, expected);
        QCOMPARE(RuleSummary::naturalLanguage(::fixture(fixture), language), expected);
    }
};

QTEST_GUILESS_MAIN(TestRuleSummary)
#include "tst_rule_summary.moc"

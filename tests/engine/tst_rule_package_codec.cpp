/*
 * Exercises the JSON form of a rule package in both directions, the copying and defusing of rules
 * on import, and the folding of rule names into comparison keys. richRule builds a rule with
 * nested identified parts, which the encoding tests serialise and the copy test duplicates.
 * packageObject turns one encoded package into an editable object, so that a reading row can
 * change a single key before decode sees it. In the data-driven tests Qt Test runs the _data slot
 * first and then the test slot once per row. QFETCH finds columns by name and type, so a renamed
 * or retyped column has to change in both slots.
 */
#include "engine/rule_name_key.h"
#include "engine/rule_package_codec.h"
#include "engine/support_rule_identifiers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace zavik;

namespace {

// The 750 milliseconds are deliberate: the written stamp has to be 2026-03-01T09:30:15Z, with the
// fraction dropped. An encoder that kept it would write packages decode refuses, as the
// "fractional seconds" row shows.
const QDateTime exportMoment(QDate(2026, 3, 1), QTime(9, 30, 15, 750), Qt::UTC);

// A rule with something of every identified kind inside it.
OrganizationRule richRule()
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Invoices");
    // Lets copiesShareNoIdentifier check that a plain flag survives copying.
    rule.isPinnedToMenuBar = true;
    rule.additionalConditions = {RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains,
                                               QStringLiteral("invoice"), false}};
    // Neither the group nor the rule is given an id here, unlike the conditions, the step and the
    // exclusion, so both keep whatever their types supply by default.
    RuleConditionGroup group;
    group.conditions.append(RuleCondition{QUuid::createUuid(), RuleConditionKind::largerThanMB, QStringLiteral("2"), true});
    rule.conditionGroups = {group};
    rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::renameWithDate, {}}};
    rule.exclusions = {ExclusionRule{QUuid::createUuid(), true, ExclusionKind::nameContains, QStringLiteral("draft")}};
    return rule;
}

// The keys of every object of an indented document, object by object, in the order written.
QList<QStringList> keysPerObject(const QByteArray &text)
{
    // The stack holds the objects still being read. An object moves to finished when it closes, so
    // inner objects come before the one around them and the outermost comes last.
    QList<QStringList> finished;
    QList<QStringList> open;
    // Relies on indented output with one key per line. A compact document is one line that starts
    // with { and ends with }, which opens and closes nothing here, so the result would be empty.
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Asking for a quote followed by a colon and a space keeps plain strings in an array from
        // counting as keys. Section 1 is the text between the first two quotes: "name": "Invoices"
        // gives name.
        if (line.startsWith(QLatin1Char('"')) && line.contains(QLatin1String("\": ")) && !open.isEmpty())
            open.last().append(line.section(QLatin1Char('"'), 1, 1));
        // Comes after the key is stored, because a line such as "rules": { holds a key of the
        // enclosing object and opens the next one. The other way round, the key would land in its
        // own child.
        if (line.endsWith(QLatin1Char('{'))) open.append(QStringList());
        if (line.startsWith(QLatin1Char('}')) && !open.isEmpty()) finished.append(open.takeLast());
    }
    return finished;
}

// The valid starting point for readsOnlyWholePackages: one rule and one exclusion, both well
// formed, so a refusal comes from the row's change. Identifiers are drawn afresh on each call, so
// two results are not equal.
QJsonObject packageObject()
{
    return QJsonDocument::fromJson(RulePackageCodec::encode({richRule()},
                                                            {ExclusionRule{QUuid::createUuid(), true,
                                                                           ExclusionKind::folderPath,
                                                                           QStringLiteral("/tmp")}},
                                                            exportMoment))
        .object();
}

} // namespace

class TestRulePackageCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEmptyExportIsAValidPackage()
    {
        const QByteArray bytes = RulePackageCodec::encode({}, {}, exportMoment);
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        // toInteger gives 0 for a missing or non-numeric value, so getting 1 also shows that the
        // version is written as a number.
        QCOMPARE(object.value(QStringLiteral("version")).toInteger(), 1);
        // A missing key would give size 0 here as well. The decode below settles it, since a
        // package without "rules" or "exclusions" is refused.
        QCOMPARE(object.value(QStringLiteral("rules")).toArray().size(), 0);
        QCOMPARE(object.value(QStringLiteral("exclusions")).toArray().size(), 0);
        QCOMPARE(object.value(QStringLiteral("exportedAt")).toString(), QStringLiteral("2026-03-01T09:30:15Z"));
        const auto decoded = RulePackageCodec::decode(bytes);
        QVERIFY(decoded);
        QVERIFY(decoded->rules.isEmpty() && decoded->exclusions.isEmpty());
    }

    void writesEveryObjectsKeysSortedAndIndented()
    {
        const QByteArray bytes = RulePackageCodec::encode({richRule()}, {ExclusionRule{}}, exportMoment);
        QVERIFY(bytes.count('\n') > 20); // one key per line
        const QList<QStringList> objects = keysPerObject(bytes);
        // Keeps the loop below from passing on an empty or near-empty list. If each part is an
        // object of its own, the input gives eight: package, rule, additional condition, group,
        // grouped condition, step, and the two exclusions.
        QVERIFY(objects.size() >= 7); // the package, the rule and the objects inside it
        for (const QStringList &keys : objects) {
            // The sort is case-sensitive and goes by character code, so a capital sorts before a
            // small letter at the same position.
            QStringList sorted = keys;
            sorted.sort();
            QCOMPARE(keys, sorted);
        }
        // The package object closes last, so its keys are at the end of the list. The exact
        // comparison also means that a new top-level key has to be added here.
        QCOMPARE(objects.last(), QStringList({QStringLiteral("exclusions"), QStringLiteral("exportedAt"),
                                              QStringLiteral("rules"), QStringLiteral("version")}));
    }

    // One change to a valid package and whether it still reads.
    void readsOnlyWholePackages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key removed
        QTest::addColumn<bool>("reads");

        // The version has to be a number, but its value does not decide whether the package reads:
        // 2 and 0 are both accepted, while the text "1" is not.
        QTest::newRow("version 2") << "version" << QJsonValue(2) << true;
        QTest::newRow("version 0") << "version" << QJsonValue(0) << true;
        QTest::newRow("version as text") << "version" << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("no exclusions") << "exclusions" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("no rules") << "rules" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("no version") << "version" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("fractional seconds") << "exportedAt" << QJsonValue(QStringLiteral("2026-03-01T09:30:15.5Z"))
                                            << false;
        // These are the seconds since 1970 for the same moment as exportMoment, so the type alone
        // is at fault: the stamp has to be text.
        QTest::newRow("numeric time stamp") << "exportedAt" << QJsonValue(1772357415) << false;
        QTest::newRow("not a date") << "exportedAt" << QJsonValue(QStringLiteral("yesterday")) << false;
        // 10:30:15 at +01:00 is 09:30:15 UTC, the same moment as in the unchanged package. Reading
        // is thus wider than writing, which uses Z.
        QTest::newRow("offset instead of Z") << "exportedAt" << QJsonValue(QStringLiteral("2026-03-01T10:30:15+01:00"))
                                             << true;
        // The other three fields are well formed, which leaves the kind as the reason. One
        // unreadable entry refuses the whole package; it is not skipped.
        QTest::newRow("exclusion of unknown kind")
            << "exclusions"
            << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                                                 {QStringLiteral("isEnabled"), true},
                                                 {QStringLiteral("kind"), QStringLiteral("sizeAbove")},
                                                 {QStringLiteral("value"), QStringLiteral("1")}}})
            << false;
        QTest::newRow("a rule of the wrong type") << "rules" << QJsonValue(QJsonArray{42}) << false;
        // Six keys are enough for a rule: identifier, name, and the kind and value of its main
        // condition and main action. The lists, flags and policies may be absent.
        QTest::newRow("a rule missing optional keys")
            << "rules"
            << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                                                 {QStringLiteral("name"), QStringLiteral("Bills")},
                                                 {QStringLiteral("conditionKind"), rawValue(RuleConditionKind::fileExtension)},
                                                 {QStringLiteral("conditionValue"), QStringLiteral("pdf")},
                                                 {QStringLiteral("actionKind"), rawValue(RuleActionKind::moveToFolder)},
                                                 {QStringLiteral("actionValue"), QStringLiteral("Bills")}}})
            << true;
        QTest::newRow("a rule without a name") << "rules" << QJsonValue(QJsonArray{QJsonObject()}) << false;
        QTest::newRow("an unknown key") << "comment" << QJsonValue(QStringLiteral("hand-edited")) << true;
    }

    void readsOnlyWholePackages()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, reads);
        QJsonObject object = packageObject();
        // Undefined stands for an absent key. A null QJsonValue would be a different case, a key
        // that is present with the value null.
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        const auto decoded = RulePackageCodec::decode(QJsonDocument(object).toJson());
        QCOMPARE(decoded.has_value(), reads);
        // The error names the outermost record even when the fault lies deeper, as in the rows
        // with a bad rule or a bad exclusion.
        if (!reads) QCOMPARE(decoded.error().record, QStringLiteral("RuleExportPackage"));
    }

    void refusesWhatIsNotAPackage()
    {
        // Three ways to fail before any key is looked at: JSON cut off in the middle, valid JSON
        // whose root is an array, and no bytes at all.
        QVERIFY(!RulePackageCodec::decode("{\"rules\": ["));
        QVERIFY(!RulePackageCodec::decode("[]"));
        QVERIFY(!RulePackageCodec::decode(QByteArray()));
    }

    void copiesShareNoIdentifier()
    {
        const OrganizationRule original = richRule();
        // The original has a name and no suffix is asked for, so the fallback "F" stays unused.
        // The comparison with the original further down depends on the name being unchanged.
        const OrganizationRule first = RulePackageCodec::copyForImport(original, false, QStringLiteral("F"), {});
        const OrganizationRule second = RulePackageCodec::copyForImport(original, false, QStringLiteral("F"), {});
        QSet<QUuid> seen;
        for (const OrganizationRule &rule : {original, first, second})
            for (const QUuid &id : ruleIdentifiers(rule))
                QVERIFY2(!seen.contains(id) && !id.isNull(), qPrintable(id.toString()));
        for (const OrganizationRule &rule : {original, first, second})
            for (const QUuid &id : ruleIdentifiers(rule))
                seen.insert(id);
        // A set drops repeats, so three times the original's count is reached only if the
        // identifiers differ both within a rule and between the three. A single identifier kept by
        // one copy would leave the set one short.
        QCOMPARE(seen.size(), ruleIdentifiers(original).size() * 3);

        // Everything else as it was: put the identifiers back and the copy equals the original.
        OrganizationRule restored = first;
        // Works on a copy of first and restores one identifier at a time. Another identified part
        // added to richRule needs a line here, or the comparison fails. The fixed index 0 relies
        // on richRule filling each of these lists.
        restored.id = original.id;
        restored.additionalConditions[0].id = original.additionalConditions[0].id;
        restored.conditionGroups[0].id = original.conditionGroups[0].id;
        for (qsizetype i = 0; i < restored.conditionGroups[0].conditions.size(); ++i)
            restored.conditionGroups[0].conditions[i].id = original.conditionGroups[0].conditions[i].id;
        restored.actionSteps[0].id = original.actionSteps[0].id;
        restored.exclusions[0].id = original.exclusions[0].id;
        QCOMPARE(restored, original);
        QVERIFY(first.isPinnedToMenuBar);
        QVERIFY(RulePackageCodec::copyConditionGroups({}).isEmpty());
    }

    void namesACopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("appendSuffix");
        QTest::addColumn<QString>("expected");

        // Only an empty name is replaced by the fallback; two spaces stay two spaces. The suffix
        // is joined with one space after that choice, so an empty name gives "Import Rules" and
        // then "Import Rules Imported".
        QTest::newRow("empty") << QString() << false << "Import Rules";
        QTest::newRow("empty, suffixed") << QString() << true << "Import Rules Imported";
        QTest::newRow("named, suffixed") << "Invoices" << true << "Invoices Imported";
        QTest::newRow("spaces are a name") << "  " << false << "  ";
    }

    void namesACopy()
    {
        QFETCH(QString, name);
        QFETCH(bool, appendSuffix);
        QFETCH(QString, expected);
        OrganizationRule rule;
        rule.name = name;
        QCOMPARE(RulePackageCodec::copyForImport(rule, appendSuffix, QStringLiteral("Import Rules"),
                                                 QStringLiteral("Imported"))
                     .name,
                 expected);
    }

    void takesRiskAwayFromUnattendedRuns_data()
    {
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("step"); // -1: no further step
        QTest::addColumn<int>("riskySteps");
        QTest::addColumn<QStringList>("values"); // as the import question shows them

        // Has to match the text the test puts into rule.actionValue, because the shell script row
        // expects it back whole, second line included.
        const QString script = QStringLiteral("rm -rf \"$ZAVIK_FILE_PATH\"\necho done");
        QTest::newRow("shell script") << int(RuleActionKind::runShellScript) << -1 << 1 << QStringList{script};
        // What the Trash and deletion do not use, a folder or script left from another kind, is not shown.
        QTest::newRow("move, then Trash")
            << int(RuleActionKind::moveToFolder) << int(RuleActionKind::moveToTrash) << 1 << QStringList{QString()};
        // Both steps count, in running order: the deletion contributes an empty text although the
        // rule holds a script, and the Shortcut contributes its own value "v".
        QTest::newRow("delete, then Shortcut")
            << int(RuleActionKind::deletePermanently) << int(RuleActionKind::runShortcut) << 2
            << QStringList{QString(), QStringLiteral("v")};
        QTest::newRow("move only") << int(RuleActionKind::moveToFolder) << -1 << 0 << QStringList{};
        QTest::newRow("move, then tag") << int(RuleActionKind::moveToFolder) << int(RuleActionKind::assignLocalTag) << 0
                                        << QStringList{};
    }

    void takesRiskAwayFromUnattendedRuns()
    {
        QFETCH(int, primary);
        QFETCH(int, step);
        QFETCH(int, riskySteps);
        QFETCH(QStringList, values);
        OrganizationRule rule;
        rule.actionKind = RuleActionKind(primary);
        rule.actionValue = QStringLiteral("rm -rf \"$ZAVIK_FILE_PATH\"\necho done");
        if (step >= 0) rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind(step), QStringLiteral("v")}};
        // Starts from the most permissive settings, so that a lowering is visible in the risky
        // rows and an unwanted one would show in the others.
        rule.allowsBackgroundExecution = true;
        rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;

        const QList<RuleImportRiskyStep> steps = RulePackageCodec::riskySteps(rule);
        QCOMPARE(steps.size(), riskySteps);
        QStringList shown;
        for (const RuleImportRiskyStep &each : steps)
            shown.append(each.value);
        QCOMPARE(shown, values);
        // One risky step anywhere in the rule is enough to lower both settings. With none, the
        // rule keeps its background permission and its policy.
        const OrganizationRule imported = RulePackageCodec::withoutUnattendedRisk(rule);
        QCOMPARE(imported.allowsBackgroundExecution, riskySteps == 0);
        QCOMPARE(imported.backgroundExecutionPolicy, riskySteps == 0
                                                         ? RuleBackgroundExecutionPolicy::allowRiskyActions
                                                         : RuleBackgroundExecutionPolicy::safeActionsOnly);
    }

    void foldsNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");

        QTest::newRow("surrounding white space") << "en" << " invoices\n" << "Invoices" << true;
        QTest::newRow("diacritics") << "en" << "Café" << "cafe" << true;
        // Differs in two ways at once: e plus a combining accent against a single character, and
        // small against capital letters.
        QTest::newRow("decomposed") << "en" << QStringLiteral("Cafe\u0301") << QStringLiteral("CAF\u00C9") << true;
        QTest::newRow("different names") << "en" << "Invoices" << "Invoice" << false;
        QTest::newRow("inner spaces count") << "en" << "My Rule" << "MyRule" << false;
        // The usual lower-case form of this letter outside Turkish is i with a combining dot, so
        // the key must also lose that mark to equal "istanbul".
        QTest::newRow("dotted capital, English") << "en" << QStringLiteral("\u0130stanbul") << "istanbul" << true;
        QTest::newRow("dotted capital, Turkish") << "tr" << QStringLiteral("\u0130stanbul") << "istanbul" << true;
        QTest::newRow("dotless capital, Turkish") << "tr" << "ISTANBUL" << QStringLiteral("\u0131stanbul") << true;
        QTest::newRow("I is not i in Turkish") << "tr" << "ISTANBUL" << "istanbul" << false;
        QTest::newRow("I is i in English") << "en" << "ISTANBUL" << "istanbul" << true;
        QTest::newRow("Chinese") << "en" << "发票" << " 发票 " << true;
    }

    void foldsNames()
    {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        // Passing the locale in keeps the rows independent of the settings of the machine running
        // them.
        const QLocale system(locale);
        QCOMPARE(ruleNameKey(first, system) == ruleNameKey(second, system), same);
        // Rules out two empty keys comparing equal, which would let a "same" row pass for the
        // wrong reason.
        QVERIFY(!ruleNameKey(first, system).isEmpty());
    }

    // An empty key means that there is no name to compare. Code that matches rules by key has to
    // treat it apart, or blank names would all count as the same name.
    void blankNamesHaveNoKey()
    {
        QVERIFY(ruleNameKey(QString()).isEmpty());
        QVERIFY(ruleNameKey(QStringLiteral(" \n\t")).isEmpty());
        QVERIFY(ruleNameKey(QStringLiteral("\u0301")).isEmpty()); // nothing but a mark
    }
};

// The test class is defined in a .cpp file, so moc's output has to be included after it for its
// slots to be found.
QTEST_GUILESS_MAIN(TestRulePackageCodec)
#include "tst_rule_package_codec.moc"

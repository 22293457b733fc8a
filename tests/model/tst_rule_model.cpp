/*
 * Exercises the rule model from text to objects and back: enum lookup, JSON decoding with its
 * defaults and errors, equality, hashing, encoding, derived values, starter rules and the export
 * package. Two fixtures feed the cases. minimalRule gives five keys, so the rest of a decoded rule
 * comes from defaults, while richRule sets values by hand for equality, round trips and export.
 * The decoding cases pin down which keys may be absent or null and how a missing background flag
 * depends on the rule's actions.
 */
#include "model/organization_rule.h"
#include "model/rule_export_package.h"
#include "model/zavik_localizer.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace zavik;

namespace {

// The action kind is a parameter because the default for a missing allowsBackgroundExecution
// depends on it: the move kind gives true, the trash kind false.
QJsonObject minimalRule(const QString &actionKind = QStringLiteral("移动到文件夹"))
{
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Rule")},
        {QStringLiteral("conditionKind"), QStringLiteral("扩展名")},
        {QStringLiteral("conditionValue"), QStringLiteral("pdf")},
        {QStringLiteral("actionKind"), actionKind},
        {QStringLiteral("actionValue"), QStringLiteral("Docs")},
    };
}

// Builds one entry for the actionSteps array. The value stays empty because the cases that use it
// look only at the kind.
QJsonObject step(const QString &kind)
{
    return QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                       {QStringLiteral("kind"), kind},
                       {QStringLiteral("value"), QString()}};
}

// The nested conditions, steps and exclusions get random ids, so two calls do not give the same
// rule. A test that compares must keep one result and copy it.
OrganizationRule richRule()
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Invoices");
    rule.isPinnedToMenuBar = true;
    rule.conditionKind = RuleConditionKind::nameContains;
    rule.conditionValue = QStringLiteral("invoice, 发票");
    rule.isConditionNegated = true;
    rule.matchMode = RuleMatchMode::any;
    rule.additionalConditions = {RuleCondition{QUuid::createUuid(), RuleConditionKind::largerThanMB, QStringLiteral("5"), false}};
    RuleConditionGroup group;
    group.matchMode = RuleMatchMode::any;
    // A new group already holds one empty nameContains condition, so this append makes two and the
    // new one sits at index 1.
    group.conditions.append(RuleCondition{QUuid::createUuid(), RuleConditionKind::contentContains, QStringLiteral("total"), true});
    rule.conditionGroups = {group};
    rule.actionKind = RuleActionKind::copyToFolder;
    rule.actionValue = QStringLiteral("Finance/{year}");
    rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::renameWithTemplate, QStringLiteral("{name}-{date}")}};
    rule.exclusions = {ExclusionRule{QUuid::createUuid(), false, ExclusionKind::folderPath, QStringLiteral("~/Archive/")}};
    rule.conflictStrategy = RuleConflictStrategy::continueMatching;
    // A minimal move rule without this key decodes to true, so a false here has to come from the
    // stored value.
    rule.allowsBackgroundExecution = false;
    rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
    rule.allowsProjectFiles = true;
    return rule;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot with the same name before that suffix.
class TestRuleModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lookup is exact: a lost space, another letter case, a leading space or the C++ case name
    // gives no match. The numbers are zero-based positions in each enum, so reordering an enum
    // breaks these rows.
    void caseFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conditionPosition"); // -1: no condition kind
        QTest::addColumn<int>("exclusionPosition"); // -1: no exclusion kind

        QTest::newRow("stored value") << QStringLiteral("大于 MB") << 6 << -1;
        QTest::newRow("missing inner space") << QStringLiteral("大于MB") << -1 << -1;
        QTest::newRow("lower-case finder") << QStringLiteral("finder 标签") << -1 << -1;
        QTest::newRow("leading space") << QStringLiteral(" 扩展名") << -1 << -1;
        QTest::newRow("case name") << QStringLiteral("fileExtension") << -1 << -1;
        // The same text names a case in both enums, so the template argument of the lookup decides
        // which type comes back.
        QTest::newRow("shared value") << QStringLiteral("扩展名") << 0 << 0;
        QTest::newRow("exclusion only") << QStringLiteral("文件名") << -1 << 1;
        QTest::newRow("condition only") << QStringLiteral("名称包含") << 2 << -1;
        // Position 18 is the last of the 19 condition kinds counted in caseSetsAndRisk, so adding
        // a kind means checking both numbers.
        QTest::newRow("last kind") << QStringLiteral("重复文件") << 18 << -1;
    }

    void caseFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, conditionPosition);
        QFETCH(int, exclusionPosition);
        const auto condition = caseFromRaw<RuleConditionKind>(text);
        const auto exclusion = caseFromRaw<ExclusionKind>(text);
        // The lookup result may be empty and must be tested before it is dereferenced. An empty
        // result becomes -1 to fit the integer column.
        QCOMPARE(condition ? casePosition(*condition) : -1, conditionPosition);
        QCOMPARE(exclusion ? casePosition(*exclusion) : -1, exclusionPosition);
    }

    // The counts are fixed on purpose, so a new kind fails here until someone has also decided
    // whether it is high risk.
    void caseSetsAndRisk()
    {
        QCOMPARE(allCases<RuleConditionKind>().size(), 19);
        QCOMPARE(allCases<RuleActionKind>().size(), 14);
        QCOMPARE(rawValue(RuleActionKind::runShortcut), QStringLiteral("运行快捷指令"));
        // A JSON document has an object or an array at its root, so the single value is wrapped in
        // an array. The expected bytes show that the stored text is written, not the case name or
        // a number.
        QCOMPARE(QJsonDocument(QJsonArray{JsonCoding<RuleConditionKind>::encode(RuleConditionKind::largerThanMB)})
                     .toJson(QJsonDocument::Compact),
                 QStringLiteral("[\"大于 MB\"]").toUtf8());
        // The kinds are gathered in allCases order, so the comparison checks both which kinds are
        // risky and their order in the enum.
        QList<RuleActionKind> risky;
        for (RuleActionKind kind : allCases<RuleActionKind>())
            if (isHighRisk(kind))
                risky.append(kind);
        QCOMPARE(risky, (QList<RuleActionKind>{RuleActionKind::moveToTrash, RuleActionKind::deletePermanently,
                                               RuleActionKind::runShellScript, RuleActionKind::runAppleScript,
                                               RuleActionKind::runJavaScriptAutomation, RuleActionKind::runShortcut}));
        // An enum value hashes like its stored text under the same seed, so changing that text
        // changes the hash too.
        QCOMPARE(qHash(RuleMatchMode::any, 7), qHash(QStringLiteral("任一满足"), 7));
    }

    void screenshotKeywords()
    {
        const QString &keywords = BuiltInRuleDefaults::screenshotFileNameKeywords();
        // The separator is a comma plus a space. With only a comma between them two keywords would
        // stay one part: "a,b, c" gives two parts, not three, and the count below would be off.
        const QStringList parts = keywords.split(QStringLiteral(", "));
        QCOMPARE(parts.size(), 27);
        QCOMPARE(parts.first(), QStringLiteral("截屏"));
        QCOMPARE(parts.last(), QStringLiteral("ScreenFloat"));
        // Both spellings must be listed, one with the typographic apostrophe and accent, the other
        // with a plain apostrophe and no accent, since they are different strings.
        QVERIFY(parts.contains(QStringLiteral("Capture d\u2019\u00e9cran")));
        QVERIFY(parts.contains(QStringLiteral("Capture d'ecran")));
    }

    // Rows that succeed use -1 and an empty key for the error columns. Rows that fail put false
    // under background, which decodeRule does not reach for them.
    void decodeRule_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("errorKey");
        QTest::addColumn<bool>("background");

        // The object comes in by value, so each helper changes its own copy and calls can be
        // nested.
        const auto with = [](QJsonObject o, const QString &key, const QJsonValue &value) {
            o.insert(key, value);
            return o;
        };
        const auto without = [](QJsonObject o, const QString &key) {
            o.remove(key);
            return o;
        };
        using K = DecodeError::Kind;
        const int none = -1;

        QTest::newRow("minimal move") << minimalRule() << true << none << QString() << true;
        QTest::newRow("minimal trash") << minimalRule(QStringLiteral("放入废纸篓")) << true << none << QString() << false;
        // The main action is a harmless move, yet one shell step turns the default off: the steps
        // count as well as the main action.
        QTest::newRow("move with shell step")
            << with(minimalRule(), QStringLiteral("actionSteps"), QJsonArray{step(QStringLiteral("运行 Shell 脚本"))})
            << true << none << QString() << false;
        QTest::newRow("move with finder-tag step")
            << with(minimalRule(), QStringLiteral("actionSteps"), QJsonArray{step(QStringLiteral("添加 Finder 标签"))})
            << true << none << QString() << true;
        QTest::newRow("present false kept")
            << with(minimalRule(), QStringLiteral("allowsBackgroundExecution"), false) << true << none << QString() << false;
        // A stored value wins over the risk-based default, even for a permanent delete.
        QTest::newRow("present true kept on delete")
            << with(minimalRule(QStringLiteral("永久删除")), QStringLiteral("allowsBackgroundExecution"), true) << true
            << none << QString() << true;
        // Null is treated like a missing key here. The delete kind makes this visible, because its
        // default is false while the row above keeps a stored true.
        QTest::newRow("null background takes legacy default")
            << with(minimalRule(QStringLiteral("永久删除")), QStringLiteral("allowsBackgroundExecution"), QJsonValue())
            << true << none << QString() << false;
        QTest::newRow("isEnabled null") << with(minimalRule(), QStringLiteral("isEnabled"), QJsonValue()) << true << none
                                        << QString() << true;
        // A string is not converted to a boolean, so "true" is a type error rather than an enabled
        // rule.
        QTest::newRow("isEnabled as string")
            << with(minimalRule(), QStringLiteral("isEnabled"), QStringLiteral("true")) << false << int(K::typeMismatch)
            << QStringLiteral("isEnabled") << false;
        // Enum fields accept the stored text only. The C++ case name "all" has the right JSON type
        // but an unknown value, hence corrupted data and not a type mismatch.
        QTest::newRow("match mode case name")
            << with(minimalRule(), QStringLiteral("matchMode"), QStringLiteral("all")) << false << int(K::dataCorrupted)
            << QStringLiteral("matchMode") << false;
        QTest::newRow("name absent") << without(minimalRule(), QStringLiteral("name")) << false << int(K::keyNotFound)
                                     << QStringLiteral("name") << false;
        // A required key that is present but null reports valueNotFound, while the row above, with
        // the key gone, reports keyNotFound.
        QTest::newRow("name null") << with(minimalRule(), QStringLiteral("name"), QJsonValue()) << false
                                   << int(K::valueNotFound) << QStringLiteral("name") << false;
        QTest::newRow("malformed id") << with(minimalRule(), QStringLiteral("id"), QStringLiteral("not-a-uuid")) << false
                                      << int(K::dataCorrupted) << QStringLiteral("id") << false;
        // isNegated is required inside a nested condition. The expected key is the outer one,
        // because decodeRule compares the first element of the coding path, which is where the
        // descent began.
        QTest::newRow("condition without isNegated")
            << with(minimalRule(), QStringLiteral("additionalConditions"),
                    QJsonArray{QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                           {QStringLiteral("kind"), QStringLiteral("扩展名")},
                                           {QStringLiteral("value"), QStringLiteral("pdf")}}})
            << false << int(K::keyNotFound) << QStringLiteral("additionalConditions") << false;
        QTest::newRow("unknown keys ignored") << with(minimalRule(), QStringLiteral("futureField"), 42) << true << none
                                              << QString() << true;
    }

    void decodeRule()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, ok);
        QFETCH(int, errorKind);
        QFETCH(QString, errorKey);
        QFETCH(bool, background);

        const auto rule = OrganizationRule::fromJson(json);
        QCOMPARE(rule.has_value(), ok);
        // The result holds either a rule or an error, so the failing rows must return before the
        // rule is read below.
        if (!ok) {
            QCOMPARE(int(rule.error().kind), errorKind);
            QCOMPARE(rule.error().record, QStringLiteral("OrganizationRule"));
            // value(0) gives an empty string for an empty path instead of asserting, so a missing
            // path shows up as a failed comparison.
            QCOMPARE(rule.error().codingPath.value(0), errorKey);
            QVERIFY(rule.error().description().contains(errorKey));
            return;
        }
        QCOMPARE(rule->allowsBackgroundExecution, background);
        // None of the successful rows stores another value for these fields, so the same defaults
        // are expected each time, also for the row where isEnabled is null.
        QCOMPARE(rule->isEnabled, true);
        QCOMPARE(rule->matchMode, RuleMatchMode::all);
        QCOMPARE(rule->conflictStrategy, RuleConflictStrategy::stopAfterMatch);
        QCOMPARE(rule->backgroundExecutionPolicy, RuleBackgroundExecutionPolicy::safeActionsOnly);
        QVERIFY(!rule->id.isNull());
    }

    void missingIdIsFreshEachTime()
    {
        const auto a = OrganizationRule::fromJson(minimalRule());
        const auto b = OrganizationRule::fromJson(minimalRule());
        QVERIFY(a && b);
        QVERIFY(a->id != b->id);
        // Both rules come from the same JSON and differ only in their generated id, so the id must
        // take part in equality.
        QVERIFY(*a != *b);
    }

    // Text that looks the same may be stored as one code point, U+00E9, or as "e" followed by
    // U+0301. QString sees two different strings, but rules that differ only in this way must be
    // equal.
    void canonicalEquivalence()
    {
        OrganizationRule precomposed = richRule();
        precomposed.name = QStringLiteral("Caf\u00e9");
        // Copying keeps the random ids the same, which leaves the name as the only difference.
        OrganizationRule decomposed = precomposed;
        decomposed.name = QStringLiteral("Cafe\u0301");
        QVERIFY(precomposed.name != decomposed.name);
        QVERIFY(precomposed == decomposed);
        // Equal rules must hash alike, otherwise a hash container could hold both or fail to find
        // one through the other.
        QCOMPARE(qHash(precomposed, 0), qHash(decomposed, 0));

        // Index 0 is the group's default condition with its empty value, which becomes "x" here.
        // The write detaches the copied lists, so the other rule keeps its own value.
        decomposed.conditionGroups[0].conditions[0].value += QLatin1Char('x');
        QVERIFY(precomposed != decomposed);
    }

    // Encoding, decoding and encoding again must give the same bytes, which also requires a stable
    // key order and text form.
    void roundTripIsByteIdentical()
    {
        const OrganizationRule rule = richRule();
        const QByteArray first = encodeRecord(rule);
        const auto decoded = decodeRecord<OrganizationRule>(first, QStringLiteral("OrganizationRule"));
        // The conditional keeps error() from being read after a successful decode, since the
        // message may be built in either case.
        QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.error().description()));
        QVERIFY(*decoded == rule);
        QCOMPARE(encodeRecord(*decoded), first);
        // every key written, UUIDs upper-case
        QCOMPARE(rule.toJson().size(), 18);
        QVERIFY(first.contains(uuidText(rule.id).toUtf8()));
        QCOMPARE(uuidText(rule.id), uuidText(rule.id).toUpper());
    }

    void derivedValues()
    {
        OrganizationRule rule;
        rule.actionKind = RuleActionKind::copyToFolder;
        rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::renameWithDate, {}},
                            RuleActionStep{QUuid::createUuid(), RuleActionKind::copyToFolder, {}}};
        // The main action comes first and the steps follow in their order. A kind that occurs
        // twice is kept twice, as copyToFolder shows.
        QCOMPARE(rule.allActionKinds(), (QList<RuleActionKind>{RuleActionKind::copyToFolder, RuleActionKind::renameWithDate,
                                                               RuleActionKind::copyToFolder}));
        QVERIFY(!rule.hasHighRiskBackgroundAction());
        // One risky step is enough, although the main action and the steps before it are harmless.
        rule.actionSteps.append(RuleActionStep{QUuid::createUuid(), RuleActionKind::moveToTrash, {}});
        QVERIFY(rule.hasHighRiskBackgroundAction());

        // A new group is not empty: it starts with one condition without text.
        const RuleConditionGroup group;
        QCOMPARE(group.matchMode, RuleMatchMode::all);
        QCOMPARE(group.conditions.size(), 1);
        QCOMPARE(group.conditions.first().kind, RuleConditionKind::nameContains);
        QVERIFY(group.conditions.first().value.isEmpty());
    }

    void starterRules()
    {
        const auto &rules = OrganizationRule::starterRules();
        QCOMPARE(rules.size(), 3);
        // Comparing addresses shows that repeated calls return the same list and do not build a
        // new one.
        QCOMPARE(&rules, &OrganizationRule::starterRules());
        // named in the user's language when created
        QCOMPARE(rules.at(1).name, ZavikLocalizer::phrase(QStringLiteral("PDF 归入文档"), ZavikLanguage::system));
        // The category stays in its stored form, because it is matched as data, while the folder
        // name in actionValue is translated. The two texts can therefore differ in another
        // language.
        QCOMPARE(rules.at(2).conditionKind, RuleConditionKind::category);
        QCOMPARE(rules.at(2).conditionValue, QStringLiteral("压缩包"));
        QCOMPARE(rules.at(2).actionValue, ZavikLocalizer::phrase(QStringLiteral("压缩包"), ZavikLanguage::system));
        for (const auto &rule : rules)
            QVERIFY(rule.allowsBackgroundExecution && rule.isEnabled && rule.actionKind == RuleActionKind::moveToFolder);
    }

    // The export date is UTC with whole seconds, so its text form loses nothing and the decoded
    // date can be compared directly.
    void exportPackage()
    {
        RuleExportPackage package;
        package.exportedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15), Qt::UTC);
        package.rules = {richRule()};
        package.exclusions = {ExclusionRule{}};
        const QJsonObject json = package.toJson();
        QCOMPARE(json.value(QStringLiteral("exportedAt")).toString(), QStringLiteral("2026-03-01T08:30:15Z"));
        const auto decoded = RuleExportPackage::fromJson(json);
        QVERIFY(decoded);
        QCOMPARE(decoded->rules, package.rules);
        QCOMPARE(decoded->exportedAt, package.exportedAt);

        // The exclusions key is required in a package: leaving it out is an error and does not
        // mean an empty list.
        QJsonObject broken = json;
        broken.remove(QStringLiteral("exclusions"));
        QCOMPARE(RuleExportPackage::fromJson(broken).error().kind, DecodeError::Kind::keyNotFound);
    }
};

// The tests need no GUI application. The generated include after this line is required because the
// class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestRuleModel)
#include "tst_rule_model.moc"

/*
 * Checks what one const helper answers when handed the raw name of a kind: whether an exclusion's
 * value is a list, which example text to show, which kinds there are and whether source
 * applications are offered. The exclusion test is table-driven; each row asks a fresh instance, so
 * no row leans on an earlier one.
 */
#include "ui/editor/rule_value_placeholders.h"

#include <QtTest>

// What the exclusion row and the condition row ask of the value inputs by a kind's raw value.
class TestRuleValueInputs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exclusionValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("holdsList");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("extensions") << QStringLiteral("扩展名") << true << QStringLiteral("例如 dmg, zip, tmp");
        QTest::newRow("names") << QStringLiteral("文件名") << true << QStringLiteral("例如 .DS_Store, cache, temp");
        QTest::newRow("folder") << QStringLiteral("目录") << false
                                << QStringLiteral("完整目录路径，例如 /Users/me/Archive");
        // This raw value is not among the three that exclusionKinds() returns, so the row covers
        // the fallback: a list, with the same example text as 扩展名.
        QTest::newRow("unknown reads as extensions")
            << QStringLiteral("来源应用") << true << QStringLiteral("例如 dmg, zip, tmp");
    }

    void exclusionValue()
    {
        QFETCH(QString, kind);
        QFETCH(bool, holdsList);
        QFETCH(QString, placeholder);
        const RuleValueInputsSingleton inputs;
        QCOMPARE(inputs.exclusionHoldsList(kind), holdsList);
        QCOMPARE(inputs.exclusionPlaceholder(kind), placeholder);
    }

    void kindsAndSuggestions()
    {
        const RuleValueInputsSingleton inputs;
        // The segments in the order the kind control draws them.
        QCOMPARE(inputs.exclusionKinds(),
                 (QStringList{QStringLiteral("扩展名"), QStringLiteral("文件名"), QStringLiteral("目录")}));
        QVERIFY(inputs.offersSourceApplications(QStringLiteral("来源应用")));
        QVERIFY(!inputs.offersSourceApplications(QStringLiteral("扩展名")));
        // An empty kind is unlike 来源应用 and must not bring up the application suggestions.
        QVERIFY(!inputs.offersSourceApplications(QString()));
    }
};

QTEST_GUILESS_MAIN(TestRuleValueInputs)
#include "tst_rule_value_inputs.moc"

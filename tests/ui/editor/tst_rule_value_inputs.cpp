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

    void numberInput_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a digit") << "5"
                                 << "50"
                                 << "50";
        QTest::newRow("a point") << "5"
                                 << "5."
                                 << "5.";
        QTest::newRow("a fraction") << "5."
                                    << "5.5"
                                    << "5.5";
        QTest::newRow("a decimal comma becomes a point") << "1"
                                                         << "1,"
                                                         << "1.";
        QTest::newRow("a minus sign is refused") << ""
                                                 << "-"
                                                 << "";
        QTest::newRow("a minus sign before digits is refused") << "5"
                                                               << "-5"
                                                               << "5";
        QTest::newRow("a letter is refused") << "30"
                                             << "30d"
                                             << "30";
        QTest::newRow("a second point is refused") << "1.5"
                                                   << "1.5."
                                                   << "1.5";
        QTest::newRow("a pasted word is refused") << ""
                                                  << "pdf"
                                                  << "";
        QTest::newRow("an exponent is refused") << "1"
                                                << "1e"
                                                << "1";
        QTest::newRow("a space is refused") << "1"
                                            << "1 "
                                            << "1";
        QTest::newRow("cleared") << "500"
                                 << ""
                                 << "";
        QTest::newRow("a stored word loses a letter") << "pdf"
                                                      << "pd"
                                                      << "pd";
        QTest::newRow("a stored word loses its middle") << "pdf"
                                                        << "pf"
                                                        << "pf";
        QTest::newRow("a stored word takes no letter") << "pd"
                                                       << "pd1"
                                                       << "pd";
        QTest::newRow("a stored word replaced by a digit") << "pdf"
                                                           << "3"
                                                           << "3";
    }

    // What a size or day field keeps of an edit.
    void numberInput()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(RuleValueInputsSingleton().keptNumberInput(before, typed), kept);
    }

    void kindsAndSuggestions()
    {
        const RuleValueInputsSingleton inputs;
        // The segments in the order the kind control draws them.
        QCOMPARE(inputs.exclusionKinds(),
                 (QStringList{QStringLiteral("扩展名"), QStringLiteral("文件名"), QStringLiteral("目录")}));
        QVERIFY(inputs.offersSourceApplications(QStringLiteral("来源应用")));
        QVERIFY(!inputs.offersSourceApplications(QStringLiteral("扩展名")));
        QVERIFY(!inputs.offersSourceApplications(QString()));
    }
};

QTEST_GUILESS_MAIN(TestRuleValueInputs)
#include "tst_rule_value_inputs.moc"

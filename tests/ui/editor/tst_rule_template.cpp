/*
 * Pins down the built-in rule templates that RuleTemplate::defaults() returns for a language. A
 * table gives the title, symbol, modes and list sizes expected at each position, and settings()
 * checks one template per row. A second test looks closely at the screenshot pipeline, the one
 * with the most conditions and steps. The last calls defaults() twice to show that ids are new
 * each time while the texts stay the same.
 */
#include "ui/editor/rule_template.h"

#include <QtTest>

class TestRuleTemplate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settings_data()
    {
        // The position in the list from defaults(). Reordering the templates means changing these
        // numbers and also the fixed positions 5, 4 and 0 used in the later tests.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        // Mode and strategy are held as their raw text, so they compare as strings and a failure
        // prints readable values.
        QTest::addColumn<QString>("matchMode");
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<int>("additional");
        // The number of conditions summed over all groups, not the number of groups.
        QTest::addColumn<int>("grouped");
        QTest::addColumn<int>("steps");
        using M = RuleMatchMode;
        using S = RuleConflictStrategy;
        // The title is both the row tag and the expected value, so two templates with one title
        // would also share a tag.
        const auto row = [](int index, const char *title, const char *symbol, M mode, S strategy, int additional,
                            int grouped, int steps) {
            QTest::newRow(title) << index << QString::fromUtf8(title) << QString::fromLatin1(symbol)
                                 << zavik::rawValue(mode) << zavik::rawValue(strategy) << additional << grouped << steps;
        };
        row(0, "Screenshot Archive", "camera.viewfinder", M::all, S::stopAfterMatch, 0, 0, 0);
        row(1, "PDF Archive", "doc.richtext", M::all, S::stopAfterMatch, 0, 0, 0);
        row(2, "Installer Archive", "externaldrive.badge.timemachine", M::any, S::stopAfterMatch, 1, 0, 0);
        row(3, "Large File Review", "internaldrive", M::all, S::stopAfterMatch, 0, 0, 0);
        row(4, "Duplicate File Review", "doc.on.doc", M::all, S::continueMatching, 0, 0, 0);
        row(5, "Screenshot App Pipeline", "camera.metering.center.weighted", M::all, S::continueMatching, 3, 0, 2);
        row(6, "Downloaded Receipt Archive", "tray.and.arrow.down", M::all, S::stopAfterMatch, 0, 2, 1);
        row(7, "Screen Recording Archive", "video", M::all, S::stopAfterMatch, 1, 0, 0);
        row(8, "Temporary File Quarantine", "trash.slash", M::any, S::stopAfterMatch, 1, 0, 1);
    }

    void settings()
    {
        QFETCH(int, index);
        const QList<RuleTemplate> templates = RuleTemplate::defaults(ZavikLanguage::english);
        // QCOMPARE leaves the function when it fails, so the indexing below is not reached with a
        // list of another size. The rows cover positions 0 to 8.
        QCOMPARE(templates.size(), 9);
        const RuleTemplate &chosen = templates[index];
        // QTEST compares with the named column of the current row, which is why only the index is
        // fetched above.
        QTEST(chosen.title, "title");
        QCOMPARE(chosen.rule.name, chosen.title);
        QTEST(chosen.systemImage, "symbol");
        QTEST(zavik::rawValue(chosen.rule.matchMode), "matchMode");
        QTEST(zavik::rawValue(chosen.rule.conflictStrategy), "strategy");
        QTEST(int(chosen.rule.additionalConditions.size()), "additional");
        int grouped = 0;
        for (const RuleConditionGroup &group : chosen.rule.conditionGroups)
            grouped += group.conditions.size();
        QTEST(grouped, "grouped");
        QTEST(int(chosen.rule.actionSteps.size()), "steps");
        // These settings are the same for all nine templates, so they are checked here and not in
        // the table. A template that departs from one of them would need a column for it.
        QVERIFY(chosen.rule.isEnabled && !chosen.rule.isPinnedToMenuBar && !chosen.rule.isConditionNegated);
        QVERIFY(chosen.rule.allowsBackgroundExecution && !chosen.rule.allowsProjectFiles);
        QVERIFY(chosen.rule.exclusions.isEmpty());
        QVERIFY(!chosen.subtitle.isEmpty());
    }

    void screenshotPipelineInEnglish()
    {
        // Position 5 is the "Screenshot App Pipeline" row of the table, whose 3 additional
        // conditions and 2 steps the indexes below rely on.
        const RuleTemplate pipeline = RuleTemplate::defaults(ZavikLanguage::english).at(5);
        QCOMPARE(pipeline.rule.conditionKind, RuleConditionKind::sourceApplication);
        // The Linux desktops' screenshot programs, then the name the scanner gives the system's screenshots.
        QCOMPARE(pipeline.rule.conditionValue,
                 QStringLiteral("GNOME Screenshot, Spectacle, Flameshot, System Screenshot"));
        const auto &conditions = pipeline.rule.additionalConditions;
        QCOMPARE(conditions[0].kind, RuleConditionKind::category);
        QCOMPARE(conditions[0].value,
                 QStringLiteral("图片")); // the stored category name; the editor shows it translated
        QVERIFY(!conditions[0].isNegated);
        QCOMPARE(conditions[1].kind, RuleConditionKind::finderTag);
        QCOMPARE(conditions[1].value, QStringLiteral("Screenshot"));
        QVERIFY(conditions[1].isNegated);
        QCOMPARE(conditions[2].kind, RuleConditionKind::folderPathContains);
        // The same folder text as the value of the first action step below. With the negation, the
        // condition asks for files outside that folder, so the two texts belong together.
        QCOMPARE(conditions[2].value, QStringLiteral("Images/Screenshots"));
        QVERIFY(conditions[2].isNegated);
        QCOMPARE(pipeline.rule.actionKind, RuleActionKind::renameWithTemplate);
        // The template text is stored with its placeholders; nothing is filled in at this stage.
        QCOMPARE(pipeline.rule.actionValue, QStringLiteral("{date}-{name}.{ext}"));
        QCOMPARE(pipeline.rule.actionSteps[0].value, QStringLiteral("Images/Screenshots"));
        QCOMPARE(pipeline.rule.actionSteps[1].kind, RuleActionKind::assignFinderTag);
        QCOMPARE(pipeline.subtitle, QStringLiteral("Screenshot tools -> rename + move + tag"));
        // The duplicate template takes no value, in any language.
        QVERIFY(RuleTemplate::defaults(ZavikLanguage::german).at(4).rule.conditionValue.isEmpty());
    }

    void everyCallMakesFreshIds()
    {
        QSet<QUuid> seen;
        int count = 0;
        // The set drops repeats while the count rises with every call, so the two agree at the end
        // only if no id occurs twice, whether within one list or across both.
        const auto note = [&](const QUuid &id) {
            seen.insert(id);
            ++count;
        };
        QList<RuleTemplate> first = RuleTemplate::defaults(ZavikLanguage::simplifiedChinese);
        QList<RuleTemplate> second = RuleTemplate::defaults(ZavikLanguage::simplifiedChinese);
        for (const auto &templates : {first, second}) {
            for (const RuleTemplate &chosen : templates) {
                // Ids are collected at every level walked here: rule, additional condition, group,
                // grouped condition and step. A new kind of part with an id would need its own
                // loop to be covered.
                note(chosen.rule.id);
                for (const RuleCondition &condition : chosen.rule.additionalConditions)
                    note(condition.id);
                for (const RuleConditionGroup &group : chosen.rule.conditionGroups) {
                    note(group.id);
                    for (const RuleCondition &condition : group.conditions)
                        note(condition.id);
                }
                for (const RuleActionStep &step : chosen.rule.actionSteps)
                    note(step.id);
            }
        }
        QCOMPARE(seen.size(), count);
        // Same texts both times: only the ids differ.
        for (qsizetype i = 0; i < first.size(); ++i) {
            second[i].rule.id = first[i].rule.id;
            QCOMPARE(second[i].title, first[i].title);
            QCOMPARE(second[i].rule.conditionValue, first[i].rule.conditionValue);
            QCOMPARE(second[i].rule.actionValue, first[i].rule.actionValue);
        }
        // The English table calls this same position "Screenshot Archive", so the Chinese title
        // shows that the language argument reaches the texts.
        QCOMPARE(first[0].title, QStringLiteral("截图归档"));
    }
};

QTEST_GUILESS_MAIN(TestRuleTemplate)
#include "tst_rule_template.moc"

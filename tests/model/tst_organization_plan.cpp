#include "model/organization_plan.h"
#include "model/rule_health_report.h"

#include <QTest>

using namespace zavik;

Q_DECLARE_METATYPE(RuleActionKind)
Q_DECLARE_METATYPE(OrganizationPlanOrigin)

namespace {

OrganizationPlanReviewNote preparationNote(const QString &title)
{
    return {title, QStringLiteral("detail"), QStringLiteral("arrow.triangle.branch"),
            OrganizationPlanReviewSeverity::info};
}

QStringList titles(const QList<OrganizationPlanReviewNote> &notes)
{
    QStringList list;
    for (const auto &note : notes)
        list.append(note.title);
    return list;
}

RuleConditionMatchResult conditionResult()
{
    return {2, RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains, QStringLiteral("invoice"), false},
            true};
}

} // namespace

class TestOrganizationPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reviewNoteComposition_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<OrganizationPlanOrigin>("origin");
        QTest::addColumn<QVariant>("blockReason"); // invalid: none
        QTest::addColumn<int>("preparationNotes");
        QTest::addColumn<QStringList>("expected");

        const auto manual = OrganizationPlanOrigin::manual;
        const auto foreground = OrganizationPlanOrigin::foregroundOnly;
        QTest::newRow("no reason") << RuleActionKind::moveToFolder << manual << QVariant() << 0
                                   << QStringList{QStringLiteral("会移动源文件")};
        QTest::newRow("empty reason") << RuleActionKind::moveToFolder << manual << QVariant(QString()) << 0
                                      << QStringList{QStringLiteral("会移动源文件")};
        QTest::newRow("blank reason") << RuleActionKind::moveToFolder << manual << QVariant(QStringLiteral(" ")) << 0
                                      << QStringList{QStringLiteral("已跳过"), QStringLiteral("会移动源文件")};
        QTest::newRow("everything") << RuleActionKind::moveToTrash << foreground
                                    << QVariant(QStringLiteral("已跳过 · 位于项目内")) << 2
                                    << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("已跳过"),
                                                   QStringLiteral("仅限手动执行"), QStringLiteral("会放入废纸篓")};
        QTest::newRow("tag, nothing else")
            << RuleActionKind::assignFinderTag << manual << QVariant() << 0 << QStringList();
        QTest::newRow("tag, foreground only") << RuleActionKind::assignLocalTag << foreground << QVariant() << 1
                                              << QStringList{QStringLiteral("P0"), QStringLiteral("仅限手动执行")};
    }

    void reviewNoteComposition()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(OrganizationPlanOrigin, origin);
        QFETCH(QVariant, blockReason);
        QFETCH(int, preparationNotes);
        QFETCH(QStringList, expected);

        OrganizationPlan plan;
        plan.actionKind = kind;
        plan.origin = origin;
        if (blockReason.isValid()) plan.executionBlockReason = blockReason.toString();
        for (int i = 0; i < preparationNotes; ++i)
            plan.preparationReviewNotes.append(preparationNote(QStringLiteral("P%1").arg(i)));

        const QList<OrganizationPlanReviewNote> notes = plan.reviewNotes();
        QCOMPARE(titles(notes), expected);
        const qsizetype skipped = expected.indexOf(QStringLiteral("已跳过"));
        if (skipped >= 0) {
            QCOMPARE(notes.at(skipped).detail, blockReason.toString()); // the reason itself
            QCOMPARE(notes.at(skipped).systemImage, QStringLiteral("shield.lefthalf.filled"));
            QCOMPARE(notes.at(skipped).severity, OrganizationPlanReviewSeverity::warning);
        }
    }

    void actionKindNote_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("title"); // empty: no note
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("severity");

        const int info = 0, warning = 1, danger = 2;
        const auto row = [](RuleActionKind kind) -> QTestData & {
            return QTest::newRow(qPrintable(rawValue(kind))) << kind;
        };
        row(RuleActionKind::moveToFolder) << QStringLiteral("会移动源文件") << "folder.badge.plus" << warning;
        row(RuleActionKind::archiveToFolder) << QStringLiteral("会移动源文件") << "folder.badge.plus" << warning;
        row(RuleActionKind::copyToFolder) << QStringLiteral("保留原文件") << "doc.on.doc" << info;
        row(RuleActionKind::compressToArchive) << QStringLiteral("保留原文件") << "doc.on.doc" << info;
        row(RuleActionKind::renameWithDate) << QStringLiteral("会改名") << "character.cursor.ibeam" << warning;
        row(RuleActionKind::renameWithTemplate) << QStringLiteral("会改名") << "character.cursor.ibeam" << warning;
        row(RuleActionKind::moveToTrash) << QStringLiteral("会放入废纸篓") << "exclamationmark.triangle" << danger;
        row(RuleActionKind::deletePermanently) << QStringLiteral("会永久删除") << "xmark.bin" << danger;
        row(RuleActionKind::assignLocalTag) << QString() << QString() << -1;
        row(RuleActionKind::assignFinderTag) << QString() << QString() << -1;
        for (auto kind : {RuleActionKind::runShellScript, RuleActionKind::runAppleScript,
                          RuleActionKind::runJavaScriptAutomation, RuleActionKind::runShortcut})
            row(kind) << QStringLiteral("会运行自动化") << "terminal" << danger;
    }

    void actionKindNote()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, image);
        QFETCH(int, severity);

        OrganizationPlan plan;
        plan.actionKind = kind;
        const auto notes = plan.reviewNotes();
        QCOMPARE(notes.size(), title.isEmpty() ? 0 : 1);
        if (notes.isEmpty()) return;
        QCOMPARE(notes.first().title, title);
        QVERIFY(!notes.first().detail.isEmpty());
        QCOMPARE(notes.first().systemImage, image);
        QCOMPARE(static_cast<int>(notes.first().severity), severity);
    }

    void localizedNotesKeepShape()
    {
        OrganizationPlan plan;
        plan.actionKind = RuleActionKind::runShellScript;
        plan.origin = OrganizationPlanOrigin::foregroundOnly;
        plan.executionBlockReason = QStringLiteral("not a known phrase");
        plan.preparationReviewNotes = {preparationNote(QStringLiteral("目标已存在"))};
        const auto source = plan.reviewNotes();

        for (ZavikLanguage language : allCases<ZavikLanguage>()) {
            const auto localized = plan.localizedReviewNotes(language);
            QCOMPARE(localized.size(), source.size());
            for (qsizetype i = 0; i < source.size(); ++i) {
                QCOMPARE(localized.at(i).systemImage, source.at(i).systemImage);
                QCOMPARE(localized.at(i).severity, source.at(i).severity);
            }
            QCOMPARE(localized.at(1).detail, QStringLiteral("not a known phrase")); // shown as written
        }
    }

    void reviewNoteIdentityJoinsTitleAndDetail()
    {
        const OrganizationPlanReviewNote first{QStringLiteral("ab"), QStringLiteral("c"), {}, {}};
        const OrganizationPlanReviewNote second{QStringLiteral("a"), QStringLiteral("bc"), {}, {}};
        QCOMPARE(first.id(), second.id());
        QVERIFY(first != second);
    }

    void conditionResultIdentity_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");

        QTest::newRow("condition uuid only") << "uuid" << true;
        QTest::newRow("decomposed value") << "nfd" << true;
        QTest::newRow("negation") << "negated" << false;
        QTest::newRow("value") << "value" << false;
        QTest::newRow("kind") << "kind" << false;
        QTest::newRow("index") << "index" << false;
        QTest::newRow("outcome") << "match" << false;
    }

    void conditionResultIdentity()
    {
        QFETCH(QString, change);
        QFETCH(bool, equal);

        RuleConditionMatchResult a = conditionResult();
        a.condition.value = QStringLiteral("caf\u00e9");
        RuleConditionMatchResult b = a;
        b.condition.id = QUuid::createUuid(); // every variant also carries another condition UUID
        if (change == QLatin1String("nfd"))
            b.condition.value = QStringLiteral("cafe\u0301");
        else if (change == QLatin1String("negated"))
            b.condition.isNegated = true;
        else if (change == QLatin1String("value"))
            b.condition.value = QStringLiteral("cafe");
        else if (change == QLatin1String("kind"))
            b.condition.kind = RuleConditionKind::nameEquals;
        else if (change == QLatin1String("index"))
            b.conditionIndex = 3;
        else if (change == QLatin1String("match"))
            b.isMatch = false;

        QCOMPARE(a == b, equal);
        if (equal) QCOMPARE(qHash(a, 7), qHash(b, 7));
        // Explanations holding the results follow them.
        QCOMPARE(RuleMatchExplanation({RuleMatchMode::all, {a}, {}, true}) ==
                     RuleMatchExplanation({RuleMatchMode::all, {b}, {}, true}),
                 equal);
    }

    void conditionResultTextIdentity()
    {
        RuleConditionMatchResult result = conditionResult();
        QCOMPARE(result.id(), QStringLiteral("2-名称包含-invoice-false"));
        result.condition.isNegated = true;
        QCOMPARE(result.id(), QStringLiteral("2-名称包含-invoice-true"));
    }

    void volumeRelationshipDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("raw value") << QStringLiteral("notFileTransfer") << true;
        QTest::newRow("other letter case") << QStringLiteral("SameVolume") << false;
        QTest::newRow("lower case") << QStringLiteral("samevolume") << false;
    }

    void volumeRelationshipDecoding()
    {
        QFETCH(QString, text);
        QFETCH(bool, decodes);
        QCOMPARE(JsonCoding<OrganizationPlanVolumeRelationship>::decode(text).has_value(), decodes);
    }
};

QTEST_GUILESS_MAIN(TestOrganizationPlan)
#include "tst_organization_plan.moc"

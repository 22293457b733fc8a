#include "model/rule_execution_session.h"

#include <QTest>

using namespace zavik;

namespace {

RuleExecutionItem item(const RuleExecutionItemStatus &status)
{
    RuleExecutionItem row;
    row.planID = QUuid::createUuid();
    row.fileName = QStringLiteral("a.pdf");
    row.status = status;
    return row;
}

} // namespace

class TestRuleExecutionSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void skippedCount_data()
    {
        QTest::addColumn<QList<RuleExecutionItemStatus>>("statuses");
        QTest::addColumn<int>("skipped");

        using S = RuleExecutionItemStatus;
        QTest::newRow("none yet") << QList<S>{S::pending(), S::running(), S::pending()} << 0;
        QTest::newRow("skipped with different texts")
            << QList<S>{S::skipped(QStringLiteral("已中断，未开始执行")), S::succeeded(QString()),
                        S::skipped(QString()), S::failed(QStringLiteral("x")), S::skipped(QStringLiteral("已存在"))}
            << 3;
    }

    void skippedCount()
    {
        QFETCH(QList<RuleExecutionItemStatus>, statuses);
        QFETCH(int, skipped);
        RuleExecutionSession session;
        for (const auto &status : statuses)
            session.items.append(item(status));
        QCOMPARE(session.skippedCount(), skipped);
    }

    void statusEquality_data()
    {
        QTest::addColumn<RuleExecutionItemStatus>("a");
        QTest::addColumn<RuleExecutionItemStatus>("b");
        QTest::addColumn<bool>("equal");

        using S = RuleExecutionItemStatus;
        QTest::newRow("pending, running") << S::pending() << S::running() << false;
        QTest::newRow("skipped empty, pending") << S::skipped(QString()) << S::pending() << false;
        QTest::newRow("same text") << S::failed(QStringLiteral("磁盘已满")) << S::failed(QStringLiteral("磁盘已满"))
                                   << true;
        QTest::newRow("other text") << S::succeeded(QStringLiteral("a")) << S::succeeded(QStringLiteral("b")) << false;
        QTest::newRow("same text, other case")
            << S::succeeded(QStringLiteral("a")) << S::skipped(QStringLiteral("a")) << false;
        QTest::newRow("default is pending") << S() << S::pending() << true;
    }

    void statusEquality()
    {
        QFETCH(RuleExecutionItemStatus, a);
        QFETCH(RuleExecutionItemStatus, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        if (equal) QCOMPARE(qHash(a, 3), qHash(b, 3));
    }

    void sessionsDifferingInOneStatusText()
    {
        RuleExecutionSession a;
        a.items = {item(RuleExecutionItemStatus::succeeded(QStringLiteral("已移动")))};
        RuleExecutionSession b = a;
        QCOMPARE(a, b);
        b.items[0].status = RuleExecutionItemStatus::succeeded(QStringLiteral("已复制"));
        QVERIFY(a != b);
    }

    void stageFromRawValue()
    {
        QCOMPARE(caseFromRaw<RuleExecutionStage>(QStringLiteral("完成")), RuleExecutionStage::completed);
        QVERIFY(!caseFromRaw<RuleExecutionStage>(QStringLiteral("completed")));
    }

    void actionName_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("name");
        QTest::newRow("single action") << 0 << QStringLiteral("移动到文件夹");
        QTest::newRow("two further steps") << 2 << QStringLiteral("移动到文件夹 + 2");
    }

    void actionName()
    {
        QFETCH(int, steps);
        QFETCH(QString, name);
        OrganizationRule rule;
        for (int i = 0; i < steps; ++i)
            rule.actionSteps.append(RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, {}});
        QCOMPARE(RuleExecutionSession::actionNameFor(rule), name);
    }

    void toastTitle_data()
    {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("kind");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("title");
        const int run = int(UndoToastKind::run);
        const int undone = int(UndoToastKind::undone);
        const int redone = int(UndoToastKind::redone);
        QTest::newRow("manual zh") << qint64(3) << false << run << ZavikLanguage::simplifiedChinese
                                   << QStringLiteral("已整理 3 个文件");
        QTest::newRow("background zh") << qint64(12) << true << run << ZavikLanguage::simplifiedChinese
                                       << QStringLiteral("后台已整理 12 个文件");
        QTest::newRow("manual en") << qint64(0) << false << run << ZavikLanguage::english
                                   << QStringLiteral("Organized 0 files");
        QTest::newRow("background de") << qint64(12) << true << run << ZavikLanguage::german
                                       << QStringLiteral("Im Hintergrund 12 Dateien aufgeräumt");
        QTest::newRow("undone en, one") << qint64(1) << false << undone << ZavikLanguage::english
                                        << QStringLiteral("Undid 1 file");
        QTest::newRow("undone en") << qint64(7) << false << undone << ZavikLanguage::english
                                   << QStringLiteral("Undid 7 files");
        QTest::newRow("redone en") << qint64(7) << false << redone << ZavikLanguage::english
                                   << QStringLiteral("Redid 7 files");
        // An undo of a background run is the user's own act: no "in the background".
        QTest::newRow("undone background de") << qint64(1) << true << undone << ZavikLanguage::german
                                              << QStringLiteral("Aufräumen für 1 Datei widerrufen");
        QTest::newRow("redone ja") << qint64(7) << false << redone << ZavikLanguage::japanese
                                   << QStringLiteral("7 件のファイルをやり直しました");
    }

    void toastTitle()
    {
        QFETCH(qint64, files);
        QFETCH(bool, background);
        QFETCH(int, kind);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, title);
        ZavikUndoToastState toast;
        toast.fileCount = files;
        toast.executionOrigin = background ? OperationExecutionOrigin::background : OperationExecutionOrigin::manual;
        toast.kind = UndoToastKind(kind);
        QCOMPARE(toast.title(language), title);
    }
};

QTEST_GUILESS_MAIN(TestRuleExecutionSession)
#include "tst_rule_execution_session.moc"

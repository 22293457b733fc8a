#include "model/operation_log.h"
#include "model/zavik_localizer.h"

#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

QJsonObject requiredOnly()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("5b0e7e43-6a8c-4c1e-9d52-0f1d2a3b4c5d")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:15:00Z")},
        {QStringLiteral("sourceURL"), QStringLiteral("file:///home/u/Downloads/a.pdf")},
        {QStringLiteral("destinationURL"), QStringLiteral("file:///home/u/Docs/a.pdf")},
        {QStringLiteral("summary"), QStringLiteral("Moved a.pdf")},
    };
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

QJsonObject metadataJson()
{
    return AutomationExecutionMetadata{QStringLiteral("Resize"),
                                       3,
                                       true,
                                       1.25,
                                       QStringLiteral("done"),
                                       {QStringLiteral("ZAVIK_FILE"), QStringLiteral("ZAVIK_RULE")}}
        .toJson();
}

// Segments of (outcome, count); each log's summary is its position, so order can be checked after a trim.
QList<OperationLog> logsFrom(const QList<QPair<OperationLogOutcome, int>> &segments)
{
    QList<OperationLog> logs;
    for (const auto &[outcome, count] : segments)
        for (int i = 0; i < count; ++i) {
            OperationLog log;
            log.outcome = outcome;
            log.summary = QString::number(logs.size());
            logs.append(log);
        }
    return logs;
}

using Segments = QList<QPair<OperationLogOutcome, int>>;

} // namespace

class TestOperationLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsDefaultsForMissingKeys()
    {
        const auto log = OperationLog::fromJson(requiredOnly());
        QVERIFY(log.has_value());
        QCOMPARE(log->id, QUuid(QStringLiteral("5B0E7E43-6A8C-4C1E-9D52-0F1D2A3B4C5D")));
        QCOMPARE(log->createdAt, QDateTime(QDate(2026, 3, 1), QTime(8, 15), Qt::UTC));
        QVERIFY(log->canUndo);
        QVERIFY(!log->canRedo);
        QCOMPARE(log->actionKind, RuleActionKind::moveToFolder);
        QCOMPARE(log->executionOrigin, OperationExecutionOrigin::manual);
        QCOMPARE(log->outcome, OperationLogOutcome::completed);
        QVERIFY(!log->snapshotID && !log->executionBatchID && !log->ruleID && !log->ruleName);
        QVERIFY(!log->actionValue && !log->automationMetadata && !log->byteSize && !log->errorMessage);

        // Null counts as missing.
        const auto nulls = OperationLog::fromJson(with(with(requiredOnly(), QStringLiteral("canUndo"), QJsonValue()),
                                                       QStringLiteral("outcome"), QJsonValue()));
        QVERIFY(nulls.has_value());
        QVERIFY(nulls->canUndo);
        QCOMPARE(nulls->outcome, OperationLogOutcome::completed);
    }

    void rejectsBadLogs_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("failingKey");

        QJsonObject noSummary = requiredOnly();
        noSummary.remove(QStringLiteral("summary"));
        QJsonObject shortMetadata = metadataJson();
        shortMetadata.remove(QStringLiteral("environmentKeys"));

        QTest::newRow("missing summary") << noSummary << QStringLiteral("summary");
        QTest::newRow("english outcome name")
            << with(requiredOnly(), QStringLiteral("outcome"), QStringLiteral("completed"))
            << QStringLiteral("outcome");
        QTest::newRow("unknown origin") << with(requiredOnly(), QStringLiteral("executionOrigin"),
                                                QStringLiteral("手动"))
                                        << QStringLiteral("executionOrigin");
        QTest::newRow("canUndo as text") << with(requiredOnly(), QStringLiteral("canUndo"), QStringLiteral("true"))
                                         << QStringLiteral("canUndo");
        QTest::newRow("metadata missing a key")
            << with(requiredOnly(), QStringLiteral("automationMetadata"), shortMetadata)
            << QStringLiteral("automationMetadata");
    }

    void rejectsBadLogs()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, failingKey);
        const auto log = OperationLog::fromJson(json);
        QVERIFY(!log.has_value());
        QCOMPARE(log.error().codingPath.value(0), failingKey);
    }

    void roundTrip()
    {
        OperationLog sparse = *OperationLog::fromJson(requiredOnly());
        const QJsonObject sparseJson = sparse.toJson();
        for (const char *key : {"ruleID", "ruleName", "errorMessage", "automationMetadata", "byteSize", "isFolder"})
            QVERIFY2(!sparseJson.contains(QLatin1String(key)), key);
        QCOMPARE(sparseJson.size(), 10);
        QCOMPARE(OperationLog::fromJson(sparseJson).value(), sparse);

        OperationLog full = sparse;
        full.canUndo = false;
        full.canRedo = true;
        full.snapshotID = QUuid::createUuid();
        full.executionBatchID = QUuid::createUuid();
        full.ruleID = QUuid::createUuid();
        full.ruleName = QStringLiteral("Scripts");
        full.actionKind = RuleActionKind::runShellScript;
        full.actionValue = QStringLiteral("echo hi");
        full.executionOrigin = OperationExecutionOrigin::background;
        full.automationMetadata = *AutomationExecutionMetadata::fromJson(metadataJson());
        full.byteSize = 5'000'000'000;
        full.outcome = OperationLogOutcome::failed;
        full.errorMessage = QStringLiteral("exit 3");
        full.isFolder = true;
        const QJsonObject fullJson = full.toJson();
        QCOMPARE(fullJson.value(QStringLiteral("isFolder")), QJsonValue(true));
        QCOMPARE(fullJson.value(QStringLiteral("outcome")).toString(), QStringLiteral("失败"));
        QCOMPARE(fullJson.value(QStringLiteral("executionOrigin")).toString(), QStringLiteral("后台自动执行"));
        QCOMPARE(fullJson.value(QStringLiteral("automationMetadata")).toObject().size(), 6);
        QCOMPARE(OperationLog::fromJson(fullJson).value(), full);
        QVERIFY(full != sparse);
    }

    void statusTitle_data()
    {
        QTest::addColumn<OperationLogOutcome>("outcome");
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canRedo");
        QTest::addColumn<QStringList>("titles"); // en, fr, it, es

        using O = OperationLogOutcome;
        // One row's state reads in the singular, where the filter chips of the same words count many rows.
        const QStringList undoable{u"Undoable"_s, u"Annulable"_s, u"Annullabile"_s, u"Deshacible"_s};
        const QStringList redoable{u"Redoable"_s, u"Rétablissable"_s, u"Ripristinabile"_s, u"Rehacible"_s};
        QTest::newRow("completed undoable") << O::completed << true << false << undoable;
        QTest::newRow("completed undoable and redoable") << O::completed << true << true << undoable;
        QTest::newRow("completed redoable") << O::completed << false << true << redoable;
        QTest::newRow("completed locked") << O::completed << false << false
                                          << QStringList{u"Locked"_s, u"Verrouillé"_s, u"Bloccato"_s, u"Bloqueado"_s};
        QTest::newRow("failed still undoable") << O::failed << true << false
                                               << QStringList{u"Failed"_s, u"Échec"_s, u"Non riuscito"_s, u"Fallido"_s};
        QTest::newRow("skipped redoable") << O::skipped << false << true
                                          << QStringList{u"Skipped"_s, u"Ignoré"_s, u"Saltato"_s, u"Omitido"_s};
        QTest::newRow("interrupted") << O::interrupted << false << false
                                     << QStringList{u"Interrupted"_s, u"Interrompu"_s, u"Interrotto"_s,
                                                    u"Interrumpido"_s};
    }

    void statusTitle()
    {
        QFETCH(OperationLogOutcome, outcome);
        QFETCH(bool, canUndo);
        QFETCH(bool, canRedo);
        QFETCH(QStringList, titles);
        OperationLog log;
        log.outcome = outcome;
        log.canUndo = canUndo;
        log.canRedo = canRedo;
        QStringList shown;
        for (ZavikLanguage language :
             {ZavikLanguage::english, ZavikLanguage::french, ZavikLanguage::italian, ZavikLanguage::spanish}) {
            shown.append(log.statusTitle(language));
            QVERIFY(OperationLog::statusTitles(language).contains(shown.last()));
        }
        QCOMPARE(shown, titles);
    }

    void completedLogsKeepOrder()
    {
        using O = OperationLogOutcome;
        const auto logs = logsFrom({{O::completed, 1}, {O::failed, 1}, {O::completed, 2}, {O::interrupted, 1}});
        QStringList summaries;
        for (const OperationLog &log : completedLogs(logs))
            summaries.append(log.summary);
        QCOMPARE(summaries, (QStringList{"0", "2", "3"}));
    }

    void trimToCapacity_data()
    {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<QList<int>>("droppedPositions");

        using O = OperationLogOutcome;
        QTest::newRow("empty") << Segments{} << QList<int>{};
        QTest::newRow("both at capacity") << Segments{{O::completed, 10'000}, {O::failed, 2'000}} << QList<int>{};
        QTest::newRow("completed at capacity only") << Segments{{O::completed, 10'000}} << QList<int>{};
        QTest::newRow("one completed too many") << Segments{{O::completed, 10'001}} << QList<int>{10'000};
        QTest::newRow("one failed too many") << Segments{{O::failed, 2'001}} << QList<int>{2'000};
        QTest::newRow("both over") << Segments{{O::completed, 10'002}, {O::skipped, 2'003}}
                                   << QList<int>{10'000, 10'001, 12'002, 12'003, 12'004};
        // The failed log sits among the completed ones being dropped and must survive them.
        QTest::newRow("failed near the end")
            << Segments{{O::failed, 2}, {O::completed, 10'003}, {O::failed, 1}, {O::completed, 2}}
            << QList<int>{10'002, 10'003, 10'004, 10'006, 10'007};
        QTest::newRow("mixed others share one cap")
            << Segments{{O::skipped, 1'000}, {O::interrupted, 999}, {O::failed, 1}, {O::skipped, 1}, {O::completed, 5}}
            << QList<int>{2'000};
    }

    void trimToCapacity()
    {
        QFETCH(Segments, segments);
        QFETCH(QList<int>, droppedPositions);
        QList<OperationLog> logs = logsFrom(segments);
        const QList<OperationLog> before = logs;
        ::trimToCapacity(logs);

        QList<OperationLog> expected;
        for (int i = 0; i < before.size(); ++i)
            if (!droppedPositions.contains(i)) expected.append(before.at(i));
        QCOMPARE(logs.size(), expected.size());
        QVERIFY(logs == expected);
    }
};

QTEST_GUILESS_MAIN(TestOperationLog)
#include "tst_operation_log.moc"

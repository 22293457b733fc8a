#include "persistence/operation_log_payload.h"

#include <QTest>

using namespace zavik;

class TestOperationLogPayload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The bytes written directly are the JSON writer's, whatever the texts hold; the ones it does not
    // write itself (control characters, lone surrogates, a script's metadata) come from the writer.
    void directBytesMatchTheJsonWriter_data()
    {
        QTest::addColumn<OperationLog>("log");
        OperationLog sparse;
        sparse.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/a.pdf"));
        sparse.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Docs/a.pdf"));
        sparse.summary = QStringLiteral("a.pdf -> Docs");
        QTest::newRow("required fields only") << sparse;
        OperationLog full = sparse;
        full.canUndo = false;
        full.canRedo = true;
        full.snapshotID = QUuid::createUuid();
        full.executionBatchID = QUuid::createUuid();
        full.ruleID = QUuid::createUuid();
        full.ruleName = QStringLiteral("Rechnungen \"2026\" \\ Ablage/Archiv");
        full.actionKind = RuleActionKind::renameWithTemplate;
        full.actionValue = QStringLiteral("{date}-{name}");
        full.executionOrigin = OperationExecutionOrigin::background;
        full.byteSize = -5'000'000'000;
        full.outcome = OperationLogOutcome::interrupted;
        full.errorMessage = QStringLiteral("Keine Berechtigung für „Ablage“");
        full.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/Übersicht 100% #1.pdf"));
        full.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/書類/レポート 😀.pdf"));
        full.summary = QStringLiteral("Übersicht 100% #1.pdf -> 書類");
        // Device and inode past 2^53, which a JSON number would round.
        full.organizedFile =
            FileIdentity{0xfd00'0000'0000'0001ULL, 18'446'744'073'709'551'557ULL, 42, 1'765'000'000, 999'999'999};
        QTest::newRow("every field, quotes, backslash, non-ASCII") << full;
        OperationLog control = sparse;
        control.summary = QStringLiteral("line\nbreak\ttab\x7f");
        QTest::newRow("control characters") << control;
        OperationLog surrogate = sparse;
        surrogate.ruleName = QString(QChar(0xd800)) + QStringLiteral("lone");
        QTest::newRow("lone surrogate") << surrogate;
        OperationLog script = full;
        script.automationMetadata = AutomationExecutionMetadata{
            QStringLiteral("Resize"), 3, true, 1.25, QStringLiteral("done"), {QStringLiteral("ZAVIK_FILE")}};
        QTest::newRow("script metadata") << script;
        OperationLog folder = full;
        folder.isFolder = true;
        QTest::newRow("a folder") << folder;
    }
    void directBytesMatchTheJsonWriter()
    {
        QFETCH(OperationLog, log);
        QCOMPARE(operationLogPayload(log), jsonBytes(log.toJson()));
        // The file's identity reads back exactly.
        const auto decoded = decodeRecord<OperationLog>(operationLogPayload(log), QStringLiteral("OperationLog"));
        QVERIFY(decoded && decoded->organizedFile == log.organizedFile && decoded->isFolder == log.isFolder);
    }
};

QTEST_GUILESS_MAIN(TestOperationLogPayload)
#include "tst_operation_log_payload.moc"

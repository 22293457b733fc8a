/*
 * Checks what is said about an action after it has run: whether its result can be seen on disk or
 * in the tag data, and how a log is written when it can't. The outcome test turns a data row into
 * files, tags, a plan and its logs, passes them to verifyExecutionOutcome, and expects either
 * success or one exact message. The log test touches no files; it builds a failed log from a plan,
 * rewrites it to look completed, then has it amended. The tests share no state, since directories,
 * plans and logs are locals built anew for a row.
 */
#include "execution/execution_verification.h"
#include "model/standardized_path.h"
#include "platform/support_tree.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace zavik;
using zavik::execution::verifyExecutionOutcome;

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row, so
// renaming one of a pair without the other leaves the test without its data.
class TestExecutionVerification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row describes the disk after the action, not before it: sourceStays and destination say
    // which files exist when verification starts. No action is carried out by this test.
    void outcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sourceStays");
        QTest::addColumn<QString>("destination"); // "landed", "missing" or "in place"
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // the message inside the general text; empty when seen
        using K = RuleActionKind;
        // {S} and {D} are filled in by outcome(), because the temporary directory's path isn't
        // known while the rows are being built.
        const QString notFound = QStringLiteral("没有在预期位置检测到文件：{D}");
        QTest::newRow("no log") << int(K::moveToFolder) << "" << false << "landed" << "no log"
                                << "动作没有生成执行记录。";
        QTest::newRow("move landed") << int(K::moveToFolder) << "" << false << "landed" << "" << "";
        // The destination exists here, yet the message still names the destination as not found: a
        // move with its source left behind is reported in the same words as a move that landed
        // nowhere.
        QTest::newRow("move, source still there") << int(K::moveToFolder) << "" << true << "landed" << "" << notFound;
        QTest::newRow("move, nothing landed") << int(K::archiveToFolder) << "" << false << "missing" << "" << notFound;
        // Source and destination are one file, so the rule that a moved file's source must be gone
        // can't apply. Without that exception a rename that keeps the name would be reported as
        // failed.
        QTest::newRow("rename in place") << int(K::renameWithTemplate) << "" << true << "in place" << "" << "";
        QTest::newRow("copy") << int(K::copyToFolder) << "" << true << "landed" << "" << "";
        QTest::newRow("copy whose source vanished") << int(K::copyToFolder) << "" << false << "landed" << ""
                                                    << notFound;
        // Nothing exists at the planned destination, yet this passes: for the Trash a vanished
        // source is enough, and the planned destination is not required to hold the file.
        QTest::newRow("Trash, wherever it went") << int(K::moveToTrash) << "" << false << "missing" << "" << "";
        QTest::newRow("deletion, still there") << int(K::deletePermanently) << "" << true << "in place" << ""
                                               << "源文件仍然存在：{S}";
        // The file does carry tags, but a name of two spaces matches none of them. The message
        // ends right after its colon, which shows that the name is trimmed before it is quoted.
        QTest::newRow("Finder tag, blank name") << int(K::assignFinderTag) << "  " << true << "in place" << "tagged"
                                                << "没有检测到文件标签：";
        // " Work\n" has to match the stored tag "work", so both the surrounding white space and
        // the letter case are ignored in the comparison.
        QTest::newRow("Finder tag, other case") << int(K::assignFinderTag) << " Work\n" << true << "in place"
                                                << "tagged" << "";
        // The tag "work" is on the file, but reading it fails with EIO. That read error is not
        // reported as such; it gives the same message as a missing tag.
        QTest::newRow("Finder tag, unreadable") << int(K::assignFinderTag) << "Work" << true << "in place"
                                                << "tags unreadable" << "没有检测到文件标签：Work";
        QTest::newRow("local tag, no such tag") << int(K::assignLocalTag) << "Work" << true << "in place" << ""
                                                << "没有检测到 Zavik 标签：Work";
        // An assignment exists for this file, but it belongs to the second tag that matches "Work"
        // when case is ignored. The first match, spelled "work", has none, so verification fails
        // although the exact spelling is assigned.
        QTest::newRow("local tag, not assigned") << int(K::assignLocalTag) << "Work" << true << "in place"
                                                 << "tag only" << "没有检测到 Zavik 标签：Work";
        QTest::newRow("local tag, assigned") << int(K::assignLocalTag) << "Work" << true << "in place"
                                             << "tag assigned" << "";
        QTest::newRow("script, whatever is on disk") << int(K::runShellScript) << "" << false << "missing" << ""
                                                     << "";
        // The earlier log points to "elsewhere", which is never created. If the first log, or all
        // of them, were checked, this row would fail.
        QTest::newRow("only the last log counts") << int(K::moveToFolder) << "" << false << "landed"
                                                  << "earlier log" << "";
    }

    void outcome()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(bool, sourceStays);
        QFETCH(QString, destination);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("in/report.pdf"));
        // For "in place" the target is the source path itself, so the write to target below
        // creates the source as well. Such rows must therefore set sourceStays to true to describe
        // the disk truthfully.
        const QString target = destination == QLatin1String("in place") ? source : dir.filePath("out/report.pdf");
        if (sourceStays) support::writeFile(source, "x");
        if (destination != QLatin1String("missing")) support::writeFile(target, "x");
        // The hook's return value is an errno for the step about to run, with 0 letting it go
        // ahead. Only the reading of tags is made to fail, and only in the "tags unreadable" row.
        const FileManager files([&](FileManager::Step step, const QString &) {
            return step == FileManager::Step::readTags && setup == QLatin1String("tags unreadable") ? EIO : 0;
        });
        if (setup == QLatin1String("tagged") || setup == QLatin1String("tags unreadable")) {
            if (!support::userAttributesWork(dir.path())) QSKIP("no user extended attributes here");
            // Written through a separate FileManager without the hook, so the tags really are on
            // the file and the injected error is the sole difference between the two setups.
            QVERIFY(FileManager().setTagNames(source, {QStringLiteral("Red"), QStringLiteral("work")}));
        }

        OrganizationPlan plan;
        // The extra "./" makes this URL differ from the clean path used for the target and the tag
        // assignments. The in-place and local tag rows pass only if paths are standardized before
        // they are compared.
        plan.sourceURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("in/./report.pdf")));
        plan.destinationURL = QUrl::fromLocalFile(target);
        plan.actionKind = RuleActionKind(kind);
        plan.actionValue = value;
        OperationLog log;
        log.sourceURL = plan.sourceURL;
        log.destinationURL = plan.destinationURL;
        QList<OperationLog> logs{log};
        if (setup == QLatin1String("no log")) logs.clear();
        if (setup == QLatin1String("earlier log")) {
            OperationLog earlier = log;
            earlier.destinationURL = QUrl::fromLocalFile(dir.filePath("elsewhere"));
            logs.prepend(earlier);
        }
        // One unrelated tag is present in all rows, so "no such tag" is tested against a list that
        // has entries rather than an empty one.
        QList<ZavikTag> tags{{QUuid::createUuid(), QStringLiteral("Home"), ZavikTagColor::teal}};
        QList<FileTagAssignment> assignments;
        if (setup == QLatin1String("tag only") || setup == QLatin1String("tag assigned")) {
            // Two tags of the name: only the first is looked for.
            tags.append({QUuid::createUuid(), QStringLiteral("work"), ZavikTagColor::rose});
            tags.append({QUuid::createUuid(), QStringLiteral("Work"), ZavikTagColor::blue});
            // Indexes follow the appends above: 0 is "Home", 1 is "work" and 2 is "Work".
            // Inserting a tag before them would silently change which one is assigned.
            assignments.append({QUuid::createUuid(), QUrl::fromLocalFile(source), tags[2].id});
        }
        if (setup == QLatin1String("tag assigned"))
            assignments.append({QUuid::createUuid(), QUrl::fromLocalFile(source), tags[1].id});

        const auto verified =
            verifyExecutionOutcome(plan, logs, tags, assignments, files, ZavikLanguage::simplifiedChinese);

        // An empty expectation means success, and the return is needed because the comparisons
        // below read error(), which exists only for a failed result.
        if (expected.isEmpty()) {
            QVERIFY2(verified, verified ? "" : qPrintable(verified.error().localizedDescription));
            return;
        }
        QVERIFY(!verified);
        // The row's text is copied first because QString::replace changes the string it is called
        // on. Both paths are standardized, as the message shows them in that form even though the
        // plan's source contains "./".
        QCOMPARE(verified.error().localizedDescription,
                 QStringLiteral("动作返回成功，但文件结果校验失败：") +
                     QString(expected)
                         .replace(QStringLiteral("{S}"), standardizedPath(QUrl::fromLocalFile(source)))
                         .replace(QStringLiteral("{D}"), standardizedPath(QUrl::fromLocalFile(target))));
        QCOMPARE(ExecutionVerificationError::domain(), QStringLiteral("ZavikExecutionVerification"));
        QCOMPARE(ExecutionVerificationError::code, 1);
    }

    void unappliedAndAmendedLogs_data()
    {
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<std::optional<QString>>("blockReason");
        QTest::addColumn<QString>("summary");
        // With neither a block reason nor a rule, the summary falls back to the file's name.
        QTest::newRow("no rule, no value") << false << std::optional<QString>() << "a.txt";
        // A block reason that is present but empty still wins and gives an empty summary; whether
        // the optional is set decides, not whether its text is empty.
        QTest::newRow("empty block reason") << true << std::optional<QString>(QString()) << "";
        QTest::newRow("block reason") << true << std::optional<QString>("Held back") << "Held back";
    }

    void unappliedAndAmendedLogs()
    {
        QFETCH(bool, withRule);
        QFETCH(std::optional<QString>, blockReason);
        QFETCH(QString, summary);
        OrganizationPlan plan;
        plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/in/a.txt"));
        plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/out/a.txt"));
        plan.file.byteSize = 12;
        plan.executionBlockReason = blockReason;
        // The plan's own actionValue is left untouched, so "rule value" in the log can only have
        // come from the rule.
        if (withRule) {
            OrganizationRule rule;
            rule.name = QStringLiteral("Tidy");
            rule.actionValue = QStringLiteral("rule value");
            plan.rule = rule;
        }
        const QUuid batch = QUuid::createUuid();

        const OperationLog failed = execution::failedOperationLog(plan, QStringLiteral("disk full"), batch);

        QCOMPARE(failed.summary, summary);
        QCOMPARE(failed.outcome, OperationLogOutcome::failed);
        QCOMPARE(failed.errorMessage, std::optional(QStringLiteral("disk full")));
        // Nothing was applied, so there is nothing to undo or redo and no snapshot to refer to.
        QVERIFY(!failed.canUndo && !failed.canRedo && !failed.snapshotID);
        QCOMPARE(failed.executionBatchID, std::optional(batch));
        QCOMPARE(failed.byteSize, std::optional<qint64>(12));
        QCOMPARE(failed.ruleName.has_value(), withRule);
        QCOMPARE(failed.ruleID.has_value(), withRule);
        QCOMPARE(failed.actionValue, withRule ? std::optional(QStringLiteral("rule value")) : std::nullopt);

        // A recorded log found wrong can no longer be undone or redone, whatever it said before.
        OperationLog recorded = failed;
        // The fields that amending must change are first set to the opposite, so the checks below
        // can't pass merely because the log was already a failed one.
        recorded.outcome = OperationLogOutcome::completed;
        recorded.errorMessage.reset();
        recorded.canUndo = true;
        recorded.canRedo = true;
        const QList<OperationLog> amended = execution::amendedOperationLogs({recorded}, QStringLiteral("not seen"));
        QCOMPARE(amended.size(), 1);
        // The id must survive, since it is what ties the amended log to the one already recorded.
        QCOMPARE(amended[0].id, recorded.id);
        QCOMPARE(amended[0].outcome, OperationLogOutcome::failed);
        QCOMPARE(amended[0].errorMessage, std::optional(QStringLiteral("not seen")));
        QVERIFY(!amended[0].canUndo && !amended[0].canRedo);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExecutionVerification)
#include "tst_execution_verification.moc"

/*
 * Collects user-facing texts from the services, the rule engine, the history metrics and the
 * starter data, then checks that each one is filled in and free of Han characters. The system
 * language source is set to German once before the tests, and everything that resolves
 * ZavikLanguage::system afterwards depends on that step. One test gathers the texts in a single
 * list and judges them together at the end; the other builds platform errors for each operation
 * and error code and judges each text as it comes.
 */
#include "engine/rule_engine.h"
#include "execution/organization_service.h"
#include "execution/organization_service_error.h"
#include "model/historical_organization_metrics.h"
#include "model/organization_rule.h"
#include "model/rule_execution_session.h"
#include "model/system_languages.h"
#include "model/zavik_tag.h"
#include "persistence/operation_ledger_store.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// A text still in the phrase table's source language: it found no row.
bool untranslated(const QString &text)
{
    // Works as a test for a missing translation because German contains no Han characters; with
    // Chinese or Japanese as the user's language it would reject good texts. Static, so the
    // pattern is built once for the many calls.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

OrganizationPlan planFor(RuleActionKind kind)
{
    // Sets only what a text may quote: the file, both ends of the move and the action kind. The
    // paths are plain values and no file is created for them.
    OrganizationPlan plan;
    plan.file.url = QUrl::fromLocalFile(QStringLiteral("/w/report.pdf"));
    plan.file.name = QStringLiteral("report.pdf");
    plan.sourceURL = plan.file.url;
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/w/Archive/report.pdf"));
    plan.actionKind = kind;
    return plan;
}

} // namespace

// Whatever the services hand to the user reaches them in the user's language, never in the source
// language of the phrase table. The user here reads German.
class TestServiceTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the machine's own locale has no
    // influence on the texts. Both lookups, the language list and the locale name, answer German
    // to keep them from contradicting each other.
    void initTestCase()
    {
        zavik::setSystemLanguageSource({[] { return QStringList{QStringLiteral("de-DE")}; },
                                        [] { return QStringLiteral("de_DE"); }});
    }

    void everyTextHasARow()
    {
        // Each block below appends to this one list, so the checks at the end cover them all. A
        // new source of texts belongs here too, with the expected total raised to match.
        QStringList texts;
        for (const RuleActionKind kind : zavik::allCases<RuleActionKind>())
            texts << OrganizationService::summary(planFor(kind), planFor(kind).destinationURL);
        for (const RuleActionKind kind : {RuleActionKind::runShellScript, RuleActionKind::runAppleScript,
                                          RuleActionKind::runJavaScriptAutomation, RuleActionKind::runShortcut}) {
            // The launch's display name is itself a text for the user and becomes part of the
            // failure message, so an untranslated name would show up there.
            const ScriptLaunch launch = OrganizationService::scriptLaunch(kind, QStringLiteral("x"),
                                                                          planFor(kind).sourceURL);
            // Two messages per kind, one without script output and one with the output "oops",
            // since the error may be worded differently when there is output to show. Four kinds
            // give eight texts.
            texts << OrganizationServiceError::automationScriptFailed(launch.displayName, 3, {})
                         .localizedDescription(ZavikLanguage::system)
                  << OrganizationServiceError::automationScriptFailed(launch.displayName, 3, QStringLiteral("oops"))
                         .localizedDescription(ZavikLanguage::system);
        }
        for (const auto origin : {OperationExecutionOrigin::manual, OperationExecutionOrigin::background}) {
            ZavikUndoToastState toast;
            toast.fileCount = 4;
            toast.executionOrigin = origin;
            texts << toast.title(ZavikLanguage::system);
        }
        texts << OperationLedgerStore::unavailableError().description();

        const RuleEngine engine({}, {}, {}, ZavikLanguage::system);
        // "../Elsewhere" seen from /w leads out of the folder, which makes the engine attach a
        // block reason to the plan. That reason is the text wanted here.
        OrganizationRule escaping;
        escaping.conditionKind = RuleConditionKind::nameContains;
        escaping.conditionValue = QStringLiteral("report");
        escaping.actionValue = QStringLiteral("../Elsewhere");
        FileRecord file = planFor(RuleActionKind::moveToFolder).file;
        file.folderURL = QUrl::fromLocalFile(QStringLiteral("/w"));
        // A plan without a block reason adds an empty string, which the isEmpty check at the end
        // turns into a failure instead of passing unnoticed.
        for (const OrganizationPlan &plan : engine.plans(file, engine.compile(escaping), false, true))
            texts << plan.executionBlockReason.value_or(QString());

        QList<OperationLog> logs;
        // Different extensions, and a last name with none, spread the logs over several file type
        // titles.
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.png"), QStringLiteral("c.mov"),
                                    QStringLiteral("d.mp3"), QStringLiteral("e.zip"), QStringLiteral("f.py"),
                                    QStringLiteral("Folder")}) {
            OperationLog log;
            log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/w/") + name);
            log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/w/Sorted/") + name);
            log.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
            logs << log;
        }
        // The fixed noon lies three hours after the logs' 09:00, so the result doesn't change with
        // the day the test runs. The callback counts each log as one file.
        const auto metrics = HistoricalOrganizationMetrics::build(logs, ZavikLanguage::system,
                                                                  QDateTime(QDate(2026, 3, 1), QTime(12, 0)),
                                                                  [](const OperationLog &) { return 1; });
        for (const HistoricalFileTypeStat &stat : metrics.fileTypeStats)
            texts << stat.title;

        // Created in the user's language the first time they are asked for.
        for (const OrganizationRule &rule : OrganizationRule::starterRules())
            texts << rule.name;
        for (const ZavikTag &tag : ZavikTag::starterTags())
            texts << tag.name;

        // The exact total catches a loop that yielded nothing, which the check of each text could
        // not notice. It moves with the data: one more RuleActionKind case adds one summary,
        // making 41.
        QCOMPARE(texts.size(), 40); // every source above handed out its texts
        for (const QString &text : texts)
            QVERIFY2(!text.isEmpty() && !untranslated(text), qPrintable(text));
        // The absence of Han characters doesn't prove German, as an English text would pass too.
        // These two exact texts pin the language, one for an error and one for a starter tag.
        QVERIFY(texts.contains(QStringLiteral("Shell-Skript fehlgeschlagen: Exit-Code 3")));
        QVERIFY(texts.contains(QStringLiteral("Wichtig")));
    }

    // What the system refused, with the reasons a user meets, reads in German too: no English verb or errno
    // text, no source phrase.
    void systemFailuresHaveRows()
    {
        // Counts through the enum by its integer values, so it relies on them running from 0
        // without gaps and on write being the last. An operation added after write needs this
        // bound moved.
        for (int operation = 0; operation <= int(PlatformOperation::write); ++operation)
            for (const int code : {ENOENT, EACCES, EPERM, EEXIST, ENOSPC, EDQUOT, EROFS, EXDEV, ENOTEMPTY, EISDIR,
                                   ENOTDIR, ENAMETOOLONG, ELOOP, EBUSY, EIO, EINVAL, EOPNOTSUPP}) {
                const QString text = PlatformError{code, PlatformOperation(operation), QStringLiteral("a.pdf")}
                                         .localizedDescription(ZavikLanguage::system);
                // The German quotation marks around the name show that the German sentence was
                // used and that the file name was filled in.
                QVERIFY2(!untranslated(text) && text.contains(QStringLiteral("„a.pdf“")), qPrintable(text));
                // strerror gives the C library's wording for the same code; finding it inside the
                // text would mean the raw system message was passed through.
                QVERIFY2(!text.contains(QString::fromLocal8Bit(std::strerror(code))), qPrintable(text));
            }
    }
};

QTEST_GUILESS_MAIN(TestServiceTexts)
#include "tst_service_texts.moc"

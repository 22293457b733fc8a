/*
 * Runs OrganizationService on real files in a temporary folder and checks both what it returns, a
 * log or an error, and what is on disk afterwards. Most tests come in pairs: a _data slot fills a
 * table, and the slot it is named after runs once for each row. The plan helper builds the input,
 * apply carries it out, and the test compares the log, the error and the folder with the row.
 * Where a failure or a rival process has to arrive at an exact moment, the service gets a
 * FileManager with a hook that is called with each step and answers 0 or an errno. The temporary
 * folder is new for each row, while the system language source is shared by the whole process and
 * has to be put back by a test that changes it.
 */
#include "engine/plan_satisfaction.h"
#include "engine/rule_engine.h"
#include "execution/execution_preparation.h"
#include "execution/organization_service.h"
#include "model/standardized_path.h"
#include "model/system_languages.h"
#include "platform/file_name.h"
#include "platform/support_tree.h"
#include "support/edit_keeping_date.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

// Qt Test keeps table values by metatype, and refusedMoves has a column of this type. The macro
// specializes a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(std::optional<PlatformOperation>)

using namespace zavik;

namespace {

// Makes the parent folders first, so tests can name deep paths freely, and replaces the contents
// of a file that exists. A failed QVERIFY marks the test as failed but returns from this helper
// alone, so the calling test still goes on.
void writeFile(const QString &path, const QByteArray &content = "content")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that can't be opened reads as empty, so a comparison with this can't tell a missing file
// from an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the tags straight from the attribute, without going through the service under test. A
// missing attribute gives an empty list, and so does a value over 256 bytes, since getxattr then
// fails. An attribute that is there but empty gives a list holding one empty string.
QStringList xdgTags(const QString &path)
{
    char value[256];
    const ssize_t n = getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", value, sizeof value);
    return n < 0 ? QStringList() : QString::fromUtf8(value, n).split(QLatin1Char(','));
}

// Some file systems refuse attributes in the user namespace, so the tag tests ask here first and
// skip themselves. The probe file is removed again, so it doesn't show up in the folder under
// test.
bool userAttributesWork(const QString &folder)
{
    const QString probe = folder + QStringLiteral("/.probe");
    writeFile(probe);
    const bool works = setxattr(QFile::encodeName(probe).constData(), "user.zavik.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return works;
}

// Builds a plan from paths alone without looking at the disk, so a test can plan for a file that
// isn't there. The modification time is left unset; a test that compares a file with its copy has
// to fill in the real size and time itself.
OrganizationPlan plan(RuleActionKind kind, const QString &source, const QString &destination,
                      std::optional<QString> value = std::nullopt)
{
    OrganizationPlan plan;
    plan.file.url = QUrl::fromLocalFile(source);
    plan.file.name = QFileInfo(source).fileName();
    // Seven is the length of both "content" and "payload", the bytes most tests write. A test with
    // other contents sets its own size where the size matters.
    plan.file.byteSize = 7;
    plan.sourceURL = QUrl::fromLocalFile(source);
    plan.destinationURL = QUrl::fromLocalFile(destination);
    plan.actionKind = kind;
    plan.actionValue = std::move(value);
    OrganizationRule rule;
    rule.name = QStringLiteral("Tidy");
    rule.actionKind = kind;
    // Differs on purpose from whatever value the plan gets, so logActionValue can tell which of
    // the two reached the log.
    rule.actionValue = QStringLiteral("rule value");
    plan.rule = rule;
    return plan;
}

// Gives QVERIFY2 its message. That message may be built even when the check passes, so a
// successful result gives an empty string and error() isn't read from it.
QString describe(const OrganizationResult<OperationLog> &result)
{
    return result ? QString() : result.error().localizedDescription(ZavikLanguage::system);
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init before each test and
// each table row. Tests may therefore leave files behind, and none may count on files from an
// earlier one.
class TestOrganizationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The expected texts in the tables are the Chinese source
    // phrases, so they hold only while this language source is in place.
    void initTestCase()
    {
        // Source phrases come back as written for a Chinese system, whatever the phrase table holds.
        setSystemLanguageSource({[] { return QStringList{QStringLiteral("zh-Hans")}; }, {}});
    }

    // Runs before each table row as well as before each plain test.
    void init()
    {
        // Replacing the object deletes the previous folder with its contents and then makes a new
        // one.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // The home Trash lies below this folder, so trashed files land in data/Trash inside the
        // temporary folder and not in the user's own. It is set again each time because the path
        // changes, which also undoes the change trashItemIfPossible makes.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    }

    void applyEachKind_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("source");      // relative to the temporary folder
        QTest::addColumn<QString>("planned");     // planned destination
        QTest::addColumn<QString>("occupant");    // an item already at the planned destination, or empty
        QTest::addColumn<QString>("destination"); // the log's destination
        QTest::addColumn<bool>("sourceRemains");
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<QString>("summary");

        using K = RuleActionKind;
        // None of Docs/2026/03 exists, so the move has to make three folders. The summary names
        // just the last one, "03".
        QTest::newRow("move into a new deep folder") << K::moveToFolder << "in/a.txt"
                                                     << "Docs/2026/03/a.txt"
                                                     << ""
                                                     << "Docs/2026/03/a.txt" << false << true << "a.txt -> 03";
        // The number goes before the extension, so a.txt becomes a-1.txt, and the file already
        // there keeps its name.
        QTest::newRow("move onto a taken name") << K::moveToFolder << "in/a.txt"
                                                << "Docs/a.txt"
                                                << "Docs/a.txt"
                                                << "Docs/a-1.txt" << false << true << "a.txt -> Docs";
        // With no extension to go before, the number is put at the end: README becomes README-1.
        QTest::newRow("archive without extension") << K::archiveToFolder << "in/README"
                                                   << "Archive/README"
                                                   << "Archive/README"
                                                   << "Archive/README-1" << false << true << "README -> Archive";
        // The summary names the folder the file ends up in, here Downloads, and not the new name
        // b.txt.
        QTest::newRow("rename in place names the folder") << K::renameWithTemplate << "Downloads/a.txt"
                                                          << "Downloads/b.txt"
                                                          << ""
                                                          << "Downloads/b.txt" << false << true << "a.txt -> Downloads";
        QTest::newRow("copy") << K::copyToFolder << "in/a.txt"
                              << "Docs/a.txt"
                              << ""
                              << "Docs/a.txt" << true << true << "复制 a.txt -> Docs";
        QTest::newRow("copy onto a taken name") << K::copyToFolder << "in/a.txt"
                                                << "Docs/a.txt"
                                                << "Docs/a.txt"
                                                << "Docs/a-1.txt" << true << true << "复制 a.txt -> Docs";
        // Unlike the move and copy rows, the summary ends with the archive's name and not its
        // folder. It has to be the final name, Report-1.zip, and not the planned Report.zip.
        QTest::newRow("compress onto a taken archive")
            << K::compressToArchive << "in/Report.pdf"
            << "out/Report.zip"
            << "out/Report.zip"
            << "out/Report-1.zip" << true << true << "压缩 Report.pdf -> Report-1.zip";
        // The planned path is not used. The log gives the place in the Trash where the file really
        // went, which is what an undo would need.
        QTest::newRow("trash") << K::moveToTrash << "in/a.txt"
                               << "planned/a.txt"
                               << ""
                               << "data/Trash/files/a.txt" << false << true << "放入废纸篓 a.txt";
        QTest::newRow("delete") << K::deletePermanently << "in/a.txt"
                                << "in/a.txt"
                                << ""
                                << "in/a.txt" << false << false << "永久删除 a.txt";
        // A local tag succeeds without touching a file: the log repeats the planned path, though
        // nothing stands there, and the source stays where it was.
        QTest::newRow("local tag leaves the disk alone") << K::assignLocalTag << "in/a.txt"
                                                         << "tagged/a.txt"
                                                         << ""
                                                         << "tagged/a.txt" << true << true << "a.txt 添加标签";
        // The planned path x/a.txt is passed over and the log points at the source, since a script
        // action has no destination of its own. There is nothing to undo.
        QTest::newRow("blank shell script") << K::runShellScript << "in/a.txt"
                                            << "x/a.txt"
                                            << ""
                                            << "in/a.txt" << true << false << "a.txt 运行 Shell 脚本";
        QTest::newRow("blank shortcut") << K::runShortcut << "in/a.txt"
                                        << "x/a.txt"
                                        << ""
                                        << "in/a.txt" << true << false << "a.txt 运行快捷指令";
    }

    // Runs one action of each kind in the table and compares the whole log with the row, then
    // looks at the disk for the source, the result and the earlier occupant.
    void applyEachKind()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, source);
        QFETCH(QString, planned);
        QFETCH(QString, occupant);
        QFETCH(QString, destination);
        QFETCH(bool, sourceRemains);
        QFETCH(bool, canUndo);
        QFETCH(QString, summary);

        const QString sourcePath = m_dir->filePath(source);
        // The source holds other bytes than the occupant below. Were they alike, a copy could be
        // taken as already made and skipped instead of numbered.
        writeFile(sourcePath, "payload");
        if (!occupant.isEmpty()) writeFile(m_dir->filePath(occupant), "occupant");
        const bool isScript = kind == RuleActionKind::runShellScript || kind == RuleActionKind::runShortcut;
        // Script kinds get a value of white space, two spaces and a newline. The rows expect a
        // completed log for it, not an error. Other kinds get no value of their own.
        const OrganizationPlan organizationPlan =
            plan(kind, sourcePath, m_dir->filePath(planned),
                 isScript ? std::optional<QString>(QStringLiteral("  \n")) : std::nullopt);
        const QUuid snapshot = QUuid::createUuid();

        const auto log = OrganizationService().apply(organizationPlan, snapshot, std::nullopt);
        QVERIFY2(log.has_value(), qPrintable(describe(log)));
        // The expected path is cleaned because the comparison is between plain strings.
        QCOMPARE(urlPath(log->destinationURL), QDir::cleanPath(m_dir->filePath(destination)));
        QCOMPARE(log->canUndo, canUndo);
        QCOMPARE(log->summary, summary);
        QCOMPARE(log->outcome, OperationLogOutcome::completed);
        QCOMPARE(log->sourceURL, organizationPlan.sourceURL);
        // The expected value is wrapped in an optional so that QCOMPARE sees the same type on both
        // sides.
        QCOMPARE(log->snapshotID, std::optional<QUuid>(snapshot));
        QCOMPARE(log->executionBatchID, std::nullopt);
        QCOMPARE(log->ruleID, std::optional<QUuid>(organizationPlan.rule->id));
        QCOMPARE(log->ruleName, std::optional<QString>(QStringLiteral("Tidy")));
        // Comes from the plan's file record, where the helper put 7; the size is not a measure of
        // the result, as the archive row shows.
        QCOMPARE(log->byteSize, std::optional<qint64>(7));
        QCOMPARE(log->canRedo, false);
        QCOMPARE(log->automationMetadata.has_value(), isScript);
        QCOMPARE(QFileInfo::exists(sourcePath), sourceRemains);
        // These two leave nothing at the logged destination: for a deletion it is the removed
        // source itself, and for a local tag no file is made there.
        if (kind != RuleActionKind::deletePermanently && kind != RuleActionKind::assignLocalTag)
            QVERIFY(QFileInfo::exists(m_dir->filePath(destination)));
        // Whatever held the planned name must still be there with its own bytes. A check for
        // existence alone would miss an overwrite.
        if (!occupant.isEmpty()) {
            QFile kept(m_dir->filePath(occupant));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("occupant"));
        }
    }

    // Lists the order in which the logged value is chosen: the plan's own value, then the rule's,
    // then none.
    void logActionValue_data()
    {
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<std::optional<QString>>("planValue");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("plan value") << true << std::optional<QString>(QStringLiteral("Red"))
                                    << std::optional<QString>(QStringLiteral("Red"));
        QTest::newRow("rule value when the plan has none")
            << true << std::optional<QString>() << std::optional<QString>(QStringLiteral("rule value"));
        QTest::newRow("no rule") << false << std::optional<QString>() << std::optional<QString>();
    }

    // The file a.txt is never written. That works because assigning a local tag doesn't touch the
    // disk, so the test deals with the log's fields alone.
    void logActionValue()
    {
        QFETCH(bool, withRule);
        QFETCH(std::optional<QString>, planValue);
        QFETCH(std::optional<QString>, expected);
        OrganizationPlan localTag = plan(RuleActionKind::assignLocalTag, m_dir->filePath(QStringLiteral("a.txt")),
                                         m_dir->filePath(QStringLiteral("a.txt")), planValue);
        // Without a rule the log loses its fallback value as well as the rule's id and name, which
        // the last two checks compare.
        if (!withRule) localTag.rule.reset();
        const auto log = OrganizationService().apply(localTag);
        QVERIFY(log.has_value());
        QCOMPARE(log->actionValue, expected);
        QCOMPARE(log->ruleID.has_value(), withRule);
        QCOMPARE(log->ruleName.has_value(), withRule);
    }

    // A missing source must come back as the platform's own "no such file" error for the kinds in
    // the loop, while archiving wraps its failure in a service error. A caller can tell the two
    // apart by which accessor answers.
    void failuresArePassedOn()
    {
        const QString missing = m_dir->filePath(QStringLiteral("in/ghost.txt"));
        for (const RuleActionKind kind :
             {RuleActionKind::moveToFolder, RuleActionKind::renameWithDate, RuleActionKind::copyToFolder,
              RuleActionKind::moveToTrash, RuleActionKind::deletePermanently}) {
            // The rename is planned onto the source's own path. Such a plan is skipped when the
            // file exists, so this checks that a missing file is still reported and not passed off
            // as already in place.
            const QString planned =
                kind == RuleActionKind::renameWithDate ? missing : m_dir->filePath(QStringLiteral("out/ghost.txt"));
            const auto log = OrganizationService().apply(plan(kind, missing, planned));
            QVERIFY(!log.has_value());
            QVERIFY(log.error().platformError() && log.error().platformError()->isNoSuchFile());
        }
        const auto compressed = OrganizationService().apply(
            plan(RuleActionKind::compressToArchive, missing, m_dir->filePath(QStringLiteral("out/ghost.zip"))));
        QVERIFY(!compressed.has_value());
        QVERIFY(compressed.error().serviceError());
        QCOMPARE(compressed.error().serviceError()->kind, OrganizationServiceError::Kind::archiveCreationFailed);
        // Just the start is compared: the reason after the colon comes from the failure itself and
        // may differ between systems.
        QVERIFY(compressed.error()
                    .localizedDescription(ZavikLanguage::system)
                    .startsWith(QStringLiteral("无法创建压缩包 ghost.zip：")));
    }

    // Another run of the same rule made the copy or archive a moment ago, before the check or between the
    // check and the write: the plan is done, so it is skipped with a log saying so, never made a second time
    // under a numbered name. Anything else of that name still makes room for a numbered one.
    void aCopyMadeAlreadyIsNotMadeTwice_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("occupant");  // what stands at the destination: same, older, other, stranger
        QTest::addColumn<bool>("whileCopying"); // it appears once the copy has begun
        QTest::addColumn<QString>("outcome");   // skipped, numbered (a new item beside it) or refused

        using K = RuleActionKind;
        // The copy rows differ in what the occupant shares with the source. The same bytes and
        // time count as the copy and are skipped. The same bytes with another time, or the same
        // size and time with other bytes, do not, and the new copy takes a number.
        QTest::newRow("copy, the same copy there") << K::copyToFolder << "same" << false << "skipped";
        QTest::newRow("copy, the same copy made meanwhile") << K::copyToFolder << "same" << true << "skipped";
        QTest::newRow("copy, the same bytes from another time") << K::copyToFolder << "older" << false << "numbered";
        QTest::newRow("copy, another file there") << K::copyToFolder << "other" << false << "numbered";
        // When a different file takes the name after the copy has begun, the result is an EEXIST
        // error and not a numbered copy. The numbered name is chosen before the write.
        QTest::newRow("copy, another file made meanwhile") << K::copyToFolder << "other" << true << "refused";
        QTest::newRow("copy, a stranger of the same size and second") << K::copyToFolder << "stranger" << false
                                                                       << "numbered";
        QTest::newRow("archive, the same archive there") << K::compressToArchive << "same" << false << "skipped";
        QTest::newRow("archive, another file there") << K::compressToArchive << "other" << false << "numbered";
        // The stranger's archive holds an entry with the same name and size as the source, so a
        // match on those two alone would wrongly skip the work.
        QTest::newRow("archive, a stranger's of the same name and size") << K::compressToArchive << "stranger" << false
                                                                          << "numbered";
    }

    void aCopyMadeAlreadyIsNotMadeTwice()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, occupant);
        QFETCH(bool, whileCopying);
        QFETCH(QString, outcome);
        const QString source = m_dir->filePath(QStringLiteral("in/a.txt"));
        const QString planned = m_dir->filePath(QStringLiteral("Docs/a.txt"));
        writeFile(source, "payload");
        // The folder has to exist beforehand, because the occupant is written into it before the
        // service runs or in the middle of its copy.
        QDir(m_dir->path()).mkpath(QStringLiteral("Docs"));
        QByteArray placed; // the occupant's bytes
        // Puts the occupant at the planned path, before the run or from inside the hook. A failed
        // QVERIFY in here leaves this lambda and not the test.
        const auto place = [&] {
            // A stranger has the source's name, size and second, but other bytes.
            const QString stranger = m_dir->filePath(QStringLiteral("elsewhere/a.txt"));
            if (occupant == u"stranger") {
                // The same seven bytes in capitals. It lies in another folder so that it can keep
                // the name a.txt, which an archive made from it then records too.
                writeFile(stranger, "PAYLOAD");
                QFile file(stranger);
                // ReadWrite keeps the contents, where WriteOnly would empty the file. Taking over
                // the source's time leaves the bytes as the one difference.
                QVERIFY(file.open(QIODevice::ReadWrite) &&
                        file.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime));
            }
            const QString archived = occupant == u"stranger" ? stranger : source;
            if (occupant == u"other") {
                writeFile(planned, "another file");
            } else if (kind == RuleActionKind::compressToArchive) {
                // The planned name ends in .txt for archives as well; the archive is still
                // recognised, so the match doesn't rest on a .zip ending.
                QVERIFY(OrganizationService().createZipArchive(QUrl::fromLocalFile(archived),
                                                               QUrl::fromLocalFile(planned)));
            } else if (occupant == u"stranger") {
                QVERIFY(FileManager().copyItem(stranger, planned));
            } else {
                // A copy made by FileManager itself is what the service has to recognise as the
                // same, and what the "older" row then alters.
                QVERIFY(FileManager().copyItem(source, planned));
                QFile copy(planned);
                // Moves the time three days back and leaves the bytes alone, so the time by itself
                // must be enough to make this a different copy.
                if (occupant == u"older")
                    QVERIFY(copy.open(QIODevice::ReadWrite) &&
                            copy.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3),
                                             QFileDevice::FileModificationTime));
            }
            // Kept for the check after apply that the occupant was not rewritten, whatever the
            // outcome.
            placed = bytesOf(planned);
        };
        OrganizationService service;
        if (whileCopying)
            service.fileManager = FileManager([&](FileManager::Step step, const QString &) {
                // The hook runs before the copy itself, after the service has found the name free,
                // which is the gap a second process could use. The check for existence keeps the
                // occupant from being placed twice if the step comes round again. Placing it uses
                // other FileManager objects, so the hook doesn't call itself.
                if (step == FileManager::Step::copyItem && !QFileInfo::exists(planned)) place();
                return 0;
            });
        else
            place();

        const QUuid batch = QUuid::createUuid();
        const auto log = service.apply(plan(kind, source, planned), QUuid::createUuid(), batch);
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(bytesOf(planned), placed);
        // The error keeps the system's code, so a caller can tell a name that was taken meanwhile
        // from other failures.
        if (outcome == u"refused") {
            QVERIFY(!log.has_value());
            QCOMPARE(log.error().platformError()->code, EEXIST);
            return;
        }
        QVERIFY2(log.has_value(), qPrintable(describe(log)));
        if (outcome == u"numbered") {
            QCOMPARE(log->outcome, OperationLogOutcome::completed);
            QCOMPARE(urlPath(log->destinationURL), m_dir->filePath(QStringLiteral("Docs/a-1.txt")));
            return;
        }
        QCOMPARE(log->outcome, OperationLogOutcome::skipped);
        QCOMPARE(log->errorMessage, std::optional(QStringLiteral("目标位置已有相同的文件，已跳过")));
        QVERIFY(!log->canUndo && !log->canRedo);
        // The snapshot id passed to apply is left out, since a skipped plan changed nothing that
        // could be restored. The batch id stays, so the entry still belongs to its run.
        QCOMPARE(log->snapshotID, std::nullopt);
        QCOMPARE(log->executionBatchID, std::optional(batch));
        // The whole folder is compared, so a stray a-1.txt beside the copy would show.
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Docs"))).entryList(QDir::Files), QStringList{"a.txt"});
    }

    // Two files of the same bytes copied into one folder: the second copy takes a numbered name, since the first
    // holds the plain one, and the next run finds it made there instead of adding another. A Trash step after
    // the copy then rests on the copy where it lies. A file changed since is copied again.
    void aCopyMadeUnderANumberedNameCountsAsMade_data()
    {
        // The stranger row shows how the numbers move up: with the plain name taken by another
        // document, the two copies become -1 and -2, and the second run still finds both.
        QTest::addColumn<bool>("stranger");      // another file holds the plain name before the first run
        QTest::addColumn<bool>("edited");        // the second file is edited between the runs
        QTest::addColumn<QStringList>("copies"); // the copy folder after the first run
        QTest::addColumn<int>("replanned");      // copies the second run plans
        // In sorted order, as the listing gives it: "-" comes before "." in character order, so
        // the numbered name stands first.
        const QStringList two{"libtasn1-1.pdf", "libtasn1.pdf"};
        QTest::newRow("nothing there") << false << false << two << 0;
        QTest::newRow("a stranger holds the name")
            << true << false << QStringList{"libtasn1-1.pdf", "libtasn1-2.pdf", "libtasn1.pdf"} << 0;
        QTest::newRow("the second file edited since") << false << true << two << 1;
    }

    // Plans and applies a copy rule for two files of one name, then plans again from the files as
    // they are now. The second planning must find the copies under whatever names they received.
    void aCopyMadeUnderANumberedNameCountsAsMade()
    {
        QFETCH(bool, stranger);
        QFETCH(bool, edited);
        QFETCH(QStringList, copies);
        QFETCH(int, replanned);
        const QString downloads = m_dir->filePath(QStringLiteral("Downloads"));
        const QString copyFolder = m_dir->filePath(QStringLiteral("Copies"));
        const QStringList sources{downloads + QStringLiteral("/a/libtasn1.pdf"),
                                  downloads + QStringLiteral("/b/libtasn1.pdf")};
        for (const QString &source : sources)
            writeFile(source, "the same pdf bytes");
        {
            // Gives the second file another modification time. With the same bytes and the same
            // time, the first file's copy could pass for the second's and no numbered copy would
            // be made.
            QFile older(sources.at(1));
            QVERIFY(older.open(QIODevice::ReadWrite) &&
                    older.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
        }
        if (stranger) writeFile(copyFolder + QStringLiteral("/libtasn1.pdf"), "another document");
        OrganizationRule copying;
        copying.name = QStringLiteral("Copy PDFs");
        copying.conditionKind = RuleConditionKind::fileExtension;
        copying.conditionValue = QStringLiteral("pdf");
        copying.actionKind = RuleActionKind::copyToFolder;
        copying.actionValue = copyFolder;
        // Reads size and time from the disk at each call, so an edit between the two runs shows up
        // in the second planning.
        const auto records = [&] { // as a scan finds the files
            QList<FileRecord> files;
            for (const QString &source : sources) {
                FileRecord file;
                file.url = QUrl::fromLocalFile(source);
                file.name = QFileInfo(source).fileName();
                file.fileExtension = QStringLiteral("pdf");
                file.folderURL = QUrl::fromLocalFile(downloads);
                file.byteSize = QFileInfo(source).size();
                file.modifiedAt = QFileInfo(source).lastModified().toUTC();
                files.append(file);
            }
            return files;
        };
        // Sorted once more by plain character order, so the result doesn't depend on the order
        // QDir gives.
        const auto listing = [](const QString &folder) {
            QStringList names = QDir(folder).entryList(QDir::Files);
            names.sort();
            return names;
        };
        // Builds the rule's plans and drops those whose result already exists. Each call gets its
        // own MadeResultVerdicts, so nothing found in the first run can answer for the second.
        const auto planned = [&](const OrganizationRule &rule) {
            const RuleEngine engine({}, {}, {}, ZavikLanguage::english);
            return PlanSatisfaction::filterUnsatisfied(
                engine.buildPlans(records(), {rule}, {}, false, false),
                PlanSatisfaction::makeContext({}, {}, ZavikLanguage::english, std::make_shared<MadeResultVerdicts>()));
        };

        // Both copies are planned before either is made, so the two plans can't know of each
        // other. The clash over the name is settled while they are applied.
        const QList<OrganizationPlan> first = planned(copying);
        QCOMPARE(first.size(), 2);
        for (const OrganizationPlan &plan : first)
            QVERIFY2(OrganizationService().apply(plan), qPrintable(plan.sourceURL.toLocalFile()));
        QCOMPARE(listing(copyFolder), copies);

        // The new text has 15 bytes where the old had 18, and a new time. The copy no longer
        // matches, so one plan comes back while the other file's stays dropped.
        if (edited) writeFile(sources.at(1), "the pdf, edited");
        QCOMPARE(planned(copying).size(), replanned);
        // The rest needs a current copy of each file, which the edited file no longer has.
        if (edited) return;

        // The same rule with a Trash step after its copy: each file goes, its copy found where it lies.
        OrganizationRule trashing = copying;
        trashing.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        const QList<OrganizationPlan> removals = planned(trashing);
        // Two files with two steps each would make four plans. Two are left because both copies
        // are found made, one of them under its numbered name, and the loop checks that the Trash
        // steps are the ones that stay.
        QCOMPARE(removals.size(), 2);
        for (const OrganizationPlan &plan : removals) {
            QCOMPARE(plan.actionKind, RuleActionKind::moveToTrash);
            const auto log = OrganizationService().apply(plan);
            QVERIFY2(log.has_value(), qPrintable(describe(log)));
            QVERIFY(!QFileInfo::exists(plan.sourceURL.toLocalFile()));
        }
        // The copies must outlive the files they were made from, with their names unchanged.
        QCOMPARE(listing(copyFolder), copies);
    }

    // Copy (or archive) then Trash (or delete): the copy is found made, so its step is dropped, and the file is
    // edited in place, its date kept, before the removal runs, as the Trash step waits in the queue. The
    // removal looks at the copy once more and leaves the file whose only copy holds its old bytes; a copy that
    // still holds them lets it go, as does an archive after the file was renamed: the archive holds the file
    // under the name it had. Whether the plan list was built or prepared while the copy was made.
    void aRemovalAfterACopyFoundMadeChecksTheCopyAgain_data()
    {
        // "built" drops the finished copy step while the plan list is filtered, "prepared" while
        // the plans are made ready to run. Both ways must leave a removal that still knows which
        // copy it depends on.
        QTest::addColumn<QString>("found");       // where the copy was found made: built or prepared
        QTest::addColumn<RuleActionKind>("made"); // what was made
        QTest::addColumn<RuleActionKind>("removal");
        QTest::addColumn<QString>("since"); // what happened since: nothing, edited, copy gone, renamed
        QTest::addColumn<bool>("removed");

        using K = RuleActionKind;
        QTest::newRow("built, copy, Trash, edited")
            << "built" << K::copyToFolder << K::moveToTrash << "edited" << false;
        QTest::newRow("built, copy, delete, edited")
            << "built" << K::copyToFolder << K::deletePermanently << "edited" << false;
        QTest::newRow("built, archive, Trash, edited")
            << "built" << K::compressToArchive << K::moveToTrash << "edited" << false;
        // A copy that has vanished is refused in the same way as one that no longer matches.
        QTest::newRow("built, copy, Trash, copy gone")
            << "built" << K::copyToFolder << K::moveToTrash << "copy gone" << false;
        QTest::newRow("prepared, copy, Trash, edited")
            << "prepared" << K::copyToFolder << K::moveToTrash << "edited" << false;
        QTest::newRow("prepared, archive, delete, edited")
            << "prepared" << K::compressToArchive << K::deletePermanently << "edited" << false;
        QTest::newRow("built, copy, Trash, unchanged")
            << "built" << K::copyToFolder << K::moveToTrash << "nothing" << true;
        QTest::newRow("built, archive, delete, unchanged")
            << "built" << K::compressToArchive << K::deletePermanently << "nothing" << true;
        QTest::newRow("prepared, copy, delete, unchanged")
            << "prepared" << K::copyToFolder << K::deletePermanently << "nothing" << true;
        // The archive still lists the file as a.jpg. The removal has to go by that earlier name,
        // or the renamed file would look as if it had no copy.
        QTest::newRow("built, archive, renamed, Trash")
            << "built" << K::compressToArchive << K::moveToTrash << "renamed" << true;
        QTest::newRow("prepared, archive, renamed, delete")
            << "prepared" << K::compressToArchive << K::deletePermanently << "renamed" << true;
        QTest::newRow("built, copy, renamed, Trash")
            << "built" << K::copyToFolder << K::moveToTrash << "renamed" << true;
    }

    // Makes the copy first, lets the filter or the preparation drop the copy step, changes
    // something, and then applies the removal that is left. What is at stake is the file's last
    // good contents, so a doubtful copy must stop the removal.
    void aRemovalAfterACopyFoundMadeChecksTheCopyAgain()
    {
        QFETCH(QString, found);
        QFETCH(RuleActionKind, made);
        QFETCH(RuleActionKind, removal);
        QFETCH(QString, since);
        QFETCH(bool, removed);
        const QString source = m_dir->filePath(QStringLiteral("DCIM/a.jpg"));
        // "old photo" and "new photo" both have nine bytes, and the edit keeps the date. Size and
        // time then look unchanged, and comparing the bytes is the one way to notice.
        writeFile(source, "old photo");
        const bool copies = made == RuleActionKind::copyToFolder;
        const QString madePath =
            m_dir->filePath(copies ? QStringLiteral("Backup/a.jpg") : QStringLiteral("Backup/a.zip"));
        QDir().mkpath(QFileInfo(madePath).path());
        if (copies)
            QVERIFY(FileManager().copyItem(source, madePath));
        else
            QVERIFY(OrganizationService().createZipArchive(QUrl::fromLocalFile(source), QUrl::fromLocalFile(madePath)));

        OrganizationPlan step = plan(made, source, madePath);
        // The helper's size of 7 and missing time would not match this nine-byte file, and the
        // copy would not be recognised as made.
        step.file.byteSize = QFileInfo(source).size();
        step.file.modifiedAt = QFileInfo(source).lastModified().toUTC();
        // The rule names the removal as a step after the copy, which ties the two plans below
        // together as one chain.
        step.rule->actionSteps = {{QUuid::createUuid(), removal, QString()}};
        // Starts as a copy of the first plan, so it has the same file record and rule. It then
        // gets an id, a kind and a destination of its own.
        OrganizationPlan removing = step;
        removing.id = QUuid::createUuid();
        removing.actionKind = removal;
        removing.destinationURL = removal == RuleActionKind::moveToTrash
                                      ? QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("data/Trash/files/a.jpg")))
                                      : removing.sourceURL;
        QList<OrganizationPlan> plans;
        if (found == u"built") {
            plans = PlanSatisfaction::filterUnsatisfied(
                {step, removing},
                PlanSatisfaction::makeContext({}, {}, ZavikLanguage::system, std::make_shared<MadeResultVerdicts>()));
        } else {
            // The preparation asks its context for the time and the state of the disk. These
            // answers are real except for the folder's creation date, which is given as unknown.
            execution::ExecutionPreparationContext context;
            context.now = QDateTime::currentDateTimeUtc();
            context.sourceDirectoryCreatedAt = [](const QUrl &) { return std::optional<QDateTime>(); };
            context.pathExists = [](const QString &path) { return QFileInfo::exists(path); };
            const PreparedExecutionPlans prepared =
                execution::prepareExecutionPlans({step, removing}, PlanConflictDetector::Strategy::autoRename, context);
            // The copy step isn't just dropped here but reported as skipped, which leaves the
            // removal as the one plan to run.
            QCOMPARE(prepared.skipped.size(), 1);
            plans = prepared.executable;
        }
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().actionKind, removal);

        if (since == u"edited")
            QVERIFY(editKeepingDate(source, "new photo"));
        else if (since == u"copy gone")
            QVERIFY(QFile::remove(madePath));
        // Applies the plan that came out of the filter or the preparation and not the one built
        // above, since the finished copy was noticed on that path.
        OrganizationPlan taking = plans.first();
        if (since == u"renamed") {
            // Renamed by a step between: the removal was planned where the rename puts the file.
            const QString renamed = m_dir->filePath(QStringLiteral("DCIM/2026-a.jpg"));
            QVERIFY(QFile::rename(source, renamed));
            // Both addresses move to the new path, while the record's name stays a.jpg, the name
            // under which the archive holds the file.
            taking.sourceURL = taking.file.url = QUrl::fromLocalFile(renamed);
        }
        const QString removedPath = urlPath(taking.sourceURL);
        const QByteArray before = bytesOf(removedPath);
        const auto log = OrganizationService().apply(taking);
        QCOMPARE(log.has_value(), removed);
        QCOMPARE(QFileInfo::exists(removedPath), !removed);
        if (removed) return;
        // Being still there isn't enough: a refused removal must also leave the file with the
        // bytes it had.
        QCOMPARE(bytesOf(removedPath), before);
        QVERIFY(log.error().serviceError());
        QCOMPARE(log.error().serviceError()->kind, OrganizationServiceError::Kind::madeResultChanged);
        QCOMPARE(log.error().localizedDescription(ZavikLanguage::system),
                 QStringLiteral("已有的副本或压缩包 %1 与文件现在的内容不一致，文件未移除")
                     .arg(QFileInfo(madePath).fileName()));
        // The language is passed in, so the English text can be checked without changing the
        // system language for other tests.
        QCOMPARE(log.error().localizedDescription(ZavikLanguage::english),
                 QStringLiteral("The existing copy or archive %1 no longer matches the file’s contents, so the file "
                                "was not removed")
                     .arg(QFileInfo(madePath).fileName()));
    }

    // A move is tried first and checked only when refused: a refusal is reported once, with the step that
    // failed, and a missing folder is still made before the file moves into it.
    void refusedMoves_data()
    {
        // The attempts column counts renames. It shows whether the service stopped at a refusal or
        // put something right and tried again.
        QTest::addColumn<int>("fault"); // what the rename answers before it is tried, 0 for nothing
        QTest::addColumn<QString>("planned");
        QTest::addColumn<QString>("blocker");   // a file written first, or empty
        QTest::addColumn<std::optional<PlatformOperation>>("operation"); // the failed step; none: it succeeds
        QTest::addColumn<int>("attempts");

        // The folder exists and the name is free, so nothing can be put right. The first refusal
        // is final and is reported as a failed move.
        QTest::newRow("refused rename") << EACCES << "out/a.txt"
                                        << ""
                                        << std::optional(PlatformOperation::move) << 1;
        // The first rename fails because out/sub is a file. Making the folder then fails too, and
        // that is the step reported, since it names the real obstacle. No second rename follows.
        QTest::newRow("a file where the folder goes") << 0 << "out/sub/a.txt"
                                                      << "out/sub"
                                                      << std::optional(PlatformOperation::createFolder) << 1;
        // The first rename fails for want of the folder, the folder is made, and the second
        // succeeds.
        QTest::newRow("missing folder") << 0 << "out/new/a.txt"
                                        << ""
                                        << std::optional<PlatformOperation>() << 2;
        // A taken name also costs two renames: the first is refused instead of overwriting the
        // file, and the second goes to a numbered name.
        QTest::newRow("taken name") << 0 << "out/a.txt"
                                    << "out/a.txt"
                                    << std::optional<PlatformOperation>() << 2;
    }

    void refusedMoves()
    {
        QFETCH(int, fault);
        QFETCH(QString, planned);
        QFETCH(QString, blocker);
        QFETCH(std::optional<PlatformOperation>, operation);
        QFETCH(int, attempts);
        const QString source = m_dir->filePath(QStringLiteral("in/a.txt"));
        writeFile(source);
        // Without this folder the refused rename would also lack its destination, and the row
        // would no longer test a plain refusal.
        QDir(m_dir->path()).mkpath(QStringLiteral("out"));
        if (!blocker.isEmpty()) writeFile(m_dir->filePath(blocker), "blocker");
        int tried = 0;
        OrganizationService service;
        // Called before each step. It counts renames, including those that then fail by
        // themselves, and lets other steps pass with 0.
        service.fileManager = FileManager([&](FileManager::Step step, const QString &) {
            if (step != FileManager::Step::rename) return 0;
            ++tried;
            return fault;
        });

        const auto log = service.apply(plan(RuleActionKind::moveToFolder, source, m_dir->filePath(planned)));
        // Checked before the success and failure cases part, because the count matters in both.
        QCOMPARE(tried, attempts);
        if (!operation) {
            QVERIFY2(log.has_value(), qPrintable(describe(log)));
            QVERIFY(!QFileInfo::exists(source));
            QVERIFY(QFileInfo::exists(urlPath(log->destinationURL)));
            return;
        }
        QVERIFY(!log.has_value());
        QVERIFY(log.error().platformError());
        QCOMPARE(log.error().platformError()->operation, *operation);
        // A move that fails at whichever step must leave the source where it was.
        QVERIFY(QFileInfo::exists(source));
    }

    void inexactPathsAreRefused_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("source"); // relative to the temporary folder
        QTest::addColumn<QString>("planned");

        // Encodes as the bytes of "caf\uFFFD.txt", the decoy's name.
        const QString unencodable = QStringLiteral("in/caf") + QChar(0xD800) + QStringLiteral(".txt");
        // System calls take a path as a C string that ends at the first NUL. This one would be cut
        // to in/a.txt, a file that exists, and the deletion would hit it.
        const QString nul = QStringLiteral("in/a.txt") + QChar(u'\0') + QStringLiteral("junk");
        using K = RuleActionKind;
        QTest::newRow("move of an unencodable name") << K::moveToFolder << unencodable << QStringLiteral("out/b.txt");
        QTest::newRow("delete of a path with NUL") << K::deletePermanently << nul << nul;
        QTest::newRow("move to a path with NUL")
            << K::moveToFolder << QStringLiteral("in/a.txt") << QStringLiteral("out/a.txt") + QChar(u'\0');
        // The destination is checked as strictly as the source, for otherwise the copy would land
        // under a name nobody planned.
        QTest::newRow("copy to an unencodable name")
            << K::copyToFolder << QStringLiteral("in/a.txt") << QStringLiteral("out/caf") + QChar(0xD800);
    }

    // Puts real files where the altered paths would lead, so a service that let such a path
    // through would move or delete one of them and the listing would show it.
    void inexactPathsAreRefused()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, source);
        QFETCH(QString, planned);
        writeFile(m_dir->filePath(QStringLiteral("in/a.txt")), "a");
        writeFile(m_dir->filePath(QStringLiteral("in/caf\uFFFD.txt")), "decoy");
        const QStringList before = support::listing(m_dir->path());

        const auto log = OrganizationService().apply(plan(kind, m_dir->filePath(source), m_dir->filePath(planned)));
        QVERIFY(!log.has_value());
        QVERIFY(log.error().serviceError());
        QCOMPARE(log.error().serviceError()->kind, OrganizationServiceError::Kind::inexactPath);
        QVERIFY(log.error()
                    .localizedDescription(ZavikLanguage::system)
                    .startsWith(QStringLiteral("路径中含有无法按原样使用的字符：")));
        // Equal listings also prove that no destination folder was made before the refusal.
        QCOMPARE(support::listing(m_dir->path()), before);
    }

    // The file lies in W, and W/PDF is a symbolic link whose target changes by row. What counts is
    // where the path really leads, not how it is written.
    void destinationsThroughLinks_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("linkTarget"); // what W/PDF points at, relative to the temporary folder
        QTest::addColumn<QString>("planned");    // relative to the temporary folder
        QTest::addColumn<QString>("landed");     // where the file ends up; empty when the plan is refused

        using K = RuleActionKind;
        QTest::newRow("move into a link out") << K::moveToFolder << "outside"
                                              << "W/PDF/a.pdf"
                                              << "";
        QTest::newRow("move into a new folder below a link out") << K::moveToFolder << "outside"
                                                                 << "W/PDF/2026/a.pdf"
                                                                 << "";
        QTest::newRow("copy into a link out") << K::copyToFolder << "outside"
                                              << "W/PDF/a.pdf"
                                              << "";
        QTest::newRow("compress into a link out") << K::compressToArchive << "outside"
                                                  << "W/PDF/a.zip"
                                                  << "";
        // The link leads to outside/deep, so ".." after it means outside, and the path ends in
        // outside/x. Tidying the text first would give W/x/a.pdf and miss that the file leaves W.
        QTest::newRow(".. after a link out") << K::archiveToFolder << "outside/deep"
                                             << "W/PDF/../x/a.pdf"
                                             << "";
        QTest::newRow("a link to a folder inside") << K::moveToFolder << "W/Docs"
                                                   << "W/PDF/a.pdf"
                                                   << "W/Docs/a.pdf";
        // The link leads back to W, so the planned path is the file itself, and it is expected to
        // stay where it is.
        QTest::newRow("a link to the file's own folder leaves it") << K::moveToFolder << "W"
                                                                   << "W/PDF/a.pdf"
                                                                   << "W/a.pdf";
        // The plan names the outside folder openly and no link misleads, so the move goes ahead.
        QTest::newRow("a folder named outside is left to the plan") << K::moveToFolder << "outside"
                                                                    << "outside/x/a.pdf"
                                                                    << "outside/x/a.pdf";
    }

    void destinationsThroughLinks()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, linkTarget);
        QFETCH(QString, planned);
        QFETCH(QString, landed);
        const QString source = m_dir->filePath(QStringLiteral("W/a.pdf"));
        writeFile(source, "pdf");
        QDir().mkpath(m_dir->filePath(QStringLiteral("W/Docs")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("outside/deep")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("outside/x")));
        // The target folders are made first, so the link never dangles and the service can resolve
        // it.
        QVERIFY(QFile::link(m_dir->filePath(linkTarget), m_dir->filePath(QStringLiteral("W/PDF"))));
        const QStringList before = support::listing(m_dir->path());

        const auto log = OrganizationService().apply(plan(kind, source, m_dir->filePath(planned)));
        if (landed.isEmpty()) {
            QVERIFY(!log.has_value());
            QVERIFY(log.error().serviceError());
            QCOMPARE(log.error().serviceError()->kind, OrganizationServiceError::Kind::destinationEscapesFolder);
            QCOMPARE(log.error().localizedDescription(ZavikLanguage::system),
                     QStringLiteral("目的地逃出监控文件夹，已阻止执行"));
            // The refusal has to come before folders are made; a leftover outside/2026 would show
            // here.
            QCOMPARE(support::listing(m_dir->path()), before);
        } else {
            QVERIFY2(log.has_value(), qPrintable(describe(log)));
            QCOMPARE(support::readFile(m_dir->filePath(landed)), QByteArray("pdf"));
        }
    }

    // Where the name a plan puts its file at is held by that file itself, reached by another path, nothing
    // is done and the log says why: no move renames the file away from itself, no copy is made beside it.
    void nothingIsDoneWhereTheDestinationIsTheFile_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("planned"); // relative to the temporary folder; W/Same links to W
        QTest::addColumn<QString>("reason");
        using K = RuleActionKind;
        const QString inPlace = QStringLiteral("文件已在目标位置，已跳过");
        QTest::newRow("move to its own path") << K::moveToFolder << "W/a.txt" << inPlace;
        QTest::newRow("rename onto itself") << K::renameWithDate << "W/a.txt" << inPlace;
        QTest::newRow("move onto itself through ..") << K::moveToFolder << "W/../W/a.txt" << inPlace;
        QTest::newRow("move through a link to its folder") << K::moveToFolder << "W/Same/a.txt" << inPlace;
        // For two hard links to one file, rename reports success and does nothing. Without a check
        // beforehand, the log would claim a rename that never took place.
        QTest::newRow("rename onto a second name of the file") << K::renameWithTemplate << "W/b.txt" << inPlace;
        // A copy onto itself gets a reason of its own, while the move and rename rows share the
        // "already in place" one.
        QTest::newRow("copy through a link to its folder")
            << K::copyToFolder << "W/Same/a.txt" << QStringLiteral("已跳过 · 复制目标就是文件本身");
    }

    void nothingIsDoneWhereTheDestinationIsTheFile()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, planned);
        QFETCH(QString, reason);
        const QString source = m_dir->filePath(QStringLiteral("W/a.txt"));
        writeFile(source);
        // QFile::link makes a symbolic link, here from W/Same back to its own parent, so
        // W/Same/a.txt is the source by another path.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("W")), m_dir->filePath(QStringLiteral("W/Same"))));
        // W/b.txt is a second name of the file (a hard link).
        QVERIFY(::link(QFile::encodeName(source).constData(),
                       QFile::encodeName(m_dir->filePath(QStringLiteral("W/b.txt"))).constData()) == 0);
        const QStringList before = support::listing(m_dir->path());

        const QUuid batch = QUuid::createUuid();
        const auto log = OrganizationService().apply(plan(kind, source, m_dir->filePath(planned)), {}, batch);
        QVERIFY2(log.has_value(), qPrintable(describe(log)));
        QCOMPARE(log->outcome, OperationLogOutcome::skipped);
        QCOMPARE(log->errorMessage, std::optional(reason));
        QVERIFY(!log->canUndo);
        // The listing would show a file renamed to a-1.txt or a second copy, the usual results
        // when a name is taken.
        QCOMPARE(support::listing(m_dir->path()), before);
    }

    void uniqueDestination_data()
    {
        QTest::addColumn<QString>("name");
        // Counts up from -1: -1 leaves the folder empty, 0 takes the plain name, and 1 takes the
        // plain name and -1, so the answer is -2.
        QTest::addColumn<int>("taken"); // the name and this many numbered names exist
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QString>("expected"); // empty: a UUID name
        QTest::newRow("free") << QStringLiteral("Report.zip") << -1 << QStringList() << QStringLiteral("Report.zip");
        QTest::newRow("taken") << QStringLiteral("Report.zip") << 0 << QStringList() << QStringLiteral("Report-1.zip");
        QTest::newRow("two taken") << QStringLiteral("Report.zip") << 1 << QStringList()
                                   << QStringLiteral("Report-2.zip");
        QTest::newRow("no extension") << QStringLiteral("Makefile") << 0 << QStringList()
                                      << QStringLiteral("Makefile-1");
        QTest::newRow("reserved only") << QStringLiteral("a.txt") << -1 << QStringList{QStringLiteral("a.txt")}
                                       << QStringLiteral("a-1.txt");
        // Files on disk and reserved names count alike: a.txt exists and a-1.txt is reserved, so
        // the first free name is a-2.txt.
        QTest::newRow("reserved numbered name skipped")
            << QStringLiteral("a.txt") << 0 << QStringList{QStringLiteral("a-1.txt")} << QStringLiteral("a-2.txt");
        // The numbers stop at 999. After that a UUID is put in front of the name, so the search
        // still ends with a free one.
        QTest::newRow("all 999 taken") << QStringLiteral("a.txt") << 999 << QStringList() << QString();
    }

    void uniqueDestination()
    {
        QFETCH(QString, name);
        QFETCH(int, taken);
        QFETCH(QStringList, reserved);
        QFETCH(QString, expected);
        const QString folder = m_dir->filePath(QStringLiteral("dest"));
        QDir().mkpath(folder);
        if (taken >= 0) writeFile(folder + QLatin1Char('/') + name);
        // Doesn't run for -1 or 0. It uses the numberedFileName function to make the names, so
        // they have the form the service looks for.
        for (int number = 1; number <= taken; ++number)
            writeFile(folder + QLatin1Char('/') + numberedFileName(name, number));
        // Reserved names are handed over as full paths, so the folder is put in front of each.
        QSet<QString> reservedPaths;
        for (const QString &entry : reserved)
            reservedPaths.insert(folder + QLatin1Char('/') + entry);

        const QUrl result = OrganizationService().uniqueDestination(
            QUrl::fromLocalFile(folder + QLatin1Char('/') + name), reservedPaths);
        const QFileInfo info(urlPath(result));
        QCOMPARE(info.path(), folder);
        if (expected.isEmpty()) {
            QVERIFY(info.fileName().endsWith(QLatin1Char('-') + name));
            // A UUID without braces has 36 characters, so the name is read as those 36, then "-",
            // then the original name.
            QVERIFY(QUuid::fromString(info.fileName().left(36)).isNull() == false);
        } else {
            QCOMPARE(info.fileName(), expected);
        }
    }

    // The written column says whether the attribute is written at all. Where the tags would stay
    // as they are, the service is expected not to write.
    void finderTags_data()
    {
        QTest::addColumn<QStringList>("before"); // empty: no attribute
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("refusal"); // the error's description; empty when the update succeeds

        const auto tag = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        // White space around the name is trimmed, so " Work\n" is stored as Work.
        QTest::newRow("add to an untagged file")
            << QStringList() << tag(" Work\n") << true << QStringList{"Work"} << true << QString();
        QTest::newRow("add after Red") << QStringList{"Red"} << tag("Work") << true << QStringList{"Red", "Work"}
                                       << true << QString();
        // Case is ignored when looking for a tag that is already there, and the spelling in the
        // file wins.
        QTest::newRow("Work on a file tagged work")
            << QStringList{"work"} << tag("Work") << true << QStringList{"work"} << false << QString();
        QTest::newRow("blank name") << QStringList{"Red"} << tag("  ") << true << QStringList{"Red"} << false
                                    << QString();
        QTest::newRow("no name") << QStringList{"Red"} << std::optional<QString>() << true << QStringList{"Red"}
                                 << false << QString();
        // The attribute separates tags by commas, so this name would read back as two tags. The
        // error shows the name already trimmed.
        QTest::newRow("a comma is refused, not split")
            << QStringList{"Red"} << tag(" Work,Home ") << true << QStringList{"Red"} << false
            << QStringLiteral("文件标签名称不能包含逗号：Work,Home");
        QTest::newRow("remove ignoring case") << QStringList{"Red", "WORK", "Blue"} << tag("work") << false
                                              << QStringList{"Red", "Blue"} << true << QString();
        QTest::newRow("remove an absent tag")
            << QStringList{"Red"} << tag("Work") << false << QStringList{"Red"} << false << QString();
    }

    // Sets the starting tags directly, runs one update, and then compares the error text, the
    // stored tags and whether a write was tried.
    void finderTags()
    {
        QFETCH(QStringList, before);
        QFETCH(std::optional<QString>, tag);
        QFETCH(bool, adding);
        QFETCH(QStringList, after);
        QFETCH(bool, written);
        QFETCH(QString, refusal);
        if (!userAttributesWork(m_dir->path()))
            QSKIP("the test folder's file system does not take user extended attributes");
        const QString file = m_dir->filePath(QStringLiteral("tagged.txt"));
        writeFile(file);
        if (!before.isEmpty()) {
            const QByteArray value = before.join(QLatin1Char(',')).toUtf8();
            QVERIFY(setxattr(QFile::encodeName(file).constData(), "user.xdg.tags", value.constData(), value.size(),
                             0) == 0);
        }
        int writes = 0;
        OrganizationService service;
        service.fileManager = FileManager([&writes](FileManager::Step step, const QString &) {
            // Adds 1 for a writeTags step and 0 for others. The stored value alone can't show
            // this, since writing the same tags again would look like no write.
            writes += step == FileManager::Step::writeTags;
            return 0;
        });
        const auto updated = service.updateFinderTag(tag, QUrl::fromLocalFile(file), adding);
        // One comparison covers both outcomes, as a successful update gives an empty string just
        // like an empty refusal column.
        QCOMPARE(updated ? QString() : updated.error().localizedDescription(ZavikLanguage::system), refusal);
        QCOMPARE(xdgTags(file), after);
        QCOMPARE(writes > 0, written);
    }

    // A failed read must not be taken for a file without tags. Otherwise adding Work would replace
    // Red,Blue with Work alone and lose both tags.
    void unreadableTagsWriteNothing()
    {
        if (!userAttributesWork(m_dir->path()))
            QSKIP("the test folder's file system does not take user extended attributes");
        const QString file = m_dir->filePath(QStringLiteral("tagged.txt"));
        writeFile(file);
        // The length of 8 leaves out the terminating NUL, which would otherwise become part of the
        // last tag.
        QVERIFY(setxattr(QFile::encodeName(file).constData(), "user.xdg.tags", "Red,Blue", 8, 0) == 0);
        OrganizationService service;
        // Fails the reading of tags alone. A write would go through, so the tags checked at the
        // end stay whole only if none is tried.
        service.fileManager = FileManager(
            [](FileManager::Step step, const QString &) { return step == FileManager::Step::readTags ? EIO : 0; });
        const auto log = service.apply(plan(RuleActionKind::assignFinderTag, file, file, QStringLiteral("Work")));
        QVERIFY(!log.has_value());
        QCOMPARE(log.error().platformError()->code, EIO);
        QCOMPARE(xdgTags(file), (QStringList{QStringLiteral("Red"), QStringLiteral("Blue")}));
    }

    void trashItemIfPossible()
    {
        const OrganizationService service;
        const QString missing = m_dir->filePath(QStringLiteral("ghost.txt"));
        const auto gone = service.trashItemIfPossible(QUrl::fromLocalFile(missing));
        // Falling back to removal doesn't hide a missing file: that is still reported as an error.
        QVERIFY(!gone && gone.error().platformError()->isNoSuchFile());

        // No Trash can be made under a data folder that is a file: the item is removed instead.
        const QString blocked = m_dir->filePath(QStringLiteral("data-file"));
        writeFile(blocked);
        // Stays in force after this test ends, until init points the variable at the next
        // temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
        const QString file = m_dir->filePath(QStringLiteral("copy.txt"));
        writeFile(file);
        // Success here means the item is gone, not that it can be recovered from the Trash.
        QVERIFY(service.trashItemIfPossible(QUrl::fromLocalFile(file)).has_value());
        QVERIFY(!QFileInfo::exists(file));
    }

    // The file messages use the last part of the path, so /tmp/a/b.txt appears as b.txt. None of
    // these files needs to exist.
    void errorDescriptions_data()
    {
        QTest::addColumn<OrganizationServiceError>("error");
        QTest::addColumn<QString>("description");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a/b.txt"));
        QTest::newRow("redo") << OrganizationServiceError::sourceFileMissing(file)
                              << QStringLiteral("找不到需要重做的文件：b.txt");
        QTest::newRow("undo") << OrganizationServiceError::organizedFileMissing(file)
                              << QStringLiteral("找不到需要撤销的文件：b.txt");
        QTest::newRow("archive") << OrganizationServiceError::archiveCreationFailed(
                                        QUrl::fromLocalFile(QStringLiteral("/x/R.zip")), QString())
                                 << QStringLiteral("无法创建压缩包 R.zip：");
        // The script's output is preferred to its exit code: "boom" is shown and the 2 is left
        // out. The next row has no output, so its exit code 3 is shown instead.
        QTest::newRow("script with output")
            << OrganizationServiceError::automationScriptFailed(QStringLiteral("Shell 脚本"), 2, QStringLiteral("boom"))
            << QStringLiteral("Shell 脚本执行失败：boom");
        QTest::newRow("script without output")
            << OrganizationServiceError::automationScriptFailed(QStringLiteral("快捷指令"), 3, QString())
            << QStringLiteral("快捷指令执行失败：退出码 3");
    }

    void errorDescriptions()
    {
        QFETCH(OrganizationServiceError, error);
        QFETCH(QString, description);
        // Wrapped in OrganizationFailure, the type apply returns, so the text is checked along the
        // path a caller would use.
        QCOMPARE(OrganizationFailure(error).localizedDescription(ZavikLanguage::system), description);
    }

    // Checks that the texts are chosen when they are asked for, not fixed at startup. It is the
    // last test, so if a check fails and returns before the language is put back, no other test is
    // affected.
    void textsFollowTheSystemLanguage()
    {
        // A regional variant such as en-GB must be enough to select the English texts.
        setSystemLanguageSource({[] { return QStringList{QStringLiteral("en-GB")}; }, {}});
        const QString source = m_dir->filePath(QStringLiteral("in/a.txt"));
        const QString destination = m_dir->filePath(QStringLiteral("Docs/a.txt"));
        const QUrl final = QUrl::fromLocalFile(destination);
        QCOMPARE(OrganizationService::summary(plan(RuleActionKind::copyToFolder, source, destination), final),
                 QStringLiteral("Copy a.txt -> Docs"));
        // Gets the same destination as the copy above but doesn't name it: for Trash and deletion
        // the summary gives the file alone.
        QCOMPARE(OrganizationService::summary(plan(RuleActionKind::moveToTrash, source, destination), final),
                 QStringLiteral("Move a.txt to Trash"));
        QCOMPARE(OrganizationService::summary(plan(RuleActionKind::deletePermanently, source, destination), final),
                 QStringLiteral("Delete a.txt permanently"));
        QCOMPARE(OrganizationFailure(OrganizationServiceError::organizedFileMissing(final))
                     .localizedDescription(ZavikLanguage::system),
                 QStringLiteral("Could not find file to undo: a.txt"));
        setSystemLanguageSource({[] { return QStringList{QStringLiteral("zh-Hans")}; }, {}});
    }

private:
    // An optional, so that init can replace the folder for each test. The folder lives until the
    // next emplace or the end of the test object, and its contents are deleted with it.
    std::optional<QTemporaryDir> m_dir;
};

// Runs the tests with a core application instead of a graphical one, so they need no display.
QTEST_GUILESS_MAIN(TestOrganizationService)
#include "tst_organization_service.moc"

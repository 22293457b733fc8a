/*
 * Runs the organization service's undo and redo against real files in a temporary folder and
 * compares the whole tree that results. The usual path is a plan passed to apply, whose log goes
 * to undo; the URL that undo returns is written back into the log before redo. Other tests build
 * the log by hand, to reach states such as a missing file or an occupied place. The folder and
 * XDG_DATA_HOME are renewed before each test row, so the Trash lies inside the compared tree and
 * nothing carries over from one row to the next.
 */
#include "execution/organization_service.h"
#include "model/standardized_path.h"
#include "model/system_languages.h"
#include "platform/freedesktop_trash.h"
#include "platform/support_tree.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/xattr.h>

using namespace zavik;
using support::listing;
using support::readFile;
using support::writeFile;

namespace {

// Gives an empty list both when the attribute is missing and when it can't be read; a value over
// 256 bytes is such a failure too, as getxattr then returns -1.
QStringList xdgTags(const QString &path)
{
    char value[256];
    const ssize_t n = getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", value, sizeof value);
    // The attribute has no terminating NUL, so the length must come from n.
    return n <= 0 ? QStringList() : QString::fromUtf8(value, n).split(QLatin1Char(','));
}

// QCOMPARE returns from this helper only: on failure the test is marked as failed, but the calling
// test function goes on.
void setXdgTags(const QString &path, const QByteArray &tags)
{
    // Flags of 0 let the call create the attribute or replace an existing one.
    QCOMPARE(setxattr(QFile::encodeName(path).constData(), "user.xdg.tags", tags.constData(), tags.size(), 0), 0);
}

OrganizationPlan plan(RuleActionKind kind, const QString &source, const QString &destination,
                      std::optional<QString> value = std::nullopt)
{
    // The source goes into both file.url and sourceURL, so the two always agree; fields not set
    // here keep their defaults.
    OrganizationPlan plan;
    plan.file.url = QUrl::fromLocalFile(source);
    plan.file.name = QFileInfo(source).fileName();
    plan.sourceURL = QUrl::fromLocalFile(source);
    plan.destinationURL = QUrl::fromLocalFile(destination);
    plan.actionKind = kind;
    plan.actionValue = std::move(value);
    return plan;
}

// The log as the store keeps it after the undo: its source where undo left the file.
OperationLog undone(OperationLog log, const QUrl &restored)
{
    // Redo starts from sourceURL, and undo may have put the file under another name than the one
    // it had. The log is a copy, so the caller's own log stays as apply returned it.
    log.sourceURL = restored;
    log.canUndo = false;
    log.canRedo = true;
    return log;
}

// The tree below `root`, the Trash's info files by name only (their content holds the deletion time).
QStringList treeBelow(const QString &root)
{
    // File entries have the form "path=content" and folders are the bare path, as the expected
    // lists show.
    QStringList items = listing(root);
    // The cut is at the first '=': "data/Trash/info/a.txt.trashinfo=..." becomes
    // "data/Trash/info/a.txt.trashinfo". Other entries keep their content, so a file with the
    // wrong bytes still fails the comparison.
    for (QString &item : items)
        if (item.contains(QStringLiteral(".trashinfo="))) item = item.section(QLatin1Char('='), 0, 0);
    return items;
}

// Reads error() only when there is no value, so it can be passed as a QVERIFY2 message whatever
// the outcome; success gives an empty string.
QString describe(const OrganizationResult<QUrl> &result)
{
    return result ? QString() : result.error().localizedDescription(ZavikLanguage::system);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus "_data". A data slot runs before
// init does for its first row, so the rows hold relative names and the test bodies turn them into
// full paths with path().
class TestOrganizationServiceReversal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the system language to Chinese, so that messages asked for with ZavikLanguage::system
    // don't depend on the machine's locale. The texts in missingFiles_data rely on this.
    void initTestCase() { setSystemLanguageSource({[] { return QStringList{QStringLiteral("zh-Hans")}; }, {}}); }

    // Qt Test calls this before every row of every test function, not just once per function.
    void init()
    {
        // Replacing the value destroys the former QTemporaryDir, which removes its tree from disk.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // Sends the Trash to "data" below the temporary folder instead of the user's own. The
        // folder isn't made here, so it shows up in a tree only when a step has used the Trash.
        // Setting it again each time also undoes the change made by copyKeptWhenTheTrashRefuses.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    }

    // Apply, undo, redo: the tree after each step, with the Trash's info files shown as such.
    void roundTrip_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("planned");
        QTest::addColumn<QStringList>("afterUndo");
        QTest::addColumn<QStringList>("afterRedo");
        using K = RuleActionKind;
        const QString source = QStringLiteral("in=payload");
        // Both "Docs" and "Docs/2026" are made by the move, so neither is left after undo. The
        // emptied "in" was there before and stays after redo.
        QTest::newRow("move") << K::moveToFolder << "Docs/2026/a.txt" << QStringList{"in", "in/a.txt=payload"}
                              << QStringList{"Docs", "Docs/2026", "Docs/2026/a.txt=payload", "in"};
        QTest::newRow("archive") << K::archiveToFolder << "Archive/a.txt" << QStringList{"in", "in/a.txt=payload"}
                                 << QStringList{"Archive", "Archive/a.txt=payload", "in"};
        // The target lies in the source's own folder, so no folder is made or removed in either
        // direction.
        QTest::newRow("rename") << K::renameWithTemplate << "in/b.txt" << QStringList{"in", "in/a.txt=payload"}
                                << QStringList{"in", "in/b.txt=payload"};
        // The copy goes to the Trash on undo, the source is never touched.
        QTest::newRow("copy") << K::copyToFolder << "Docs/a.txt"
                              << QStringList{"data", "data/Trash", "data/Trash/files",
                                             "data/Trash/files/a.txt=payload", "data/Trash/info",
                                             "data/Trash/info/a.txt.trashinfo", "in", "in/a.txt=payload"}
                              << QStringList{"Docs", "Docs/a.txt=payload", "data", "data/Trash", "data/Trash/files",
                                             "data/Trash/files/a.txt=payload", "data/Trash/info",
                                             "data/Trash/info/a.txt.trashinfo", "in", "in/a.txt=payload"};
        // Out of the Trash the item leaves its info file; back in, it gets a new one.
        QTest::newRow("trash") << K::moveToTrash << "unused/a.txt"
                               << QStringList{"data", "data/Trash", "data/Trash/files", "data/Trash/info", "in",
                                              "in/a.txt=payload"}
                               << QStringList{"data", "data/Trash", "data/Trash/files",
                                              "data/Trash/files/a.txt=payload", "data/Trash/info",
                                              "data/Trash/info/a.txt.trashinfo", "in"};
    }

    // For the Trash row the planned "unused/a.txt" appears in neither expected tree: where the
    // file went is known only from the log's destination.
    void roundTrip()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, planned);
        QFETCH(QStringList, afterUndo);
        QFETCH(QStringList, afterRedo);
        const QString source = path(QStringLiteral("in/a.txt"));
        writeFile(source, "payload");
        const OrganizationService service;
        const auto log = service.apply(plan(kind, source, path(planned)));
        QVERIFY(log.has_value());

        const auto restored = service.undo(*log);
        QVERIFY2(restored.has_value(), qPrintable(describe(restored)));
        // The source place is free again at this point, so undo must give back the exact name,
        // without a number added.
        QCOMPARE(urlPath(*restored), source);
        QCOMPARE(treeBelow(m_dir->path()), afterUndo);

        // Works on the tree as undo left it, so the second comparison also depends on undo having
        // freed the destination.
        const auto redone = service.redo(undone(*log, *restored));
        QVERIFY2(redone.has_value(), qPrintable(describe(redone)));
        // Redo must land where apply did. In the Trash row this holds because undo took out both
        // the file and its info file, so the name is free again.
        QCOMPARE(urlPath(*redone), urlPath(log->destinationURL));
        QCOMPARE(treeBelow(m_dir->path()), afterRedo);
        if (kind == RuleActionKind::moveToTrash) {
            // treeBelow drops the content of info files, so the new one is read here: its Path
            // entry has to name the original place, or a later restore couldn't find it.
            const auto info = FreedesktopTrash().infoFileFor(urlPath(*redone));
            QVERIFY(info.has_value());
            QVERIFY(readFile(*info).contains("Path=" + FreedesktopTrash::encodedInfoPath(QFile::encodeName(source))));
        }
    }

    // Undo takes away the folders the operation made once they are empty, deepest first; a folder the user
    // put anything into stays with the folders holding it, and so does one that was there before. Redo
    // makes them again.
    void undoRemovesTheFoldersItMade_data()
    {
        QTest::addColumn<QString>("before"); // a folder there before the move; empty: none
        QTest::addColumn<QString>("filled"); // where the user puts a file after it; empty: nowhere
        QTest::addColumn<bool>("recorded");  // false: a log from before made folders were recorded
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("afterUndo");
        // The part of the tree that every row shares after undo. It is appended last because the
        // listing sorts "Docs" before "in".
        const QStringList source{"in", "in/a.txt=payload"};
        QTest::newRow("all made, all empty")
            << QString() << QString() << true << QStringList{"Docs", "Docs/2026"} << source;
        QTest::newRow("the user filled the inner folder")
            << QString() << QStringLiteral("Docs/2026/mine.txt") << true << QStringList{"Docs", "Docs/2026"}
            << QStringList{"Docs", "Docs/2026", "Docs/2026/mine.txt=mine"} + source;
        // "Docs/2026" is empty and goes, while "Docs" holds mine.txt and stays: removal stops at
        // the first folder that isn't empty.
        QTest::newRow("the user filled the outer folder")
            << QString() << QStringLiteral("Docs/mine.txt") << true << QStringList{"Docs", "Docs/2026"}
            << QStringList{"Docs", "Docs/mine.txt=mine"} + source;
        // Only "Docs/2026" is recorded as made, so the empty "Docs" outlives the undo.
        QTest::newRow("a folder that was there")
            << QStringLiteral("Docs") << QString() << true << QStringList{"Docs/2026"} << QStringList{"Docs"} + source;
        // Without a record undo can't tell whose the folders are, so both stay although they are
        // empty.
        QTest::newRow("an older log") << QString() << QString() << false << QStringList{"Docs", "Docs/2026"}
                                      << QStringList{"Docs", "Docs/2026"} + source;
    }

    void undoRemovesTheFoldersItMade()
    {
        QFETCH(QString, before);
        QFETCH(QString, filled);
        QFETCH(bool, recorded);
        QFETCH(QStringList, made);
        QFETCH(QStringList, afterUndo);
        const QString source = path(QStringLiteral("in/a.txt"));
        writeFile(source, "payload");
        // Has to come before apply, so that the operation finds the folder and doesn't record it
        // as made.
        if (!before.isEmpty()) QVERIFY(QDir().mkpath(path(before)));
        const OrganizationService service;
        auto log = service.apply(plan(RuleActionKind::moveToFolder, source, path(QStringLiteral("Docs/2026/a.txt"))));
        QVERIFY(log.has_value());
        // The recorded folders are compared as canonical paths, and the temporary folder may
        // itself be reached through a symbolic link. Joining to the resolved root keeps the
        // comparison true in that case.
        const QDir real(QDir(m_dir->path()).canonicalPath());
        QStringList madePaths;
        for (const QString &folder : made)
            madePaths.append(real.filePath(folder));
        // Checks the order as well: the outer folder comes before the inner one, for example Docs,
        // then Docs/2026.
        QCOMPARE(log->createdFolders, std::optional(madePaths));
        // No value is different from an empty list: it means that nothing was recorded, not that
        // no folder was made.
        if (!recorded) log->createdFolders.reset();
        // Written between apply and undo, so the folder counts as made by the operation but is no
        // longer empty.
        if (!filled.isEmpty()) writeFile(path(filled), "mine");

        const auto restored = service.undo(*log);
        QVERIFY2(restored.has_value(), qPrintable(describe(restored)));
        QCOMPARE(treeBelow(m_dir->path()), afterUndo);

        // Runs for every row, so redo has to cope both with folders that are gone and with folders
        // that undo left standing.
        QVERIFY(service.redo(undone(*log, *restored)).has_value());
        QCOMPARE(readFile(path(QStringLiteral("Docs/2026/a.txt"))), QByteArray("payload"));
    }

    // Compression leaves the original in place, so undo has nothing to move back: it puts the
    // archive in the Trash and answers with the log's source.
    void compressionRoundTrip()
    {
        const QString source = path(QStringLiteral("in/Report.pdf"));
        writeFile(source, "pdf");
        const OrganizationService service;
        const auto log =
            service.apply(plan(RuleActionKind::compressToArchive, source, path(QStringLiteral("out/Report.zip"))));
        QVERIFY(log.has_value());
        const auto restored = service.undo(*log);
        QVERIFY(restored.has_value());
        QCOMPARE(*restored, log->sourceURL);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/Report.zip"))));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("data/Trash/files/Report.zip"))));
        QCOMPARE(readFile(source), QByteArray("pdf"));
        // The old archive is in the Trash, so the new one takes its place.
        const auto redone = service.redo(undone(*log, *restored));
        QVERIFY(redone.has_value());
        // The name is the first one again, not a numbered one, which shows that undo had freed it.
        QCOMPARE(urlPath(*redone), path(QStringLiteral("out/Report.zip")));
        QVERIFY(QFileInfo(urlPath(*redone)).size() > 0);
    }

    // A move and a rename of one execution: undone newest first, redone in the order they were made.
    void moveThenRename()
    {
        const QString source = path(QStringLiteral("in/a.txt"));
        writeFile(source, "payload");
        const OrganizationService service;
        const auto moved = service.apply(plan(RuleActionKind::moveToFolder, source, path(QStringLiteral("Docs/a.txt"))));
        QVERIFY(moved.has_value());
        // The rename starts from Docs/a.txt, where the move ended; each log therefore depends on
        // the file being where the other step left it.
        const auto renamed = service.apply(plan(RuleActionKind::renameWithTemplate, path(QStringLiteral("Docs/a.txt")),
                                                path(QStringLiteral("Docs/b.txt"))));
        QVERIFY(renamed.has_value());

        // Undoing the rename first takes Docs/b.txt back to Docs/a.txt, the place where the undo
        // of the move looks for it. In the other order the move's undo would find no file there.
        const auto unrenamed = service.undo(*renamed);
        const auto unmoved = service.undo(*moved);
        QVERIFY(unrenamed && unmoved);
        QCOMPARE(treeBelow(m_dir->path()), (QStringList{"in", "in/a.txt=payload"}));
        // The move's redo makes "Docs" and puts a.txt there again, which the rename's redo then
        // needs as its source.
        QVERIFY(service.redo(undone(*moved, *unmoved)).has_value());
        QVERIFY(service.redo(undone(*renamed, *unrenamed)).has_value());
        QCOMPARE(treeBelow(m_dir->path()), (QStringList{"Docs", "Docs/b.txt=payload", "in"}));
    }

    // No step replaces what stands at the place it aims for.
    void occupiedPlaces_data()
    {
        QTest::addColumn<bool>("isUndo");
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("tree");
        using K = RuleActionKind;
        // in/report.pdf is taken, so the payload goes to in/report-1.pdf, with the number set
        // before the extension. "Docs" stays though empty, as the log built by hand records no
        // made folders.
        QTest::newRow("undo of a move into a taken place")
            << true << K::moveToFolder << "in/report-1.pdf"
            << QStringList{"Docs", "in", "in/report-1.pdf=payload", "in/report.pdf=newcomer"};
        QTest::newRow("redo of a move onto a taken name")
            << false << K::moveToFolder << "Docs/report-1.pdf"
            << QStringList{"Docs", "Docs/report-1.pdf=payload", "Docs/report.pdf=newcomer", "in"};
        // A copy leaves its source in place, so the payload appears twice here, and the file
        // already in "Docs" isn't replaced.
        QTest::newRow("redo of a copy while the old copy is there")
            << false << K::copyToFolder << "Docs/report-1.pdf"
            << QStringList{"Docs", "Docs/report-1.pdf=payload", "Docs/report.pdf=newcomer", "in",
                           "in/report.pdf=payload"};
    }

    void occupiedPlaces()
    {
        QFETCH(bool, isUndo);
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, expected);
        QFETCH(QStringList, tree);
        // Built by hand rather than by apply, so the test alone decides what stands at each end.
        OperationLog log;
        log.actionKind = kind;
        log.sourceURL = QUrl::fromLocalFile(path(QStringLiteral("in/report.pdf")));
        log.destinationURL = QUrl::fromLocalFile(path(QStringLiteral("Docs/report.pdf")));
        // The payload goes where the step starts and the newcomer where it aims. Undo runs from
        // destination to source and redo the other way, hence the swap. The different contents
        // show which file ended up where.
        writeFile(urlPath(isUndo ? log.destinationURL : log.sourceURL), "payload");
        writeFile(urlPath(isUndo ? log.sourceURL : log.destinationURL), "newcomer");
        const OrganizationService service;
        const auto result = isUndo ? service.undo(log) : service.redo(log);
        QVERIFY2(result.has_value(), qPrintable(describe(result)));
        QCOMPARE(urlPath(*result), path(expected));
        QCOMPARE(treeBelow(m_dir->path()), tree);
    }

    // Another program takes the free name between the look and the move: the next free name is used.
    void nameTakenDuringTheMove()
    {
        const QString organised = path(QStringLiteral("Docs/a.txt"));
        const QString original = path(QStringLiteral("in/a.txt"));
        writeFile(organised, "payload");
        OrganizationService service;
        bool raced = false;
        // The hook is called before the step is carried out, so the racer's file appears after the
        // free name was chosen and before the rename. Returning 0 lets the step go on.
        service.fileManager = FileManager([&](FileManager::Step step, const QString &) {
            // std::exchange gives the old value and sets the flag, so the racer writes only at the
            // first rename and the second attempt meets no new rival.
            if (step == FileManager::Step::rename && !std::exchange(raced, true)) writeFile(original, "racer");
            return 0;
        });
        OperationLog log;
        log.sourceURL = QUrl::fromLocalFile(original);
        log.destinationURL = QUrl::fromLocalFile(organised);
        const auto restored = service.undo(log);
        QVERIFY2(restored.has_value(), qPrintable(describe(restored)));
        // in/a.txt was free when undo looked and taken when it moved, so the move has to fail
        // without replacing the file and try a-1.txt next.
        QCOMPARE(urlPath(*restored), path(QStringLiteral("in/a-1.txt")));
        QCOMPARE(readFile(original), QByteArray("racer"));
    }

    void missingFiles_data()
    {
        QTest::addColumn<bool>("isUndo");
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("tree"); // what is left: folders made before the check stay
        using K = RuleActionKind;
        // Undo looks for the file at the destination, so the message names b.txt and not a.txt.
        QTest::newRow("undo of a move recreates the source folder first")
            << true << K::moveToFolder << "找不到需要撤销的文件：b.txt" << QStringList{"gone", "gone/deep"};
        QTest::newRow("undo of a copy removes nothing") << true << K::copyToFolder << "找不到需要撤销的文件：b.txt"
                                                        << QStringList{};
        // Names a.txt, because a tag's log has the same URL as source and destination.
        QTest::newRow("undo of a Finder tag") << true << K::assignFinderTag << "找不到需要撤销的文件：a.txt"
                                              << QStringList{};
        // Redo looks for the file at the source, a.txt, but has made the destination folder "out"
        // by then.
        QTest::newRow("redo of a move leaves its folder") << false << K::moveToFolder << "找不到需要重做的文件：a.txt"
                                                          << QStringList{"out"};
        QTest::newRow("redo of a copy creates nothing") << false << K::copyToFolder << "找不到需要重做的文件：a.txt"
                                                        << QStringList{};
        QTest::newRow("redo of a Trash operation") << false << K::moveToTrash << "找不到需要重做的文件：a.txt"
                                                   << QStringList{};
    }

    void missingFiles()
    {
        QFETCH(bool, isUndo);
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, message);
        QFETCH(QStringList, tree);
        // Neither file is written, so whatever is in the tree afterwards was made by the service
        // itself.
        OperationLog log;
        log.actionKind = kind;
        log.sourceURL = QUrl::fromLocalFile(path(QStringLiteral("gone/deep/a.txt")));
        log.destinationURL = QUrl::fromLocalFile(path(QStringLiteral("out/b.txt")));
        if (kind == RuleActionKind::assignFinderTag) log.destinationURL = log.sourceURL;
        const OrganizationService service;
        const auto result = isUndo ? service.undo(log) : service.redo(log);
        QVERIFY(!result.has_value());
        // A missing file is reported as the service's own error, not as one passed on from the
        // platform.
        QVERIFY(result.error().serviceError());
        QCOMPARE(result.error().localizedDescription(ZavikLanguage::system), message);
        QCOMPARE(treeBelow(m_dir->path()), tree);
    }

    // The source may go at any moment: a Trash that refuses the copy fails the undo, never deletes it.
    void copyKeptWhenTheTrashRefuses()
    {
        const QString source = path(QStringLiteral("in/a.txt"));
        writeFile(source, "payload");
        const OrganizationService service;
        const auto log = service.apply(plan(RuleActionKind::copyToFolder, source, path(QStringLiteral("Docs/a.txt"))));
        QVERIFY(log.has_value());
        // With a plain file in that place, no Trash folder can be made below it, so moving the
        // copy there has to fail.
        writeFile(path(QStringLiteral("blocked")), "a file where the data folder should be");
        // Changed only after apply, so the copy itself is made under normal conditions and undo
        // alone meets the blocked Trash.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("blocked"))));
        const auto result = service.undo(*log);
        QVERIFY(!result.has_value());
        // The failure comes from the file system, so it is a platform error, unlike the service
        // errors of missingFiles.
        QVERIFY(result.error().platformError());
        QCOMPARE(readFile(path(QStringLiteral("Docs/a.txt"))), QByteArray("payload"));
    }

    // A copy or archive whose original is gone (deleted for good by a later step) is all that is left of
    // the file: its undo keeps it and says why.
    void madeResultOfAGoneOriginalIsKept_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("made");
        QTest::newRow("copy") << RuleActionKind::copyToFolder << "Docs/a.txt";
        QTest::newRow("compression") << RuleActionKind::compressToArchive << "in/a.zip";
    }

    void madeResultOfAGoneOriginalIsKept()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, made);
        const QString source = path(QStringLiteral("in/a.txt"));
        writeFile(source, "payload");
        const OrganizationService service;
        const auto log = service.apply(plan(kind, source, path(made)));
        QVERIFY(log.has_value());
        // Taken before the undo, because the bytes of an archive can't be written down as an
        // expected value the way "payload" can.
        const QByteArray madeBytes = readFile(path(made));
        // A deletion has no destination of its own, so the source is given for both.
        const auto deleted = service.apply(plan(RuleActionKind::deletePermanently, source, source));
        QVERIFY(deleted.has_value());
        QVERIFY(!QFileInfo::exists(source));

        const auto result = service.undo(*log);
        QVERIFY(!result.has_value());
        QVERIFY(result.error().serviceError());
        QCOMPARE(result.error().serviceError()->kind, OrganizationServiceError::Kind::originalGone);
        // Asks for English explicitly; ZavikLanguage::system would give Chinese here.
        QCOMPARE(result.error().localizedDescription(ZavikLanguage::english),
                 QStringLiteral("The original no longer exists, so its copy was kept"));
        QCOMPARE(readFile(path(made)), madeBytes);
        // No Trash folder at all means that the deletion bypassed it and that undo didn't put the
        // copy there before refusing.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("data/Trash"))));
    }

    void finderTags()
    {
        const QString file = path(QStringLiteral("a.txt"));
        writeFile(file, "payload");
        // Some file systems don't support user attributes; the test is then skipped instead of
        // failing.
        if (!support::userAttributesWork(m_dir->path())) QSKIP("no user extended attributes here");
        // Two spellings of the tag, neither equal to the "Red" in the log: undo has to compare
        // without regard to case and remove both, leaving "Blue".
        setXdgTags(file, "RED,Blue,red");
        OperationLog log;
        log.actionKind = RuleActionKind::assignFinderTag;
        log.actionValue = QStringLiteral("Red");
        log.sourceURL = log.destinationURL = QUrl::fromLocalFile(file);
        const OrganizationService service;
        // A failed result becomes an empty URL, which can't equal the source, so one comparison
        // covers both success and the returned place.
        QCOMPARE(service.undo(log).value_or(QUrl()), log.sourceURL);
        QCOMPARE(xdgTags(file), QStringList{QStringLiteral("Blue")});
        QCOMPARE(service.redo(log).value_or(QUrl()), log.sourceURL);
        // Redo adds the tag at the end in the log's spelling; the former "RED" and "red" don't
        // come back.
        QCOMPARE(xdgTags(file), (QStringList{QStringLiteral("Blue"), QStringLiteral("Red")}));
        QVERIFY(service.redo(log).has_value()); // already there: nothing changes
        QCOMPARE(xdgTags(file), (QStringList{QStringLiteral("Blue"), QStringLiteral("Red")}));
    }

    // Kinds with nothing to reverse on disk answer with the log's source and touch nothing.
    void nothingOnDisk_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::newRow("delete") << RuleActionKind::deletePermanently;
        QTest::newRow("local tag") << RuleActionKind::assignLocalTag;
        QTest::newRow("shell script") << RuleActionKind::runShellScript;
        QTest::newRow("shortcut") << RuleActionKind::runShortcut;
    }

    void nothingOnDisk()
    {
        QFETCH(RuleActionKind, kind);
        // Both ends exist with different contents, so a move, copy or removal in either direction
        // would change the tree.
        writeFile(path(QStringLiteral("in/a.txt")), "payload");
        writeFile(path(QStringLiteral("out/a.txt")), "other");
        OperationLog log;
        log.actionKind = kind;
        log.sourceURL = QUrl::fromLocalFile(path(QStringLiteral("in/a.txt")));
        log.destinationURL = QUrl::fromLocalFile(path(QStringLiteral("out/a.txt")));
        // Taken before the first call and compared after both, so it covers undo and redo
        // together.
        const QStringList before = treeBelow(m_dir->path());
        const OrganizationService service;
        QCOMPARE(service.undo(log).value_or(QUrl()), log.sourceURL);
        QCOMPARE(service.redo(log).value_or(QUrl()), log.sourceURL);
        QCOMPARE(treeBelow(m_dir->path()), before);
    }

private:
    // Cleans the path because results are compared with it as plain text. It needs the folder made
    // by init, so it can't be used in the data slots or in initTestCase.
    QString path(const QString &relative) const { return QDir::cleanPath(m_dir->filePath(relative)); }

    // Optional so that init can put a new folder in its place; the last one is removed along with
    // the test object.
    std::optional<QTemporaryDir> m_dir;
};

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOrganizationServiceReversal)
#include "tst_organization_service_reversal.moc"

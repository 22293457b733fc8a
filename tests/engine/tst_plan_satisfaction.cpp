/*
 * Checks how PlanSatisfaction recognises work that is already done, using real files, links and
 * archives in a temporary folder. makeContext gathers the tags, their assignments and the
 * language; isSatisfied then judges one plan, and filterUnsatisfied drops the satisfied plans from
 * a list. While filtering, it also notes on later removal steps which finished result they depend
 * on. Most of the rows are near misses, because a wrong "done" would skip work that the user still
 * expects.
 */
#include "engine/plan_satisfaction.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(RuleActionKind)

namespace {

// One fixed time for the source, its copies and its look-alikes, so that a matching modification
// time alone can never prove that two files are the same.
const QDateTime sourceTime(QDate(2024, 1, 2), QTime(10, 0, 0, 123), Qt::UTC);

// Creates missing parent folders and replaces whatever the file held before. The result is false
// if opening, writing, flushing or setting the time fails, so callers wrap it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The flush has to come before the time is set: bytes still buffered would be written on
    // closing and move the modification time to now.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

class TestPlanSatisfaction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // atDestination names a scene that the test sets up on disk before it asks, and an empty cell
    // leaves the destination as it is. The names are compared as text there, so a new scene needs
    // a branch of its own.
    void recognisesDoneWork_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("destination"); // under the watched folder; the source is a/x.pdf
        QTest::addColumn<QVariant>("value");      // null: the plan has none
        QTest::addColumn<QString>("ruleName");    // empty: a smart suggestion without rule
        QTest::addColumn<QString>("atDestination");
        QTest::addColumn<QString>("assignedTag"); // the local tag the file carries
        QTest::addColumn<bool>("satisfied");

        using K = RuleActionKind;
        const QVariant none;
        // Unlike none, this gives the plan a value that consists of spaces only.
        const QVariant blank(QStringLiteral("  "));
        // "a/../a/x.pdf" is the source itself, so the file is already where the move would put it.
        QTest::newRow("move onto itself written differently") << K::moveToFolder << "a/../a/x.pdf" << none << "R" << ""
                                                               << "" << true;
        QTest::newRow("move elsewhere") << K::moveToFolder << "b/x.pdf" << none << "R" << "" << "" << false;
        QTest::newRow("copy already there") << K::copyToFolder << "b/x.pdf" << none << "R" << "copy" << "" << true;
        QTest::newRow("another file of that name") << K::copyToFolder << "b/x.pdf" << none << "R" << "other" << ""
                                                   << false;
        // "jello" has the five bytes of "hello" and the same time, so only reading the contents
        // tells the two files apart.
        QTest::newRow("a stranger of the same size and second") << K::copyToFolder << "b/x.pdf" << none << "R"
                                                                << "stranger" << "" << false;
        QTest::newRow("a folder of that name") << K::copyToFolder << "b/x.pdf" << none << "R" << "folder" << "" << false;
        QTest::newRow("copy not made") << K::copyToFolder << "b/x.pdf" << none << "R" << "" << "" << false;
        // The source itself is never its own copy, however its path is written.
        QTest::newRow("copy onto itself with a dot") << K::copyToFolder << "a/./x.pdf" << none << "R" << "" << ""
                                                     << false;
        // l is a link to the folder a, so l/x.pdf leads back to the source. Taking it for a
        // finished copy would let a later delete remove the only file.
        QTest::newRow("copy onto itself through a link") << K::copyToFolder << "l/x.pdf" << none << "R"
                                                         << "link to a" << "" << false;
        QTest::newRow("archive already there") << K::compressToArchive << "z/x.zip" << none << "R" << "archive" << ""
                                               << true;
        // The archived file holds the same bytes as the source but is called y.pdf, so the name
        // inside the archive counts too.
        QTest::newRow("archive of another file") << K::compressToArchive << "z/x.zip" << none << "R"
                                                 << "other archive" << "" << false;
        // Here the archived file has the right name and length and differs only in its bytes.
        QTest::newRow("a stranger's archive of the same name and size")
            << K::compressToArchive << "z/x.zip" << none << "R" << "stranger archive" << "" << false;
        // The archive was made from "hello" and the source now holds "jello" with the same time,
        // so the archive no longer preserves the current contents.
        QTest::newRow("archive of the source before an edit of the same length")
            << K::compressToArchive << "z/x.zip" << none << "R" << "archive, source edited" << "" << false;
        QTest::newRow("not an archive") << K::compressToArchive << "z/x.zip" << none << "R" << "other" << "" << false;
        // The spaces and the line break around the value are ignored, and so is case: " red\n"
        // matches the tag Red in the plan's file record.
        QTest::newRow("finder tag red on Red") << K::assignFinderTag << "a/x.pdf" << QVariant(QStringLiteral(" red\n"))
                                               << "R" << "" << "" << true;
        // A blank Finder tag has no name to fall back on and cannot be done, whereas a blank local
        // tag takes its name from the rule.
        QTest::newRow("finder tag without name") << K::assignFinderTag << "a/x.pdf" << blank << "R" << "" << "" << false;
        QTest::newRow("local tag ignoring case") << K::assignLocalTag << "a/x.pdf" << QVariant(QStringLiteral(" TODO "))
                                                 << "R" << "" << "todo" << true;
        QTest::newRow("local tag missing") << K::assignLocalTag << "a/x.pdf" << QVariant(QStringLiteral("todo")) << "R"
                                           << "" << "" << false;
        QTest::newRow("blank local tag names the rule") << K::assignLocalTag << "a/x.pdf" << blank << "Receipts" << ""
                                                        << "receipts" << true;
        // With neither a value nor a rule, the name falls back to "Rule Tag", which is one of the
        // tags in the context.
        QTest::newRow("blank local tag without rule") << K::assignLocalTag << "a/x.pdf" << blank << "" << ""
                                                      << "Rule Tag" << true;
        // Deleting and running a script are not recognised as done, so such plans stay in the
        // list.
        QTest::newRow("delete never") << K::deletePermanently << "a/x.pdf" << none << "R" << "" << "" << false;
        QTest::newRow("script never") << K::runShellScript << "a/x.pdf" << none << "R" << "" << "" << false;
    }

    void recognisesDoneWork()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, destination);
        QFETCH(QVariant, value);
        QFETCH(QString, ruleName);
        QFETCH(QString, atDestination);
        QFETCH(QString, assignedTag);
        QFETCH(bool, satisfied);

        // The folder and its contents are removed when this goes out of scope, so each row starts
        // with an empty one.
        QTemporaryDir root;
        const QDir watched(root.path());
        const QString source = watched.filePath(QStringLiteral("a/x.pdf"));
        const QString target = watched.filePath(destination);
        QVERIFY(writeFile(source, "hello", sourceTime));
        if (atDestination == u"copy") QVERIFY(writeFile(target, "hello", sourceTime));
        if (atDestination == u"other") QVERIFY(writeFile(target, "a different scan", QDateTime::currentDateTimeUtc()));
        // Strangers hold "jello": the source's name, size and second, other bytes.
        if (atDestination == u"stranger") QVERIFY(writeFile(target, "jello", sourceTime));
        if (atDestination == u"folder") QVERIFY(QDir().mkpath(target));
        if (atDestination == u"link to a")
            QVERIFY(QFile::link(watched.filePath(QStringLiteral("a")), watched.filePath(QStringLiteral("l"))));
        // Covers "archive" and "archive, source edited". The names "other archive" and "stranger
        // archive" do not begin with that word and are handled further down.
        if (atDestination.startsWith(u"archive")) {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(zavik::createZipArchive(source, target).has_value());
        }
        // Has to follow the archiving above, or the archive would already hold the edited bytes
        // and the row would test nothing.
        if (atDestination == u"archive, source edited") QVERIFY(writeFile(source, "jello", sourceTime));
        // Archives a file other than the source at the target. That file lies in c/, so it can be
        // called x.pdf as well without overwriting a/x.pdf.
        const auto archiveOf = [&](const QString &name, const QByteArray &bytes) {
            const QString other = watched.filePath(QStringLiteral("c/") + name);
            QVERIFY(writeFile(other, bytes, sourceTime));
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(zavik::createZipArchive(other, target).has_value());
        };
        if (atDestination == u"other archive") archiveOf(QStringLiteral("y.pdf"), "hello");
        if (atDestination == u"stranger archive") archiveOf(QStringLiteral("x.pdf"), "jello");

        OrganizationPlan plan;
        plan.actionKind = kind;
        plan.file.url = QUrl::fromLocalFile(source);
        plan.file.name = QStringLiteral("x.pdf");
        // The length of "hello", and equally of "jello". The record describes the source as it was
        // scanned and is not read back from disk.
        plan.file.byteSize = 5;
        plan.file.modifiedAt = sourceTime;
        // The Finder tag is given in the record only; nothing is set on the file itself.
        plan.file.finderTags = {QStringLiteral("Red")};
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(target);
        if (!value.isNull()) plan.actionValue = value.toString();
        if (!ruleName.isEmpty()) {
            plan.rule = OrganizationRule();
            plan.rule->name = ruleName;
        }

        // The first of two tags differing in case wins; the assignment's path is written with a dot step.
        QList<ZavikTag> tags{{QUuid::createUuid(), QStringLiteral("Todo"), ZavikTagColor::teal},
                             {QUuid::createUuid(), QStringLiteral("todo"), ZavikTagColor::rose},
                             {QUuid::createUuid(), QStringLiteral("Receipts"), ZavikTagColor::blue},
                             {QUuid::createUuid(), QStringLiteral("Rule Tag"), ZavikTagColor::teal}};
        QList<FileTagAssignment> assignments;
        for (const ZavikTag &tag : tags) {
            // An empty assignedTag equals none of the names, so the file then carries no tag.
            if (tag.name.compare(assignedTag, Qt::CaseInsensitive) != 0) continue;
            assignments.append({QUuid::createUuid(), QUrl::fromLocalFile(watched.filePath(QStringLiteral("a/./x.pdf"))),
                                tag.id});
            break;
        }
        const PlanSatisfactionContext context =
            PlanSatisfaction::makeContext(tags, assignments, ZavikLanguage::english);
        QCOMPARE(PlanSatisfaction::isSatisfied(plan, context), satisfied);
        // The filter has to agree with the single check: a satisfied plan leaves an empty list,
        // any other plan stays.
        QCOMPARE(PlanSatisfaction::filterUnsatisfied({plan}, context).size(), satisfied ? 0 : 1);
    }

    // A copy found made is the only copy a later Trash or delete step of its own pipeline leaves behind, so
    // that step notes it, to look at it once more when it runs. Steps of another rule or another file rest
    // on nothing of it: they would be refused for a copy that was never theirs.
    void onlyRemovalsOfTheMadeStepsPipelineRestOnIt()
    {
        QTemporaryDir root;
        const QDir watched(root.path());
        const QString a = watched.filePath(QStringLiteral("a.pdf"));
        const QString b = watched.filePath(QStringLiteral("b.pdf"));
        const QString copyOfA = watched.filePath(QStringLiteral("Backup/a.pdf"));
        // Both contents are 7 bytes long, which is the byteSize that step gives its plans.
        QVERIFY(writeFile(a, "a bytes", sourceTime) && writeFile(b, "b bytes", sourceTime));
        QVERIFY(writeFile(copyOfA, "a bytes", sourceTime));
        OrganizationRule rule;
        OrganizationRule other;
        FileRecord fileB;
        fileB.url = QUrl::fromLocalFile(b);
        // Builds one plan. With no destination given, the plan acts on the source in place, except
        // for the Trash, which gets a path of its own. Plans for b share one file id here; those
        // for a get theirs after the list is built.
        const auto step = [&](RuleActionKind kind, const QString &source, const OrganizationRule &by,
                              const QString &destination = {}) {
            OrganizationPlan plan;
            plan.file.url = QUrl::fromLocalFile(source);
            if (source == b) plan.file.id = fileB.id;
            plan.file.byteSize = 7;
            plan.file.modifiedAt = sourceTime;
            plan.rule = by;
            plan.actionKind = kind;
            plan.sourceURL = plan.file.url;
            plan.destinationURL = QUrl::fromLocalFile(destination.isEmpty() ? source : destination);
            if (kind == RuleActionKind::moveToTrash)
                plan.destinationURL = QUrl::fromLocalFile(watched.filePath("Trash/" + QFileInfo(source).fileName()));
            return plan;
        };
        OrganizationPlan copyA = step(RuleActionKind::copyToFolder, a, rule, copyOfA);
        const QUuid fileA = copyA.file.id;
        // Only the first plan, the copy of a, is already done. The list then holds a tag and a
        // Trash step of the same rule, a delete by another rule, and three steps for b, whose copy
        // has not been made.
        QList<OrganizationPlan> plans{copyA,
                                      step(RuleActionKind::assignFinderTag, a, rule),
                                      step(RuleActionKind::moveToTrash, a, rule),
                                      step(RuleActionKind::deletePermanently, a, other),
                                      step(RuleActionKind::moveToTrash, b, rule),
                                      step(RuleActionKind::copyToFolder, b, rule, watched.filePath("Backup/b.pdf")),
                                      step(RuleActionKind::deletePermanently, b, rule)};
        // Entries 1 to 3 are the other plans for a. They need the id of the copy's file, or they
        // would not count as steps on the same file.
        for (qsizetype i = 1; i < 4; ++i)
            plans[i].file.id = fileA;
        const QList<OrganizationPlan> kept =
            PlanSatisfaction::filterUnsatisfied(plans, PlanSatisfaction::makeContext({}, {}, ZavikLanguage::english));
        // Seven plans minus the finished copy. The positions move up by one, so the Trash step for
        // a, entry 2 before, is entry 1 from here on.
        QCOMPARE(kept.size(), 6);
        QList<qsizetype> resting;
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (!kept.at(i).restsOnMadeResults.isEmpty()) resting.append(i);
        // Only the Trash step for a carries the note. The tag removes nothing, the delete belongs
        // to another rule, and the removals of b have no finished copy behind them.
        QCOMPARE(resting, QList<qsizetype>{1});
        QCOMPARE(kept.at(1).restsOnMadeResults,
                 (QList<MadeResult>{{RuleActionKind::copyToFolder, QUrl::fromLocalFile(copyOfA), QFileInfo(a).fileName()}}));
        // The copy is still in place and unchanged, so no result is reported as lost.
        QCOMPARE(PlanSatisfaction::madeResultNoLongerHeld(kept.at(1)), std::nullopt);
    }

    void cancelledFilterGivesNothing()
    {
        // A script is not recognised as done, so anything missing from the result must be due to
        // the cancellation.
        OrganizationPlan script;
        script.actionKind = RuleActionKind::runShellScript;
        zavik::CancellationToken cancellation;
        const PlanSatisfactionContext context = PlanSatisfaction::makeContext({}, {}, ZavikLanguage::english);
        QCOMPARE(PlanSatisfaction::filterUnsatisfied({script, script}, context, cancellation).size(), 2);
        cancellation.cancel();
        // After cancelling, the list is empty rather than partly filtered, so an empty result does
        // not by itself mean that the plans were done.
        QVERIFY(PlanSatisfaction::filterUnsatisfied({script, script}, context, cancellation).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlanSatisfaction)
#include "tst_plan_satisfaction.moc"

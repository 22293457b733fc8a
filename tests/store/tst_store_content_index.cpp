/*
 * Checks which text the store extracts for content rules and which batches it sends to the search
 * index. Each test builds its own fixture, starts work through a published scan or a direct
 * refresh, then fires timers and runs workers by hand, so the state in between can be checked too.
 * The recorded `indexed` and `deleted` batches show what went out, while `contentSearchIndex()`
 * shows the text the store keeps. Both have to be read after the queues are emptied, because the
 * calls themselves only schedule work.
 */
#include "store/support_scanning_fixture.h"

#include "scanning/scan_reconciler.h"
#include "scanning/spotlight_indexer.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A disabled rule stands in for having no content rule: the table's first row passes false and
// expects nothing to be indexed.
OrganizationRule contentRule(bool enabled = true)
{
    return ruleFor(RuleConditionKind::contentContains, QStringLiteral("invoice"), RuleActionKind::moveToFolder,
                   QStringLiteral("Invoices"), enabled);
}

// Builds metadata only and writes nothing to disk, so a row can claim 50 MiB without such a file
// existing. Tests that need text to be read write the file separately.
FileRecord record(const QString &path, qint64 byteSize)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(path);
    file.name = QFileInfo(path).fileName();
    // Lower-cased, so "scan.PDF" gives "pdf"; "README" gives an empty extension.
    file.fileExtension = QFileInfo(path).suffix().toLower();
    file.byteSize = byteSize;
    file.modifiedAt = QDateTime(QDate(2026, 2, 1), QTime(10, 0), Qt::UTC);
    return file;
}

// Keeps the order of the files, so comparing with a recorded batch also checks the order within
// that batch.
QStringList identifiers(const QList<FileRecord> &files)
{
    QStringList ids;
    for (const FileRecord &file : files)
        ids.append(SpotlightIndexer::identifier(file.url));
    return ids;
}

// Recognises a plan refresh by its 120 ms delay alone; another timer queued with the same delay
// would be counted as well.
qsizetype planRefreshes(const ManualScheduling &scheduling)
{
    return std::ranges::count_if(scheduling.timers, [](const auto &timer) { return timer.first == 120ms; });
}

} // namespace

class TestStoreContentIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a published scan hands to the content index, seen in what the search index is then told.
    void scanHandsOverTheFilesTheIndexLacks_data()
    {
        QTest::addColumn<bool>("contentRule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("byteSize");
        QTest::addColumn<bool>("handedOver");

        // The limits are inclusive and depend on the extension: 2 × 1024 × 1024 = 2'097'152 bytes
        // passes for a .log file and one more byte does not. PDFs go up to 52'428'800 bytes and
        // .docx files up to 20'971'520.
        QTest::newRow("no content rule") << false << QStringLiteral("notes.txt") << qint64(10) << false;
        QTest::newRow("2 MiB of an unlisted kind") << true << QStringLiteral("notes.log") << qint64(2'097'152) << true;
        QTest::newRow("one byte more") << true << QStringLiteral("notes.log") << qint64(2'097'153) << false;
        QTest::newRow("no extension") << true << QStringLiteral("README") << qint64(2'097'153) << false;
        QTest::newRow("50 MiB PDF") << true << QStringLiteral("scan.PDF") << qint64(52'428'800) << true;
        QTest::newRow("PDF one byte more") << true << QStringLiteral("scan.pdf") << qint64(52'428'801) << false;
        QTest::newRow("15 MiB image") << true << QStringLiteral("photo.png") << qint64(15'728'640) << true;
        QTest::newRow("20 MiB document") << true << QStringLiteral("sheet.docx") << qint64(20'971'520) << true;
        QTest::newRow("document one byte more") << true << QStringLiteral("sheet.docx") << qint64(20'971'521) << false;
    }

    void scanHandsOverTheFilesTheIndexLacks()
    {
        QFETCH(bool, contentRule);
        QFETCH(QString, name);
        QFETCH(qint64, byteSize);
        QFETCH(bool, handedOver);

        ScanningFixture f;
        // The leading `::` is needed because the fetched bool of the same name hides the helper
        // function here.
        f.store.setRules({::contentRule(contentRule)});
        const FileRecord changed = record(f.path(QStringLiteral("changed.txt")), 5);
        const FileRecord candidate = record(f.path(name), byteSize);
        const QUrl gone = QUrl::fromLocalFile(f.path(QStringLiteral("gone.txt")));
        ScanResult result;
        result.files = {changed, candidate};
        // Only `changed` is reported as updated. `candidate` appears just in `files`, so the store
        // has to notice by itself that its index has no text for it.
        result.contentIndexUpdatedFiles = QList<FileRecord>{changed};
        result.contentIndexRemovedURLs = {gone};
        f.store.applyScanResult(result, ScanTrigger::scheduled);
        // The flag is up as soon as the result is applied, before any queued work has run, and
        // also in the row whose rule is disabled.
        QVERIFY(f.store.isContentIndexing());
        f.scheduling.drain();

        QVERIFY(!f.store.isContentIndexing());
        QList<FileRecord> expected;
        if (contentRule) expected.append(changed);
        if (handedOver) expected.append(candidate);
        // The removal goes out in every row, so deleting does not depend on an enabled content
        // rule.
        QCOMPARE(f.searchIndex->deleted, QList<QStringList>{{SpotlightIndexer::identifier(gone)}});
        // Updated and missing files share one batch, updated ones first. With nothing to send, no
        // batch is recorded at all, rather than an empty one.
        QCOMPARE(f.searchIndex->indexed,
                 expected.isEmpty() ? QList<QStringList>() : QList<QStringList>{identifiers(expected)});
    }

    void aFileAlreadyIndexedIsNotReadAgain()
    {
        ScanningFixture f;
        f.store.setRules({contentRule()});
        const FileRecord known = record(f.path(QStringLiteral("known.txt")), 5);
        f.store.setContentSearchIndex({{known.url, QStringLiteral("invoice 12")}});
        ScanResult result;
        result.files = {known};
        // The scan reports no updates, and known.txt is never written to disk, so the stored text
        // can only survive if the file is not read again.
        result.contentIndexUpdatedFiles = QList<FileRecord>();
        f.store.applyScanResult(result, ScanTrigger::scheduled);
        f.scheduling.drain();
        QVERIFY(f.searchIndex->indexed.isEmpty());
        QCOMPARE(f.store.contentSearchIndex().value(known.url), QStringLiteral("invoice 12"));
    }

    void theNewestOfTwoQuickRefreshesWins()
    {
        ScanningFixture f;
        f.write(QStringLiteral("a.txt"), "first invoice");
        f.write(QStringLiteral("b.txt"), "second invoice");
        const FileRecord a = record(f.path(QStringLiteral("a.txt")), 13);
        const FileRecord b = record(f.path(QStringLiteral("b.txt")), 14);
        const FileRecord stale = record(f.path(QStringLiteral("stale.txt")), 5);
        f.store.setFiles({a, b});
        // Seeded so that the second refresh has something to remove.
        f.store.setContentSearchIndex({{stale.url, QStringLiteral("old text")}});
        QSignalSpy indexing(&f.store, &ZavikStore::isContentIndexingChanged);
        QSignalSpy changed(&f.store, &ZavikStore::contentSearchIndexChanged);

        f.store.refreshContentSearchIndex({a}, {});
        // Arrives before the first refresh's timer has fired, so it replaces that request. The
        // indexing flag is already up and is not signalled again.
        f.store.refreshContentSearchIndex({b}, {stale.url});
        QCOMPARE(indexing.count(), 1);
        f.scheduling.fireTimers();
        QCOMPARE(f.scheduling.workers.size(), 1); // the first ended before extracting anything
        f.scheduling.runWorkers();

        QCOMPARE(changed.count(), 1);
        // The text of a.txt is missing: the replaced request is dropped, not merged into the newer
        // one.
        QCOMPARE(f.store.contentSearchIndex(), ContentSearchIndex({{b.url, QStringLiteral("second invoice")}}));
        // One signal for going up and one for coming down, across both requests.
        QCOMPARE(indexing.count(), 2);
        QVERIFY(!f.store.isContentIndexing());
        QCOMPARE(planRefreshes(f.scheduling), 1);
        f.scheduling.drain();
        QCOMPARE(f.searchIndex->indexed, QList<QStringList>{identifiers({b})});
        QCOMPARE(f.searchIndex->deleted, QList<QStringList>{{SpotlightIndexer::identifier(stale.url)}});
    }

    void aReindexedFileThatYieldsNothingLosesItsText()
    {
        ScanningFixture f;
        const FileRecord emptied = record(f.path(QStringLiteral("emptied.txt")), 0);
        // The file exists but is empty, so extraction runs and finds no text; the old entry must
        // go instead of staying as a stale match.
        f.write(QStringLiteral("emptied.txt"), "");
        f.store.setFiles({emptied});
        f.store.setContentSearchIndex({{emptied.url, QStringLiteral("invoice")}});
        f.store.refreshContentSearchIndex({emptied}, {});
        f.scheduling.drain();
        QVERIFY(f.store.contentSearchIndex().isEmpty());
    }

    void withoutASearchIndexRefreshesDoNothing()
    {
        // Declared before the store fixture so that it is destroyed after it, since the store's
        // dependencies refer to it.
        ManualScheduling scheduling;
        StoreFixture fixture{[&scheduling](ZavikStoreDependencies &dependencies) {
            scheduling.install(dependencies);
            dependencies.openSpotlightIndex = [](const QString &) { return nullptr; };
        }};
        // A file is passed on purpose: an empty request could leave the queues empty for another
        // reason.
        fixture.store->refreshSpotlightIndex({record(QStringLiteral("/tmp/x.txt"), 1)}, {});
        QVERIFY(scheduling.timers.isEmpty());
        QVERIFY(scheduling.workers.isEmpty());
    }

    void theStoreOpensItsSearchIndexInTheDataDirectory()
    {
        StoreFixture fixture;
        QVERIFY(fixture.store->spotlightIndexStore());
        QVERIFY(QFileInfo::exists(fixture.dataPath(QStringLiteral("SpotlightIndex/index.sqlite"))));
    }
};

QTEST_GUILESS_MAIN(TestStoreContentIndex)
#include "tst_store_content_index.moc"

#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QFile>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// One call of the content indexer as the store made it.
struct IndexCall {
    QList<FileRecord> files;
    bool allowsOCR = false;
};

// A store whose background work runs when the test says, with an indexer that finds "invoice" in every
// file whose name holds it.
struct SelectionFixture {
    ManualScheduling scheduling;
    std::shared_ptr<QList<IndexCall>> indexCalls = std::make_shared<QList<IndexCall>>();
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.indexContent = [calls = indexCalls](const QList<FileRecord> &files,
                                                         ContentSearchIndexer::Options options,
                                                         const CancellationToken &) {
            calls->append({files, options.allowsOCR});
            ContentSearchIndex index;
            for (const FileRecord &file : files)
                if (file.name.contains(u"invoice"_s)) index.insert(standardizedFileURL(file.url), u"invoice 42"_s);
            return index;
        };
    }};
    ZavikStore &store = *fixture.store;
    QDir home{fixture.root.filePath(u"home"_s)};

    ~SelectionFixture()
    {
        scheduling.timers.clear();
        scheduling.workers.clear();
    }

    QString phrase(const QString &source) const { return ZavikLocalizer::phrase(source, store.appLanguage()); }
    QString path(const QString &relative) const { return relative.startsWith(u'/') ? relative : home.filePath(relative); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }
    void touch(const QString &relative) const
    {
        home.mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    void stage(const QStringList &items)
    {
        QList<QUrl> urls;
        for (const QString &item : items)
            urls.append(url(item));
        store.stageFinderSelectionPlans(urls);
    }
    // Only rules of the test: one that reads contents and moves what it finds.
    void useContentRule()
    {
        OrganizationRule rule;
        rule.name = u"Invoices"_s;
        rule.conditionKind = RuleConditionKind::contentContains;
        rule.conditionValue = u"invoice"_s;
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = u"Invoices"_s;
        store.setRules({rule});
    }
    QSet<QString> plannedNames() const
    {
        QSet<QString> names;
        for (const OrganizationPlan &plan : store.plans())
            names.insert(QFileInfo(plan.sourceURL.toLocalFile()).fileName());
        return names;
    }
    qsizetype contentPlanCount() const
    {
        const QUuid ruleID = store.rules().value(0).id;
        return std::ranges::count_if(store.plans(), [&](const OrganizationPlan &plan) { return plan.rule && plan.rule->id == ruleID; });
    }
};

} // namespace

class TestStoreFinderSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monitorDirectories_data();
    void monitorDirectories();
    void emptySelectionKeepsThePlans();
    void recordLimitAndRecognition_data();
    void recordLimitAndRecognition();
    void secondPassReplacesPlansAndLine();
    void noSecondPassWithoutContentRules();
    void newerSelectionWins();
};

void TestStoreFinderSelection::monitorDirectories_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("added"); // the new watched folders, relative to home
    QTest::newRow("two files of one folder") << QStringList{u"Pictures/a.png"_s, u"Pictures/b.png"_s}
                                             << QStringList{u"Pictures"_s};
    QTest::newRow("watched folders only") << QStringList{u"Downloads"_s, u"Documents/c.txt"_s} << QStringList();
    QTest::newRow("vanished file") << QStringList{u"Music/gone.mp3"_s} << QStringList{u"Music"_s};
    QTest::newRow("link to a watched folder") << QStringList{u"dl"_s} << QStringList();
    QTest::newRow("vanished top-level item") << QStringList{u"/gone"_s} << QStringList();
    QTest::newRow("a folder and a file in it") << QStringList{u"Work"_s, u"Work/d.txt"_s} << QStringList{u"Work"_s};
}

void TestStoreFinderSelection::monitorDirectories()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, added);
    SelectionFixture f;
    for (const QString &file : {u"Pictures/a.png"_s, u"Pictures/b.png"_s, u"Documents/c.txt"_s, u"Work/d.txt"_s})
        f.touch(file);
    f.home.mkpath(u"Music"_s);
    QVERIFY(QFile::link(f.path(u"Downloads"_s), f.path(u"dl"_s)));
    const QList<MonitoredFolder> before = f.store.folders();
    QList<QUrl> urls;
    for (const QString &item : items)
        urls.append(f.url(item));

    QCOMPARE(f.store.monitorDirectories(urls), int(added.size()));

    QStringList addedPaths;
    for (const MonitoredFolder &folder : f.store.folders().sliced(before.size())) {
        QVERIFY(folder.isEnabled);
        addedPaths.append(standardizedPath(folder.url));
    }
    QStringList expected;
    for (const QString &folder : added)
        expected.append(f.path(folder));
    QCOMPARE(addedPaths, expected);
    f.fixture.settle();
    QCOMPARE(QFile::exists(f.fixture.dataPath(u"state.zavik"_s)), !added.isEmpty());
}

void TestStoreFinderSelection::emptySelectionKeepsThePlans()
{
    SelectionFixture f;
    f.home.mkpath(u"Empty/Nested"_s);
    OrganizationPlan earlier;
    earlier.sourceURL = f.url(u"Downloads/earlier.pdf"_s);
    f.store.setPlans({earlier});

    f.stage({u"Empty"_s, u"Empty/Nested"_s});
    QCOMPARE(f.scheduling.workers.size(), 1); // nothing is walked on the GUI thread
    f.scheduling.drainWorkers();

    QCOMPARE(f.store.statusMessage(), f.phrase(u"Finder 选区没有可整理的普通文件"_s));
    QCOMPARE(f.store.selectedSection(), AppSection::organize);
    QCOMPARE(f.store.plans().size(), 1);
    QCOMPARE(f.store.plans().first().sourceURL, earlier.sourceURL);
    f.fixture.settle();
    QVERIFY(!QFile::exists(f.fixture.dataPath(u"state.zavik"_s)));
}

void TestStoreFinderSelection::recordLimitAndRecognition_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("allowsOCR");
    QTest::newRow("12") << 12 << 12 << true;
    QTest::newRow("13") << 13 << 13 << false;
    QTest::newRow("2001") << 2001 << 2000 << false;
}

void TestStoreFinderSelection::recordLimitAndRecognition()
{
    QFETCH(int, files);
    QFETCH(int, records);
    QFETCH(bool, allowsOCR);
    SelectionFixture f;
    f.useContentRule();
    for (int i = 0; i < files; ++i)
        f.touch(u"Batch/f%1.txt"_s.arg(i));
    f.stage({u"Batch"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.indexCalls->size(), 1);
    QCOMPARE(f.indexCalls->first().files.size(), records);
    QCOMPARE(f.indexCalls->first().allowsOCR, allowsOCR);
}

void TestStoreFinderSelection::secondPassReplacesPlansAndLine()
{
    SelectionFixture f;
    f.useContentRule();
    f.touch(u"Inbox/invoice-march.txt"_s);
    f.touch(u"Inbox/notes.txt"_s);
    f.stage({u"Inbox/invoice-march.txt"_s, u"Inbox/notes.txt"_s});
    f.scheduling.runWorkers(); // the first pass only
    QCOMPARE(f.contentPlanCount(), 0);
    QVERIFY(!f.store.organizeShowsFirstTen());
    QVERIFY(f.store.hasCompletedInitialScan());
    const QString firstLine = f.store.statusMessage();
    QVERIFY(firstLine.startsWith(f.phrase(u"已为 Finder 选区生成 %d 个 Dry Run 方案"_s).section(u"%d"_s, 0, 0)) ||
            firstLine == f.phrase(u"Finder 选区没有生成新的 Dry Run 方案"_s));

    f.scheduling.drainWorkers();
    QCOMPARE(f.contentPlanCount(), 1);
    QCOMPARE(f.store.statusMessage(),
             ZavikLocalizer::phrase(u"Finder 选区内容索引完成 · 已生成 %d 个 Dry Run 方案"_s, f.store.appLanguage(),
                                    {qlonglong(f.store.plans().size())}));
    QCOMPARE(f.store.contentSearchIndex().value(standardizedFileURL(f.url(u"Inbox/invoice-march.txt"_s))),
             u"invoice 42"_s);
}

void TestStoreFinderSelection::noSecondPassWithoutContentRules()
{
    SelectionFixture f;
    f.store.setRules({});
    f.touch(u"Inbox/invoice.txt"_s);
    f.stage({u"Inbox/invoice.txt"_s});
    f.scheduling.drainWorkers();
    QVERIFY(f.indexCalls->isEmpty());
    QCOMPARE(f.store.selectedSection(), AppSection::organize);
    QVERIFY(f.store.statusMessage().startsWith(f.phrase(u"已为 Finder 选区生成 %d 个 Dry Run 方案"_s).section(u"%d"_s, 0, 0)) ||
            f.store.statusMessage() == f.phrase(u"Finder 选区没有生成新的 Dry Run 方案"_s));
}

void TestStoreFinderSelection::newerSelectionWins()
{
    SelectionFixture f;
    f.useContentRule();
    f.touch(u"A/invoice-a.txt"_s);
    f.touch(u"B/invoice-b.txt"_s);
    f.stage({u"A"_s});
    f.scheduling.runWorkers(); // A's first pass; its indexing waits
    QCOMPARE(f.scheduling.workers.size(), 1);
    f.stage({u"B"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.plannedNames(), QSet<QString>{u"invoice-b.txt"_s});
    QCOMPARE(f.contentPlanCount(), 1);

    // Two selections staged at once: only the later one is shown.
    f.stage({u"A"_s});
    f.stage({u"B"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.plannedNames(), QSet<QString>{u"invoice-b.txt"_s});
}

QTEST_GUILESS_MAIN(TestStoreFinderSelection)
#include "tst_store_finder_selection.moc"

/*
 * Tests the history page from its parts up to its behaviour over a store: the search, the values
 * of a single row, and the presentation that joins store, filter and query into a list model. Pure
 * functions are given hand-made logs. Page tests push logs into a store and watch the model's
 * signals, with a fake clock for the search delay. The undo tests make real files, run and undo
 * plans, and may reopen the store, then ask what the rows say. Shown logs are traced by id, since
 * a row's texts change as its log is undone or redone.
 */
#include "model/zavik_localizer.h"
#include "store/support_run_fixture.h"
#include "store/support_store_fixture.h"
#include "ui/history/history_presentation.h"
#include "ui/history/history_search.h"
#include "ui/history/operation_log_row_values.h"
#include "ui/tray/quick_history_presentation.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The tables below keep their cells by metatype, so the enum has to be known to it. The macro
// specialises a Qt template, which is why it stands at global scope and ahead of the first column
// of this type.
Q_DECLARE_METATYPE(ZavikLanguage)

namespace {

// Makes a log of a move from Downloads to Documents under the same file name. Only a completed log
// can be undone and only a failed one has an error message; tests that need another combination
// overwrite the fields afterwards.
OperationLog log(const QString &name, OperationLogOutcome outcome = OperationLogOutcome::completed)
{
    OperationLog made;
    made.summary = QStringLiteral("移动 ") + name;
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + name);
    made.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/") + name);
    made.outcome = outcome;
    made.canUndo = outcome == OperationLogOutcome::completed;
    if (outcome == OperationLogOutcome::failed) made.errorMessage = QStringLiteral("Permission denied");
    return made;
}

// A small history: a failed invoice, a background report with a snapshot, a café photo.
QList<OperationLog> history()
{
    // The order matters to the tests: search results are compared in this order, and the metadata
    // rows take the report as entry 1. The failed invoice is the one entry that cannot be undone.
    OperationLog invoice = log(QStringLiteral("invoice-march.pdf"), OperationLogOutcome::failed);
    OperationLog report = log(QStringLiteral("report.txt"));
    report.executionOrigin = OperationExecutionOrigin::background;
    report.snapshotID = QUuid(QStringLiteral("{abcdef12-3456-7890-abcd-ef1234567890}"));
    report.ruleName = QStringLiteral("Weekly Reports");
    OperationLog photo = log(QStringLiteral("café.jpg"));
    return {invoice, report, photo};
}

// Reduces logs to their destination file names, so that a failed comparison prints readable names
// rather than whole logs.
QStringList names(const QList<OperationLog> &logs)
{
    QStringList result;
    for (const OperationLog &each : logs)
        result.append(each.destinationURL.fileName());
    return result;
}

// Moves of new files <prefix>1.txt … into Sorted, as one run.
QList<OrganizationPlan> namedMoves(const RunFixture &r, const QString &prefix, int count)
{
    // The source files are written to disk here, since the plans are really run later. Counting
    // starts at 1: prefix "b" with count 4 gives b1.txt to b4.txt.
    QList<OrganizationPlan> plans;
    for (int i = 1; i <= count; ++i) {
        const QString name = prefix + QString::number(i) + QStringLiteral(".txt");
        plans.append(r.plan(writeFile(r.home(QStringLiteral("Downloads/") + name), "abc"),
                            r.home(QStringLiteral("Sorted/") + name)));
    }
    return plans;
}

// What a role of the history's list holds for the rows of `logs`, in their order.
QStringList roleOf(const HistoryPresentation &page, const QList<OperationLog> &logs, const QByteArray &role)
{
    // The role is found by its name, as a delegate would ask for it, and the row by the log's id.
    // The result therefore follows the order of `logs`, whatever order the page shows. Each log
    // has to be among the displayed ones.
    const RecordListModelBase *model = page.logsModel();
    const int key = model->roleNames().key(role);
    QStringList values;
    for (const OperationLog &log : logs) {
        const qsizetype row = std::ranges::find(page.displayedLogs(), log.id, &OperationLog::id) - page.displayedLogs().cbegin();
        values.append(model->data(model->index(int(row)), key).toString());
    }
    return values;
}

// The store the next launch makes of what `store` left, once it has read back at least `logs` logs.
ZavikStore *relaunched(RunFixture &r, ZavikStore &store, qsizetype logs)
{
    // The old store is wound up before the fixture opens the next one on what it left behind.
    // Callers must go on with the returned pointer, which the fixture owns, and hand it to the
    // presentations they build afterwards.
    store.prepareForTermination();
    r.scheduling.drop();
    r.f.settle();
    ZavikStore *next = &r.f.reopen();
    next->startUp();
    next->setAppLanguage(ZavikLanguage::english);
    r.scheduling.drain();
    // The history is read back asynchronously, so the wait keeps the event loop turning for up to
    // 20 seconds. QVERIFY is no use here: on failure it returns without a value, which a function
    // returning a pointer does not allow. qFatal ends the program instead.
    if (!QTest::qWaitFor([&] { return next->logs().size() >= logs; }, 20'000)) qFatal("the history was not read back");
    return next;
}

// A history page over a store of its own. The fixture is declared first and so destroyed last,
// because the presentation keeps using the store and the fake clock that belong to it.
struct Page {
    StoreFixture fixture;
    HistoryPresentation presentation;

    Page()
    {
        presentation.setTimerFactory(fixture.time.timers());
        presentation.setStore(fixture.store.get());
    }
    // Sets the query and moves the fake clock on. The default of 200 ms is the whole search delay,
    // so the list is filtered when the call returns; a shorter wait leaves the search pending, as
    // the debounce test needs.
    void type(const QString &query, qint64 thenWait = 200)
    {
        presentation.setSearchQuery(query);
        fixture.time.advance(thenWait);
    }
};

} // namespace

class TestHistoryPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds the rows from the enum itself, so a language added to it is tested without a change
    // here.
    void snapshotsFilterSaysWhatTheSearchSays_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        // Chinese names the filter by what a log has ("有快照"); every other language by the word alone.
        for (const ZavikLanguage language : zavik::allCases<ZavikLanguage>())
            if (language != ZavikLanguage::system && language != ZavikLanguage::simplifiedChinese)
                QTest::newRow(qPrintable(zavik::rawValue(language))) << language;
    }

    // The filter for logs with a snapshot uses the word the search field, the rows and the toasts use.
    void snapshotsFilterSaysWhatTheSearchSays()
    {
        QFETCH(ZavikLanguage, language);
        Page page;
        page.fixture.store->setAppLanguage(language);
        // Titles are picked by the enum's number, so filterTitles() has to list them in the order
        // of OperationHistoryFilter.
        const QString filter = page.presentation.filterTitles().at(int(OperationHistoryFilter::snapshots));
        const QString search = page.presentation.texts().value(QStringLiteral("searchPlaceholder")).toString();
        // The placeholder is a longer phrase with the word somewhere inside it, perhaps in another
        // case, hence a search within the text rather than an equality. The message shows both
        // texts when they differ.
        QVERIFY2(search.contains(filter, Qt::CaseInsensitive), qPrintable(filter + u" | "_s + search));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QStringList>("found");
        const auto en = ZavikLanguage::english;
        // Each word must be found, but not in the same text: "invoice" is in the file name and
        // "failed" in the outcome's label.
        QTest::newRow("two tokens in different texts") << QStringLiteral("invoice failed") << en
                                                       << QStringList{QStringLiteral("invoice-march.pdf")};
        QTest::newRow("case") << QStringLiteral("INVOICE") << en << QStringList{QStringLiteral("invoice-march.pdf")};
        QTest::newRow("upper case in the text") << QStringLiteral("weekly reports") << en
                                                << QStringList{QStringLiteral("report.txt")};
        QTest::newRow("accent is not folded") << QStringLiteral("cafe") << en << QStringList{};
        QTest::newRow("accent matches itself") << QStringLiteral("CAFÉ") << en << QStringList{QStringLiteral("café.jpg")};
        QTest::newRow("translated outcome") << QStringLiteral("Failed") << en << QStringList{QStringLiteral("invoice-march.pdf")};
        // The report does have a background origin, but its English label is not searched. The
        // next row finds the same log by the stored Chinese name, even with English as the
        // language.
        QTest::newRow("origin only by its stored name") << QStringLiteral("background") << en << QStringList{};
        QTest::newRow("stored origin") << QStringLiteral("后台自动执行") << en << QStringList{QStringLiteral("report.txt")};
        QTest::newRow("snapshot prefix in lower case") << QStringLiteral("abcdef12") << en
                                                       << QStringList{QStringLiteral("report.txt")};
        // The hyphen shows that the search sees the id in its hyphenated form and goes beyond the
        // eight characters that the rows display.
        QTest::newRow("snapshot prefix in upper case") << QStringLiteral("ABCDEF12-3456") << en
                                                       << QStringList{QStringLiteral("report.txt")};
        // A query of white space has no words in it, so nothing is filtered out and all three logs
        // come back in their order.
        QTest::newRow("white space only filters nothing")
            << QStringLiteral(" \n\t ") << en
            << QStringList{QStringLiteral("invoice-march.pdf"), QStringLiteral("report.txt"), QStringLiteral("café.jpg")};
        // The source path ends in "pdf" and the destination path begins with "/home". If the texts
        // were joined without a break before searching, this query would wrongly find the invoice.
        QTest::newRow("a token spans no two texts") << QStringLiteral("pdf/home") << en << QStringList{};
        // The outcome's label is searched in the language passed in, so a German word finds the
        // log although the log itself stores no German text.
        QTest::newRow("German outcome label") << QStringLiteral("fehlgeschlagen") << ZavikLanguage::german
                                              << QStringList{QStringLiteral("invoice-march.pdf")};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(ZavikLanguage, language);
        QFETCH(QStringList, found);
        HistorySearch search;
        QCOMPARE(names(search.filtered(history(), query, language)), found);
    }

    // Typing restarts the wait; typing and clearing within 200 ms leaves the list as it was.
    void debounce()
    {
        Page page;
        page.fixture.store->setLogs(history());
        // 150 ms is short of the 200 ms delay, so the three rows are still there. The next key
        // press starts the wait anew: 300 ms have then passed since the first key but only 150
        // since the last, and the 50 ms after that complete it.
        page.type(QStringLiteral("inv"), 150);
        QCOMPARE(page.presentation.displayedLogs().size(), 3);
        page.type(QStringLiteral("invoice"), 150);
        QCOMPARE(page.presentation.displayedLogs().size(), 3);
        page.fixture.time.advance(50);
        QCOMPARE(names(page.presentation.displayedLogs()), QStringList{QStringLiteral("invoice-march.pdf")});

        // Rows coming back would show up as insertions. "invoice x" is replaced after 100 ms and
        // never gets to filter, and the "invoice" that follows equals the search already applied,
        // so the model must stay silent.
        QSignalSpy changes(page.presentation.logsModel(), &QAbstractItemModel::rowsInserted);
        page.type(QStringLiteral("invoice x"), 100);
        page.type(QStringLiteral("invoice"), 300);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(page.presentation.displayedLogs().size(), 1);
    }

    void emptyMessage_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<OperationHistoryFilter>("filter");
        QTest::addColumn<QString>("message");
        // Query and filter both exclude the log here, and the advice about the search words wins.
        // The filter's own message is used when the query is empty.
        QTest::newRow("query first") << QStringLiteral("nothing-like-this") << OperationHistoryFilter::background
                                     << QStringLiteral("调整搜索关键词，或切换过滤条件查看其他记录。");
        QTest::newRow("background filter") << QString() << OperationHistoryFilter::background
                                           << QStringLiteral("后台自动执行的日志会显示在这里。");
        QTest::newRow("other filter") << QString() << OperationHistoryFilter::redoable
                                      << QStringLiteral("切换过滤条件可以查看其他整理历史。");
    }

    void emptyMessage()
    {
        QFETCH(QString, query);
        QFETCH(OperationHistoryFilter, filter);
        QFETCH(QString, message);
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::simplifiedChinese);
        // One log keeps the history from being empty, so the page must report that nothing
        // matches. It is neither a background log nor redoable, so each filter in the table hides
        // it.
        page.fixture.store->setLogs({log(QStringLiteral("a.txt"))});
        page.fixture.store->setHistoryFilter(filter);
        page.type(query);
        QCOMPARE(page.presentation.content(), HistoryPresentation::Content::noMatch);
        QCOMPARE(page.presentation.emptyTitle(), QStringLiteral("没有匹配的操作记录"));
        QCOMPARE(page.presentation.emptyMessage(), message);
    }

    // Undo and redo look at the whole history, not at what the filter and search leave.
    void undoRedoOverWholeHistory()
    {
        Page page;
        QVERIFY(!page.presentation.canUndo());
        QVERIFY(!page.presentation.canRedo());
        QCOMPARE(page.presentation.content(), HistoryPresentation::Content::emptyHistory);
        // With no logs at all, neither a filter nor a query may turn the state into "no match": an
        // empty history takes precedence.
        page.fixture.store->setHistoryFilter(OperationHistoryFilter::redoable);
        page.type(QStringLiteral("nothing"));
        QCOMPARE(page.presentation.content(), HistoryPresentation::Content::emptyHistory);
        page.fixture.store->setLogs(history());
        // The logs are there, but none is redoable, so the list is empty. Undo is offered all the
        // same, because the report and the photo are completed logs that can be undone.
        QCOMPARE(page.presentation.content(), HistoryPresentation::Content::noMatch);
        QVERIFY(page.presentation.canUndo());
        QVERIFY(!page.presentation.canRedo());
        // The index is the position among the filter titles, and setting it has to reach the
        // store, which holds the filter. Index 1 is the background filter.
        page.presentation.setFilterIndex(1);
        QCOMPARE(page.fixture.store->historyFilter(), OperationHistoryFilter::background);
        QCOMPARE(page.presentation.filterIndex(), 1);
        QCOMPARE(page.presentation.filterTitles().size(), 7);
    }

    // A new log arrives as one insertion at the top; the rows below stay.
    void newLogIsOneInsertion()
    {
        Page page;
        QList<OperationLog> logs = history();
        page.fixture.store->setLogs(logs);
        QAbstractItemModel *model = page.presentation.logsModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // rowsInserted carries the parent, the first row and the last row. Values 0 and 0 at
        // positions 1 and 2 therefore mean a single row at the top.
        QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        // The list is kept and extended rather than built again, so the three earlier logs return
        // with the ids the model already knows. That is what lets it recognise them as the same
        // rows.
        logs.prepend(log(QStringLiteral("new.txt")));
        page.fixture.store->setLogs(logs);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moves.size(), 0);
        QCOMPARE(insertions.size(), 1);
        QCOMPARE(insertions.at(0).at(1).toInt(), 0);
        QCOMPARE(insertions.at(0).at(2).toInt(), 0);
        QCOMPARE(names(page.presentation.displayedLogs()).first(), QStringLiteral("new.txt"));
    }

    // Logs recorded on top of the history (a background burst) join the rows by themselves: the rows are
    // those a fresh look at the whole history gives, the earlier rows stay where they are, and the page's
    // other properties are announced again only when its empty state comes or goes. A full history drops
    // its oldest logs as new ones come, and their rows go with them.
    void recordedLogsJoinTheRows_data()
    {
        QTest::addColumn<OperationHistoryFilter>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("earlier");
        QTest::addColumn<int>("announcements"); // of the page's properties, over both recordings
        QTest::newRow("whole history") << OperationHistoryFilter::all << QString() << 5 << 0;
        QTest::newRow("first logs (and the first undo)") << OperationHistoryFilter::all << QString() << 0 << 2;
        // The earlier logs are not background ones, so the list starts empty. The first recording
        // fills it and is announced once; the second is manual, adds no row and brings no further
        // announcement.
        QTest::newRow("background only") << OperationHistoryFilter::background << QString() << 5 << 1;
        // No earlier name contains "invoice", so this list starts empty too. The first recording
        // ends that state, which is the one announcement; the second adds a row to a list that
        // already has some.
        QTest::newRow("searched") << OperationHistoryFilter::all << QStringLiteral("invoice") << 5 << 1;
        // Starts with as many logs as the history holds, so the three and then two recorded logs
        // each push out an old one.
        QTest::newRow("full history") << OperationHistoryFilter::all << QString()
                                      << int(OperationLog::completedCapacity) << 0;
    }
    void recordedLogsJoinTheRows()
    {
        QFETCH(OperationHistoryFilter, filter);
        QFETCH(QString, query);
        QFETCH(int, earlier);
        QFETCH(int, announcements);
        Page page;
        ZavikStore &store = *page.fixture.store;
        QList<OperationLog> logs;
        for (int i = 0; i < earlier; ++i)
            logs.append(log(QStringLiteral("earlier-%1.txt").arg(i)));
        store.setLogs(logs);
        store.setHistoryFilter(filter);
        page.type(query);
        // The spies are attached after the logs, the filter and the query are in place, so they
        // count just what the two recordings cause.
        QAbstractItemModel *model = page.presentation.logsModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy announced(&page.presentation, &HistoryPresentation::changed);
        const QList<QList<OperationLog>> recordings = {
            {log(QStringLiteral("invoice-a1.pdf")), log(QStringLiteral("photo-a2.jpg")),
             log(QStringLiteral("invoice-a3.pdf"))},
            {log(QStringLiteral("notes-b1.txt")), log(QStringLiteral("invoice-b2.pdf"))}};
        // Paired with the recordings by index: the first is made in the background, the second by
        // hand.
        const OperationExecutionOrigin origins[] = {OperationExecutionOrigin::background,
                                                    OperationExecutionOrigin::manual};
        qsizetype expectedInsertions = 0;
        for (qsizetype i = 0; i < recordings.size(); ++i) {
            store.recordOperationLogs(recordings.at(i), origins[i], QUuid::createUuid());
            HistorySearch search;
            // The reference result filters and searches everything from the start, with a new
            // search object. The page, which adds rows as they come, has to arrive at the same
            // logs in the same order.
            const QList<OperationLog> expected = search.filtered(store.filteredLogs(), query, store.appLanguage());
            QCOMPARE(names(page.presentation.displayedLogs()), names(expected));
            QCOMPARE(model->rowCount(), expected.size());
            for (qsizetype row = 0; row < expected.size(); ++row)
                QCOMPARE(page.presentation.displayedLogs().at(row).id, expected.at(row).id);
            // One insertion at the top for a recording with any row shown.
            const auto shown = [&expected](const OperationLog &recorded) {
                return std::ranges::find(expected, recorded.id, &OperationLog::id) != expected.cend();
            };
            // A recording whose logs are all hidden must not touch the model. The background
            // filter thus expects one insertion over both recordings, while the search for
            // "invoice" expects two, as each recording has a match.
            if (std::ranges::any_of(recordings.at(i), shown)) ++expectedInsertions;
        }
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moves.size(), 0);
        QCOMPARE(insertions.size(), expectedInsertions);
        // Each insertion has to begin at row 0, since recorded logs are newer than what is shown.
        for (const QList<QVariant> &insertion : std::as_const(insertions))
            QCOMPARE(insertion.at(1).toInt(), 0);
        QCOMPARE(announced.size(), announcements);
    }

    // A full history drops its oldest log for every one recorded. Where that was the undone first step of a
    // run, which had taken the file back to where it came from, the run's next undone step names its own
    // source again; a dropped log that was never undone changes no row's place.
    void aDroppedUndoneStepNoLongerCarriesItsPlace()
    {
        Page page;
        ZavikStore &store = *page.fixture.store;
        const QUuid run = QUuid::createUuid();
        // Makes a step that has already been undone. The shared batch id marks the steps as one
        // run, which lets a row follow its file through the run's other steps; the time of undoing
        // tells it from a locked log.
        const auto undoneStep = [&run](const QString &from, const QString &to) {
            OperationLog step = log(QStringLiteral("x.txt"));
            step.sourceURL = QUrl::fromLocalFile(from);
            step.destinationURL = QUrl::fromLocalFile(to);
            step.executionBatchID = run;
            step.canUndo = false;
            step.undoneAt = QDateTime::currentDateTimeUtc();
            return step;
        };
        const OperationLog first = undoneStep(u"/home/u/Downloads/x.txt"_s, u"/home/u/Middle/x.txt"_s);
        const OperationLog second = undoneStep(u"/home/u/Middle/x.txt"_s, u"/home/u/Sorted/x.txt"_s);
        QList<OperationLog> logs;
        // The filler and the three logs below add up to exactly completedCapacity, so each log
        // recorded from here on pushes out one from the end.
        for (qsizetype i = 0; i < OperationLog::completedCapacity - 3; ++i)
            logs.append(log(u"earlier-%1.txt"_s.arg(i)));
        logs << second << first << log(u"oldest.txt"_s); // newest first
        store.setLogs(logs);
        // Undoing took the file from Sorted to Middle by the second step and from Middle to
        // Downloads by the first. The second step's row therefore names Downloads, not its own
        // source.
        QCOMPARE(roleOf(page.presentation, {second}, "destinationPath"), QStringList{u"/home/u/Downloads/x.txt"_s});

        QSignalSpy resets(page.presentation.logsModel(), &QAbstractItemModel::modelReset);
        // This pushes out oldest.txt, which was never undone. The first step is now the last log
        // but still there, so the second step's row keeps naming Downloads, and the model is not
        // reset.
        store.recordOperationLogs({log(u"new-1.txt"_s)}, OperationExecutionOrigin::background, QUuid::createUuid());
        QCOMPARE(store.logs().last().id, first.id);
        QCOMPARE(roleOf(page.presentation, {second}, "destinationPath"), QStringList{u"/home/u/Downloads/x.txt"_s});
        QCOMPARE(resets.size(), 0);

        // Now the first step is dropped. With nothing left to say that the file went on from
        // Middle, the second step's row falls back to its own source.
        store.recordOperationLogs({log(u"new-2.txt"_s)}, OperationExecutionOrigin::background, QUuid::createUuid());
        QCOMPARE(store.logs().last().id, second.id);
        QCOMPARE(page.presentation.displayedLogs().size(), store.logs().size());
        QCOMPARE(roleOf(page.presentation, {second}, "destinationPath"), QStringList{u"/home/u/Middle/x.txt"_s});
    }

    // Undone work left nothing organised, and its rows say it was undone and name where the files are:
    // also once a later run has taken its redo away, and after a relaunch. A redo makes it count again.
    void undoneWork_data()
    {
        QTest::addColumn<QStringList>("after"); // what follows the undo of the second run
        QTest::addColumn<QString>("organized"); // the quick history's counter
        QTest::addColumn<QString>("status");    // of the second run's rows
        QTest::addColumn<QString>("folder");    // where those rows say their files are
        // The counts come from runs of one, four and one files. With the four undone, 1 remains;
        // redone, it is 1 + 4 = 5; with a later run instead, 1 + 1 = 2, and a relaunch must give
        // the same 2.
        QTest::newRow("undone") << QStringList{} << "1" << "Redoable" << "Downloads";
        QTest::newRow("redone") << QStringList{"redo"} << "5" << "Undoable" << "Sorted";
        QTest::newRow("a later run") << QStringList{"run"} << "2" << "Undone" << "Downloads";
        QTest::newRow("a later run, relaunched") << QStringList{"run", "relaunch"} << "2" << "Undone" << "Downloads";
    }

    void undoneWork()
    {
        QFETCH(QStringList, after);
        RunFixture r;
        // Undo and redo are handed to the scheduler rather than done within the call. Their work
        // has to be run and settled before logs, toast or files are looked at.
        const auto finishUndoRedo = [&r] {
            r.scheduling.runUserInitiated();
            r.f.settle();
        };
        r.run(namedMoves(r, QStringLiteral("a"), 1));
        r.run(namedMoves(r, QStringLiteral("b"), 4));
        // The newest logs come first, so these four belong to the second run. They are copied
        // before the undo and serve afterwards for their ids and file names, not for their state.
        QList<OperationLog> undone = r.store.logs().first(4);
        r.store.undoLast();
        finishUndoRedo();
        QCOMPARE(r.store.undoToast()->kind, UndoToastKind::undone);
        ZavikStore *store = &r.store;
        for (const QString &step : after) {
            if (step == u"redo") {
                store->redoLast();
                finishUndoRedo();
            } else if (step == u"run") {
                r.run(namedMoves(r, QStringLiteral("c"), 1));
            } else if (step == u"relaunch") {
                // Six logs are to be read back: one and four from the first two runs and one from
                // the later run. The pointer is replaced, so the presentations below look at the
                // reopened store.
                store = relaunched(r, *store, 6);
            }
        }

        QuickHistoryPresentation quick;
        quick.setStore(store);
        QTEST(quick.counters().first().toMap().value(QStringLiteral("value")).toString(), "organized");
        HistoryPresentation page;
        page.setStore(store);
        QFETCH(QString, status);
        QFETCH(QString, folder);
        QStringList places;
        // These moves change the folder and keep the file name, so the name from the source fits
        // in Downloads as well as in Sorted.
        for (const OperationLog &log : undone)
            places.append(r.home(folder + QLatin1Char('/') + log.sourceURL.fileName()));
        QCOMPARE(roleOf(page, undone, "statusTitle"), QStringList(4, status));
        QCOMPARE(roleOf(page, undone, "destinationPath"), places);
        // Once their redo is gone, the undone logs can be neither undone nor redone, just like
        // locked ones. The recorded undo has to keep them out of this filter.
        store->setHistoryFilter(OperationHistoryFilter::locked);
        QCOMPARE(store->filteredLogs().size(), 0);
    }

    // A pipeline (rename, move, tag) undone is taken back step by step, each step's file handed back to
    // the step before it: every row of it names where its file is now, the file's first place, while the
    // redo is offered, once a later run has taken it away, and after a relaunch.
    void anUndonePipelineNamesWhereItsFilesAre_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("status");
        QTest::newRow("undone") << QStringList{} << "Redoable";
        QTest::newRow("a later run") << QStringList{"run"} << "Undone";
        QTest::newRow("a later run, relaunched") << QStringList{"run", "relaunch"} << "Undone";
    }

    void anUndonePipelineNamesWhereItsFilesAre()
    {
        QFETCH(QStringList, after);
        QFETCH(QString, status);
        RunFixture r;
        r.run(r.screenshotPipelines(3));
        // Three files with three steps each make nine logs. They are copied before the undo, while
        // their destinations still tell which file each step dealt with.
        const QList<OperationLog> steps = r.store.logs().first(9);
        r.store.undoLast();
        r.scheduling.runUserInitiated();
        r.f.settle();
        // Makes sure on disk that the files are back under their first names, so that the places
        // the rows must name below are where the files really are.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(QFile::exists(r.home(QStringLiteral("Desktop/shot%1.png").arg(i))));
        ZavikStore *store = &r.store;
        for (const QString &step : after) {
            if (step == u"run") {
                r.run(namedMoves(r, QStringLiteral("c"), 1));
            } else if (step == u"relaunch") {
                // Ten logs: nine steps of the pipelines and the one move of the later run.
                store = relaunched(r, *store, 10);
            }
        }
        HistoryPresentation page;
        page.setStore(store);
        QStringList places;
        for (const OperationLog &log : steps) {
            // The renaming puts text in front of the first name, so cutting from "shot" onwards
            // brings back shot1.png and so on. A step whose destination still has the first name
            // is left as it is, the cut then starting at 0.
            const QString dated = log.destinationURL.fileName();
            places.append(r.home(QStringLiteral("Desktop/") + dated.mid(dated.indexOf(QStringLiteral("shot")))));
        }
        QCOMPARE(roleOf(page, steps, "statusTitle"), QStringList(9, status));
        QCOMPARE(roleOf(page, steps, "destinationPath"), places);
    }

    // An undone operation's row names its source, where the undo put the file back, and says it was undone
    // also once its redo is gone; a locked one stands where it went.
    void rowStatus_data()
    {
        QTest::addColumn<OperationLogOutcome>("outcome");
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canRedo");
        QTest::addColumn<bool>("undone"); // when it was undone is known
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("symbolColor");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelColor");
        QTest::addColumn<QString>("path");
        using O = OperationLogOutcome;
        const QString destination = QStringLiteral("/home/u/Documents/a.txt");
        const QString source = QStringLiteral("/home/u/Downloads/a.txt");
        QTest::newRow("skipped") << O::skipped << false << false << false << "minus.circle" << "zavikSecondaryText"
                                 << "Skipped" << "zavikSecondaryText" << destination;
        QTest::newRow("interrupted") << O::interrupted << false << false << false << "pause.circle"
                                     << "zavikSecondaryText" << "Interrupted" << "zavikSecondaryText" << source;
        // Undo is allowed in this row on purpose: a failed outcome decides the status before the
        // undo flag is looked at. The row keeps naming the destination.
        QTest::newRow("failed") << O::failed << true << false << false << "exclamationmark.triangle" << "zavikDanger"
                                << "Failed" << "zavikDanger" << destination;
        QTest::newRow("undoable") << O::completed << true << true << false << "arrow.uturn.backward" << "zavikAccent"
                                  << "Undoable" << "zavikAccentText" << destination;
        // The log can be redone and also has a time of undoing. Redoable takes precedence; Undone
        // appears when the redo is no longer there, as in the row after next.
        QTest::newRow("redoable") << O::completed << false << true << true << "arrow.uturn.forward" << "zavikAccent"
                                  << "Redoable" << "zavikAccentText" << source;
        // Without a time of undoing, the possible redo is enough to tell that the file is back at
        // its source.
        QTest::newRow("redoable, undone before that was recorded")
            << O::completed << false << true << false << "arrow.uturn.forward" << "zavikAccent" << "Redoable"
            << "zavikAccentText" << source;
        QTest::newRow("undone, redo gone") << O::completed << false << false << true << "arrow.uturn.backward.circle"
                                           << "zavikSubtleText" << "Undone" << "zavikSubtleText" << source;
        // Completed, with no undo, no redo and no time of undoing: what remains after the other
        // cases is a locked log, whose file stays at its destination.
        QTest::newRow("locked") << O::completed << false << false << false << "lock" << "zavikSubtleText" << "Locked"
                                << "zavikSubtleText" << destination;
    }

    void rowStatus()
    {
        QFETCH(OperationLogOutcome, outcome);
        QFETCH(bool, canUndo);
        QFETCH(bool, canRedo);
        QFETCH(bool, undone);
        OperationLog shown = log(QStringLiteral("a.txt"), outcome);
        // Replaces the undo flag that log() derived from the outcome, so a row can combine flags
        // and outcome freely.
        shown.canUndo = canUndo;
        shown.canRedo = canRedo;
        if (undone) shown.undoneAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        const OperationLogRowValues values = operationLogRowValues(shown, {}, ZavikLanguage::english);
        QTEST(values.symbol, "symbol");
        QTEST(values.symbolColor, "symbolColor");
        QTEST(values.statusTitle, "label");
        QTEST(values.statusColor, "labelColor");
        QTEST(values.destinationPath, "path");
        QCOMPARE(values.metadataColor, outcome == OperationLogOutcome::failed ? QStringLiteral("zavikDanger")
                                                                               : QStringLiteral("zavikAccentText"));
        // Ties the label to the list of possible status titles: a status added to the rows but not
        // to that list fails here.
        QVERIFY(OperationLog::statusTitles(ZavikLanguage::english).contains(values.statusTitle));
    }

    void metadata_data()
    {
        QTest::addColumn<OperationLog>("shown");
        QTest::addColumn<QList<OrganizationRule>>("rules");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("text");
        const auto zh = ZavikLanguage::simplifiedChinese;
        // This rule is never put into a list of rules. Its id alone is used, to stand for a log
        // whose rule has been deleted.
        OrganizationRule deleted;
        OrganizationRule unnamed;
        unnamed.name = QStringLiteral("  ");
        OrganizationRule placeholders;
        placeholders.name = QStringLiteral("%1 %@");

        QTest::newRow("nothing") << log(QStringLiteral("a")) << QList<OrganizationRule>{} << zh << QString();
        OperationLog background = history().at(1);
        // Fixes the order of the parts: snapshot, origin, rule. Of the snapshot's id the first
        // eight characters are shown in upper case, so abcdef12-3456-… reads ABCDEF12.
        QTest::newRow("snapshot, background, rule")
            << background << QList<OrganizationRule>{} << zh << QStringLiteral("快照 ABCDEF12 · 后台自动执行 · 规则：Weekly Reports");
        OperationLog failed = log(QStringLiteral("a"), OperationLogOutcome::failed);
        failed.snapshotID = background.snapshotID;
        QTest::newRow("error first") << failed << QList<OrganizationRule>{} << zh
                                     << QStringLiteral("Permission denied · 快照 ABCDEF12");
        OperationLog timedOut = log(QStringLiteral("a"));
        // The script has exit code 9 and has also timed out. The text gives the timeout in place
        // of the code, then the duration with two decimals, so 1.5 becomes 1.50s, and the preview
        // of the output last.
        timedOut.automationMetadata = AutomationExecutionMetadata{QStringLiteral("tidy.sh"), 9, true, 1.5,
                                                                  QStringLiteral("halfway"), {}};
        QTest::newRow("timed out") << timedOut << QList<OrganizationRule>{} << zh
                                   << QStringLiteral("tidy.sh · 脚本超时 · 1.50s · halfway");
        OperationLog exited = timedOut;
        // Without the timeout the exit code appears, and an empty preview must leave no trailing
        // separator. The duration keeps its decimal point in German.
        exited.automationMetadata->timedOut = false;
        exited.automationMetadata->outputPreview.clear();
        QTest::newRow("exit code, duration in German")
            << exited << QList<OrganizationRule>{} << ZavikLanguage::german
            << QStringLiteral("tidy.sh · ") + ZavikLocalizer::phrase(QStringLiteral("退出码 %d"), ZavikLanguage::german, {9}) +
                   QStringLiteral(" · 1.50s");
        // The runner's name is kept as the service wrote it and read in the user's language.
        OperationLog shell = exited;
        shell.automationMetadata->displayName = QStringLiteral("Shell 脚本");
        QTest::newRow("a shell script in English") << shell << QList<OrganizationRule>{} << ZavikLanguage::english
                                                   << QStringLiteral("Shell script · Exit code 9 · 1.50s");
        QTest::newRow("a shell script in Chinese")
            << shell << QList<OrganizationRule>{} << zh << QStringLiteral("Shell 脚本 · 退出码 9 · 1.50s");
        // A recorded name of spaces counts as no name, so the rule is looked up by its id. It is
        // not in the list, and the text has no rule part at all rather than an empty one.
        OperationLog spacesDeleted = log(QStringLiteral("a"));
        spacesDeleted.ruleName = QStringLiteral("   ");
        spacesDeleted.ruleID = deleted.id;
        QTest::newRow("blank recorded name, rule deleted") << spacesDeleted << QList<OrganizationRule>{} << zh << QString();
        // The same log, but now the id leads to a rule that exists. Its own name is blank too, so
        // the placeholder for an unnamed rule is shown.
        OperationLog followsRule = spacesDeleted;
        followsRule.ruleID = unnamed.id;
        QTest::newRow("rule present, empty name") << followsRule << QList<OrganizationRule>{unnamed} << zh
                                                  << QStringLiteral("规则：未命名规则");
        // The name looks like placeholders of two kinds. It has to come out unchanged, so it must
        // not be treated as a format once it has been put into the phrase.
        OperationLog markup = log(QStringLiteral("a"));
        markup.ruleID = placeholders.id;
        QTest::newRow("rule name with placeholders") << markup << QList<OrganizationRule>{placeholders} << zh
                                                     << QStringLiteral("规则：%1 %@");
    }

    void metadata()
    {
        QFETCH(OperationLog, shown);
        QFETCH(QList<OrganizationRule>, rules);
        QFETCH(ZavikLanguage, language);
        QTEST(metadataText(shown, rules, language), "text");
    }

    // A deletion by the automatic Trash clean-up says what happened and names the item's place before the
    // Trash; a rule's deletion and an item the Trash knew nothing about keep the usual row. An item moved to
    // the Trash is named by the place it left, not by the Trash's name for it, and a folder says so.
    void trashCleanupRow_data()
    {
        QTest::addColumn<OperationLog>("shown");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        const QString inTrash = QStringLiteral("/home/u/.local/share/Trash/files/report.pdf");
        // The model of a clean-up's deletion: a permanent deletion without a rule, whose action
        // value holds the place the item had before the Trash. Both URLs point into the Trash, so
        // that value is the one source for the earlier place.
        OperationLog deleted;
        deleted.sourceURL = deleted.destinationURL = QUrl::fromLocalFile(inTrash);
        deleted.actionKind = RuleActionKind::deletePermanently;
        deleted.actionValue = QStringLiteral("/home/u/Documents/report.pdf");
        deleted.executionOrigin = OperationExecutionOrigin::background;
        deleted.canUndo = false;
        QTest::newRow("deleted") << deleted << QStringLiteral("/home/u/Documents/report.pdf")
                                 << QStringLiteral("Deleted from Trash for good · Background automation");
        // Nothing was deleted, so the text must not claim it: the error comes first, followed by
        // the name of the task instead of the sentence about the deletion.
        OperationLog failed = deleted;
        failed.outcome = OperationLogOutcome::failed;
        failed.errorMessage = QStringLiteral("Permission denied");
        QTest::newRow("failed") << failed << QStringLiteral("/home/u/Documents/report.pdf")
                                << QStringLiteral("Permission denied · Trash clean-up · Background automation");
        // With no earlier place recorded, the row has nothing better to name than the path in the
        // Trash. The description of the deletion stays.
        OperationLog unknownPlace = deleted;
        unknownPlace.actionValue.reset();
        QTest::newRow("no trash info") << unknownPlace << inTrash
                                       << QStringLiteral("Deleted from Trash for good · Background automation");
        // The rule's id and name set this apart from a clean-up although action and origin are the
        // same. The row then shows its destination and the usual origin and rule texts.
        OperationLog byRule = deleted;
        byRule.ruleID = QUuid::createUuid();
        byRule.ruleName = QStringLiteral("Purge");
        byRule.actionValue = QString();
        QTest::newRow("a rule's deletion") << byRule << inTrash
                                           << QStringLiteral("Background automation · Rule: Purge");
        // A clean-up's folder went to the Trash under another name, a file of the same name being there.
        OperationLog folder;
        folder.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/.config/NoteTaker"));
        folder.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash/files/NoteTaker-1"));
        folder.actionKind = RuleActionKind::moveToTrash;
        folder.isFolder = true;
        folder.snapshotID = QUuid(QStringLiteral("{abcdef12-3456-7890-abcd-ef1234567890}"));
        QTest::newRow("a folder moved to the Trash")
            << folder << QStringLiteral("/home/u/.config/NoteTaker")
            << QStringLiteral("Folder moved to Trash · Snapshot ABCDEF12");
        OperationLog file = folder;
        file.isFolder = false;
        file.snapshotID.reset();
        QTest::newRow("a file moved to the Trash") << file << QStringLiteral("/home/u/.config/NoteTaker")
                                                   << QStringLiteral("Moved to Trash");
        // The folder is back at its source, and the description of the action stays the same. That
        // it was undone is told by the status, not by this text.
        OperationLog undone = folder;
        undone.snapshotID.reset();
        undone.canUndo = false;
        undone.canRedo = true;
        QTest::newRow("a folder back from the Trash") << undone << QStringLiteral("/home/u/.config/NoteTaker")
                                                      << QStringLiteral("Folder moved to Trash");
        // A skipped move to the Trash did not happen, so the text is empty where the other rows
        // say "moved to Trash".
        OperationLog held = folder;
        held.snapshotID.reset();
        held.outcome = OperationLogOutcome::skipped;
        QTest::newRow("a folder that never went") << held << QStringLiteral("/home/u/.config/NoteTaker") << QString();
    }
    void trashCleanupRow()
    {
        QFETCH(OperationLog, shown);
        // No rules are passed, so the rule name in the expected text can come only from the log
        // itself.
        const OperationLogRowValues values = operationLogRowValues(shown, {}, ZavikLanguage::english);
        QTEST(values.destinationPath, "path");
        QTEST(values.metadataText, "text");
    }

    // A row names the item where the user knows it: a clean-up item held back (by the new-folder guard, say)
    // stayed where it was, so its row does not name the Trash it never reached; one in the Trash by the place
    // it left. A skipped move keeps its destination: a move is skipped also when another run has just made it. An
    // interrupted move never began: its file is where it was.
    void aRowNamesWhereTheItemIs_data()
    {
        QTest::addColumn<RuleActionKind>("action");
        QTest::addColumn<OperationLogOutcome>("outcome");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("path");
        const QString source = QStringLiteral("/home/u/.config/quill/settings.ini");
        const QString trash = QStringLiteral("/home/u/.local/share/Trash/files/settings.ini");
        using O = OperationLogOutcome;
        // For an item meant for the Trash the source is named whatever the outcome, as this row
        // and the next two show. For a move to a folder the outcome decides: skipped names the
        // destination, interrupted the source.
        QTest::newRow("to the Trash, skipped") << RuleActionKind::moveToTrash << O::skipped << trash << source;
        QTest::newRow("to the Trash, interrupted") << RuleActionKind::moveToTrash << O::interrupted << trash << source;
        QTest::newRow("to the Trash, done") << RuleActionKind::moveToTrash << O::completed << trash << source;
        QTest::newRow("a move, skipped") << RuleActionKind::moveToFolder << O::skipped << trash << trash;
        QTest::newRow("a move, interrupted before it began") << RuleActionKind::moveToFolder << O::interrupted << trash
                                                             << source;
        // One line a row: a break in a name shows as a mark.
        QTest::newRow("a move, done, names with line breaks")
            << RuleActionKind::moveToFolder << O::completed << QStringLiteral("/home/u/Re\r\nports/line\nbreak.txt")
            << QStringLiteral("/home/u/Re\u21B5ports/line\u21B5break.txt");
    }

    // The source is the same for each row, so an expected path equal to it shows that the
    // destination was passed over. In the row with line breaks, the pair "\r\n" counts as one
    // break and gives one mark, just as the single "\n" does.
    void aRowNamesWhereTheItemIs()
    {
        QFETCH(RuleActionKind, action);
        QFETCH(OperationLogOutcome, outcome);
        QFETCH(QString, destination);
        OperationLog shown;
        shown.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/.config/quill/settings.ini"));
        shown.destinationURL = QUrl::fromLocalFile(destination);
        shown.actionKind = action;
        shown.outcome = outcome;
        // Follows the rule that a completed log can be undone. Without it the completed rows would
        // be read as locked ones.
        shown.canUndo = outcome == OperationLogOutcome::completed;
        QTEST(operationLogRowValues(shown, {}, ZavikLanguage::english).destinationPath, "path");
    }
};

// Starts the tests with a QCoreApplication, so no display is needed while the waits above still
// have an event loop. The .moc file is included below because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHistoryPresentation)
#include "tst_history_presentation.moc"

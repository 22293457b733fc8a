/*
 * Checks what the execution panel shows for a run: stage strip, header, footer, action and rule
 * lines, item rows, progress bar and counters. The first tests build sessions in memory with
 * item() and session(), pass them to ExecutionPresentation's static functions and compare the
 * result with a table. The later ones attach an ExecutionPresentation object to a store and read
 * the same texts from it, while real plans run or as sessions are set by hand. There the store
 * must be attached before the run or session starts, because the tests read what the object picks
 * up from the store's updates.
 */
#include "model/record_coding.h"
#include "store/support_run_fixture.h"
#include "store/support_store_fixture.h"
#include "ui/dryrun/execution_presentation.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cerrno>

using namespace Qt::StringLiterals;
using Stage = RuleExecutionStage;
using Status = RuleExecutionItemStatus;

namespace {

// The action name is given in Chinese, the form the session carries, and is translated only for
// display: itemStatus() expects this one as "Move to Folder". The id stays as the type sets it,
// and latestActiveItem() tells items apart by it.
RuleExecutionItem item(const QString &name, Status status = Status::pending(), const QString &destination = u"PDF"_s)
{
    RuleExecutionItem made;
    made.fileName = name;
    made.actionName = u"移动到文件夹"_s;
    made.destinationName = destination;
    made.status = status;
    return made;
}

// The processed count is independent of the items' statuses, so a test can pass a pair that a real
// run would not give, such as 5 processed of 2 items. The error message stays unset, which is not
// the same as set but empty; see footerText_data().
RuleExecutionSession session(Stage stage, QList<RuleExecutionItem> items = {}, qint64 processed = 0)
{
    RuleExecutionSession made;
    made.ruleName = u"Invoices"_s;
    made.actionName = u"移动到文件夹"_s;
    made.stage = stage;
    made.items = std::move(items);
    made.processedCount = processed;
    return made;
}

// "a" accent opaque, "d" accent at 62 %, "o" subtle at 28 %, "x" danger opaque, "f" danger at 25 %;
// a trailing "+" marks the enlarged dot and "*" the highlighted title.
QString encoded(const ExecutionPresentation::StripElementLook &look)
{
    QString code;
    // An accent or subtle opacity outside the known ones becomes "?", a code that no row expects,
    // so an unplanned look fails the comparison and shows up in its message.
    if (look.colorRole == u"zavikDanger"_s) code = look.opacity == 1 ? u"x"_s : u"f"_s;
    else if (look.colorRole == u"zavikAccent"_s) code = look.opacity == 1 ? u"a"_s : (look.opacity == 0.62 ? u"d"_s : u"?"_s);
    else code = look.opacity == 0.28 ? u"o"_s : u"?"_s;
    // The marks are added in a fixed order, "+" before "*", because the rows compare whole strings
    // such as "a+*".
    if (look.enlarged) code += u'+';
    if (look.highlighted) code += u'*';
    return code;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row, so the two names must stay in step.
class TestExecutionPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strip_data()
    {
        QTest::addColumn<Stage>("current");
        QTest::addColumn<QStringList>("elements"); // preparing, snapshot, executing, logs, completed
        // While a run is going, the stages before the current one are dim accent, the current one
        // is opaque, enlarged and highlighted, and the later ones are subtle. With executing as
        // the current stage this gives d, d, a+*, o, o.
        QTest::newRow("preparing") << Stage::preparing << QStringList{"a+*", "o", "o", "o", "o"};
        QTest::newRow("creatingSnapshot") << Stage::creatingSnapshot << QStringList{"d", "a+*", "o", "o", "o"};
        QTest::newRow("executing") << Stage::executing << QStringList{"d", "d", "a+*", "o", "o"};
        QTest::newRow("writingLogs") << Stage::writingLogs << QStringList{"d", "d", "d", "a+*", "o"};
        // The last dot is opaque and its title highlighted, but it is not enlarged: the larger dot
        // belongs to a run still going.
        QTest::newRow("completed") << Stage::completed << QStringList{"d", "d", "d", "d", "a*"};
        // The three other endings differ from completed: with issues the last dot stays subtle, a
        // cancelled run dims all five, and a failed one turns all five to faint danger, whatever
        // stage it had reached.
        QTest::newRow("completedWithIssues") << Stage::completedWithIssues << QStringList{"d", "d", "d", "d", "o"};
        QTest::newRow("cancelled") << Stage::cancelled << QStringList{"d", "d", "d", "d", "d"};
        QTest::newRow("failed") << Stage::failed << QStringList{"f", "f", "f", "f", "f"};
    }
    void strip()
    {
        QFETCH(Stage, current);
        QFETCH(QStringList, elements);
        QStringList drawn;
        // The order of stripStages decides which string in a row belongs to which stage, so
        // reordering it means reordering the strings in the table.
        for (const Stage element : ExecutionPresentation::stripStages)
            drawn.append(encoded(ExecutionPresentation::stripElement(current, element)));
        QCOMPARE(drawn, elements);
        // This relies on the order of the enum: the running stages come first, up to writingLogs,
        // and the four endings after it. A new stage has to be declared on the proper side of that
        // bound.
        QCOMPARE(ExecutionPresentation::isRunning(current), current <= Stage::writingLogs);
    }

    void header_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("colorRole");
        QTest::newRow("executing") << Stage::executing << u"play.fill"_s << 18 << u"zavikAccent"_s;
        // Completed is the one row with the larger symbol, 24 instead of 18. Cancelled shares the
        // danger colour with failed and with issues, and differs from them by its symbol.
        QTest::newRow("completed") << Stage::completed << u"checkmark.seal"_s << 24 << u"zavikAccent"_s;
        QTest::newRow("with issues") << Stage::completedWithIssues << u"exclamationmark"_s << 18 << u"zavikDanger"_s;
        QTest::newRow("cancelled") << Stage::cancelled << u"pause.fill"_s << 18 << u"zavikDanger"_s;
        QTest::newRow("failed") << Stage::failed << u"xmark"_s << 18 << u"zavikDanger"_s;
    }
    void header()
    {
        QFETCH(Stage, stage);
        QFETCH(QString, symbol);
        QFETCH(int, size);
        QFETCH(QString, colorRole);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(ExecutionPresentation::headerLook(stage), (ExecutionPresentation::HeaderLook{symbol, size, colorRole}));
    }

    // The rows fix an order of precedence: an error message comes before any other text, also
    // during a run. The running count is taken from the items' statuses, not from the session's
    // processed count: the "running" row leaves that count at 0 and still expects 1 / 3, for one
    // succeeded, one running and one pending item.
    void footerText_data()
    {
        QTest::addColumn<RuleExecutionSession>("shown");
        QTest::addColumn<QString>("footer");
        RuleExecutionSession emptyError = session(Stage::completed);
        // Assigning an empty string sets the error, unlike leaving it unset, so the footer is
        // expected to be empty rather than a summary of the finished run.
        emptyError.errorMessage = QString();
        RuleExecutionSession runningError = session(Stage::executing, {item(u"a"_s)});
        runningError.errorMessage = u"Disk full"_s;
        const RuleExecutionSession done = session(
            Stage::completedWithIssues, {item(u"a"_s, Status::succeeded({})), item(u"b"_s, Status::failed(u"x"_s))}, 2);
        QTest::newRow("an empty error still wins") << emptyError << QString();
        QTest::newRow("error while running") << runningError << u"Disk full"_s;
        // Without items there is no total to count towards, so the panel says it is preparing
        // instead of showing 0 / 0.
        QTest::newRow("running, no items") << session(Stage::preparing) << u"Preparing execution plans…"_s;
        // A running item is under way: not processed until it has ended.
        QTest::newRow("running") << session(Stage::executing, {item(u"a"_s, Status::succeeded({})),
                                                               item(u"b"_s, Status::running()), item(u"c"_s)})
                                 << u"Processing 1 / 3"_s;
        QTest::newRow("cancelled") << session(Stage::cancelled)
                                   << u"The run was interrupted. Items already done can be undone."_s;
        QTest::newRow("finished") << done << u"1 succeeded · 1 failed"_s;
    }
    void footerText()
    {
        QFETCH(RuleExecutionSession, shown);
        QFETCH(QString, footer);
        QCOMPARE(ExecutionPresentation::footerText(shown, ZavikLanguage::english), footer);
    }

    // The subtitle names the action in the user's language, a rule's further steps as their number.
    void actionLine_data()
    {
        // The step suffix is part of the stored name, so the translation has to apply to the part
        // before " + 2" and keep the suffix: "按模板重命名 + 2" becomes "Rename with Template + 2".
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("several steps, English")
            << u"按模板重命名 + 2"_s << ZavikLanguage::english << u"Rename with Template + 2 · 2 target files"_s;
        QTest::newRow("several steps, German")
            << u"按模板重命名 + 2"_s << ZavikLanguage::german << u"Mit Vorlage umbenennen + 2 · 2 Zieldateien"_s;
        QTest::newRow("one step, Japanese")
            << u"移动到文件夹"_s << ZavikLanguage::japanese << u"フォルダに移動 · 対象ファイル 2 件"_s;
    }
    void actionLine()
    {
        QFETCH(QString, actionName);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, line);
        // Two items give the 2 in every expected line. Japanese puts that number after the noun,
        // so its place in the text depends on the language.
        RuleExecutionSession shown = session(Stage::executing, {item(u"a"_s), item(u"b"_s)});
        shown.actionName = actionName;
        QCOMPARE(ExecutionPresentation::actionLine(shown, language), line);
    }

    void progress_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("processed");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("percent");
        // An empty run yields 0 instead of a division by zero.
        QTest::newRow("no items") << 0 << 0 << 0.0 << 0;
        QTest::newRow("none processed") << 4 << 0 << 0.0 << 0;
        // In binary floating point 0.29 * 100 comes out just below 29, so plain truncation would
        // show 28. The percentage has to allow for that error.
        QTest::newRow("29 of 100") << 100 << 29 << 0.29 << 29;
        // 99.9 % is rounded down to 99, so that 100 does not appear while an item is still open.
        QTest::newRow("999 of 1000") << 1000 << 999 << 0.999 << 99;
        QTest::newRow("all") << 3 << 3 << 1.0 << 100;
        // 5 of 2 would be 2.5; the value is capped at 1.0 and the percentage with it at 100.
        QTest::newRow("more processed than items") << 2 << 5 << 1.0 << 100;
    }
    void progress()
    {
        QFETCH(int, items);
        QFETCH(int, processed);
        QFETCH(double, value);
        QFETCH(int, percent);
        // The list is made by size alone, from default-constructed items, because the bar depends
        // on the processed count and the number of items here, not on names or statuses.
        const RuleExecutionSession shown = session(Stage::executing, QList<RuleExecutionItem>(items), processed);
        QCOMPARE(ExecutionPresentation::progressValue(shown), value);
        // The percentage is computed from the calculated ratio, not from the literal in the table,
        // so the rounding error of the division is part of what is checked.
        QCOMPARE(ExecutionPresentation::percent(ExecutionPresentation::progressValue(shown)), percent);
    }

    // The latest active item is the last one in list order that is no longer pending. With a
    // succeeded, b running and c and d pending, that is b; once d is skipped it is d, although c
    // before it still waits. If every item is pending, or there are none, the result is empty.
    void latestActiveItem()
    {
        QList<RuleExecutionItem> items{item(u"a"_s, Status::succeeded({})), item(u"b"_s, Status::running()),
                                       item(u"c"_s), item(u"d"_s)};
        QCOMPARE(ExecutionPresentation::latestActiveItemID(session(Stage::executing, items)), items[1].id);
        items[3].status = Status::skipped(u"exists"_s);
        QCOMPARE(ExecutionPresentation::latestActiveItemID(session(Stage::executing, items)), items[3].id);
        QCOMPARE(ExecutionPresentation::latestActiveItemID(session(Stage::executing, {item(u"a"_s)})), std::optional<QUuid>());
        QCOMPARE(ExecutionPresentation::latestActiveItemID(session(Stage::preparing)), std::optional<QUuid>());
    }

    // The header's second line says the rule runs only while it does: a finished run's title ("Done",
    // "Failed") stands above the rule's name.
    void ruleLine_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("running") << Stage::executing << ZavikLanguage::english << u"Running: Invoices"_s;
        // Writing logs still counts as running, the same bound that strip() checks, so the line
        // keeps its running form until the run has ended.
        QTest::newRow("writing logs") << Stage::writingLogs << ZavikLanguage::german << u"Wird ausgeführt: Invoices"_s;
        QTest::newRow("done") << Stage::completed << ZavikLanguage::english << u"Rule: Invoices"_s;
        QTest::newRow("done, German") << Stage::completed << ZavikLanguage::german << u"Regel: Invoices"_s;
        QTest::newRow("with issues") << Stage::completedWithIssues << ZavikLanguage::english << u"Rule: Invoices"_s;
        QTest::newRow("cancelled") << Stage::cancelled << ZavikLanguage::english << u"Rule: Invoices"_s;
        QTest::newRow("failed") << Stage::failed << ZavikLanguage::english << u"Rule: Invoices"_s;
    }
    void ruleLine()
    {
        QFETCH(Stage, stage);
        QFETCH(ZavikLanguage, language);
        // QTEST fetches the expected column by its name, which is why "line" has no QFETCH above.
        QTEST(ExecutionPresentation::ruleLine(session(stage), language), "line");
    }

    // A Trash step names the Trash, not the folder inside it that holds the items.
    void itemDetail_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("detail");
        QTest::newRow("move") << u"移动到文件夹"_s << u"PDF"_s << ZavikLanguage::english << u"Move to Folder → PDF"_s;
        QTest::newRow("to the Trash") << u"放入废纸篓"_s << u"files"_s << ZavikLanguage::english
                                      << u"Move to Trash → Trash"_s;
        QTest::newRow("to the Trash, German") << u"放入废纸篓"_s << u"files"_s << ZavikLanguage::german
                                              << u"In den Papierkorb legen → Papierkorb"_s;
        // The line break in the folder's name becomes a visible mark, so the detail stays on one
        // line and the whole name can be read.
        QTest::newRow("folder with a line break") << u"移动到文件夹"_s << u"In\nbox"_s << ZavikLanguage::english
                                                  << u"Move to Folder → In\u21B5box"_s;
    }
    void itemDetail()
    {
        QFETCH(QString, action);
        QFETCH(QString, destination);
        QFETCH(ZavikLanguage, language);
        RuleExecutionItem shown = item(u"a.txt"_s, Status::succeeded({}), destination);
        shown.actionName = action;
        QTEST(ExecutionPresentation::itemDetail(shown, language), "detail");
    }

    void itemStatus_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("colorRole");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("text");
        // The text depends on the kind of status. Success reads "Done", followed by its detail if
        // there is one; skipped and failed show their reason alone, which may be empty; running
        // and pending have fixed words. Only the pending symbol is dimmed, to 0.55.
        QTest::newRow("done") << Status::succeeded({}) << u"checkmark.circle.fill"_s << u"zavikAccent"_s << 1.0 << u"Done"_s;
        QTest::newRow("done with text") << Status::succeeded(u"renamed"_s) << u"checkmark.circle.fill"_s
                                        << u"zavikAccent"_s << 1.0 << u"Done: renamed"_s;
        QTest::newRow("done as a name with a line break") << Status::succeeded(u"line\nbreak.txt"_s)
                                                          << u"checkmark.circle.fill"_s << u"zavikAccent"_s << 1.0
                                                          << u"Done: line\u21B5break.txt"_s;
        // The reason is shown as it was recorded: Chinese text stays Chinese in an English panel,
        // unlike action names, which are translated.
        QTest::newRow("skipped") << Status::skipped(u"目标已存在"_s) << u"minus.circle.fill"_s << u"zavikSubtleText"_s
                                 << 1.0 << u"目标已存在"_s;
        QTest::newRow("skipped, no text") << Status::skipped({}) << u"minus.circle.fill"_s << u"zavikSubtleText"_s << 1.0
                                          << QString();
        QTest::newRow("failed") << Status::failed(u"Permission denied"_s) << u"exclamationmark.circle.fill"_s
                                << u"zavikDanger"_s << 1.0 << u"Permission denied"_s;
        QTest::newRow("running") << Status::running() << u"arrow.triangle.2.circlepath"_s << u"zavikAccent"_s << 1.0
                                 << u"Running"_s;
        QTest::newRow("pending") << Status::pending() << u"circle"_s << u"zavikSubtleText"_s << 0.55 << u"Waiting"_s;
    }
    void itemStatus()
    {
        QFETCH(Status, status);
        QFETCH(QString, symbol);
        QFETCH(QString, colorRole);
        QFETCH(double, opacity);
        QFETCH(QString, text);
        const auto look = ExecutionPresentation::itemStatus(status, ZavikLanguage::english);
        QCOMPARE(look.symbol, symbol);
        QCOMPARE(look.symbolColorRole, colorRole);
        QCOMPARE(look.symbolOpacity, opacity);
        QCOMPARE(look.text, text);
        QCOMPARE(look.textColorRole, colorRole);
        // The empty destination replaces item()'s default "PDF", and the detail falls back to the
        // word "Destination". This runs for every row, so the detail must not change with the
        // status.
        QCOMPARE(ExecutionPresentation::itemDetail(item(u"a"_s, status, QString()), ZavikLanguage::english),
                 u"Move to Folder → Destination"_s);
    }

    // The panel counts files, each once however many of its steps the run takes: three screenshots through
    // a rename, a move and a tag, or three files copied of which two then go to the Trash, are three target
    // files, processed and succeeded, while the run goes on and once it has ended; a file the file system
    // refuses after them is a fourth, failed.
    void countsFilesNotSteps_data()
    {
        // "pipeline" selects the screenshot pipelines, any other text the copies with Trash moves.
        // Rows with an empty "targets" skip the checks of the action line and the footer and
        // compare only counters and labels, as the Spanish, French and Italian rows do.
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("targets"); // the action line after the action's name
        QTest::addColumn<QString>("processing");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("counters"); // processed, succeeded, failed, skipped
        QTest::addColumn<QStringList>("labels");   // each in the form its number takes
        const QStringList english{"Processed", "Succeeded", "Failed", "Skipped"};
        for (const char *work : {"pipeline", "copies and Trash moves"}) {
            // addRow formats its name like printf, which gives each kind of work its own row
            // names.
            QTest::addRow("%s", work) << work << false << ZavikLanguage::english << u" · 3 target files"_s
                                      << u"Processing 3 / 3"_s << u"3 succeeded · 0 failed"_s
                                      << QStringList{"3", "3", "0", "0"} << english;
            QTest::addRow("%s, then a refused file", work)
                << work << true << ZavikLanguage::english << u" · 4 target files"_s << u"Processing 4 / 4"_s
                << u"3 succeeded · 1 failed"_s << QStringList{"4", "3", "1", "0"} << english;
        }
        QTest::newRow("pipeline, German") << "pipeline" << false << ZavikLanguage::german << u" · 3 Zieldateien"_s
                                          << u"Verarbeitung 3 / 3"_s << u"3 erfolgreich · 0 fehlgeschlagen"_s
                                          << QStringList{"3", "3", "0", "0"}
                                          << QStringList{"Verarbeitet", "Erfolgreich", "Fehlgeschlagen", "Übersprungen"};
        // Spanish, French and Italian read the label after its number: one takes the singular, French zero too.
        QTest::newRow("pipeline, then a refused file, Spanish")
            << "pipeline" << true << ZavikLanguage::spanish << QString() << QString() << QString()
            << QStringList{"4", "3", "1", "0"}
            << QStringList{u"Procesados"_s, u"Correctos"_s, u"Error"_s, u"Omitidos"_s};
        QTest::newRow("pipeline, then a refused file, French")
            << "pipeline" << true << ZavikLanguage::french << QString() << QString() << QString()
            << QStringList{"4", "3", "1", "0"} << QStringList{u"Traités"_s, u"Réussis"_s, u"Échec"_s, u"Ignoré"_s};
        QTest::newRow("pipeline, then a refused file, Italian")
            << "pipeline" << true << ZavikLanguage::italian << QString() << QString() << QString()
            << QStringList{"4", "3", "1", "0"}
            << QStringList{u"Elaborati"_s, u"Riusciti"_s, u"Non riuscito"_s, u"Saltati"_s};
    }
    void countsFilesNotSteps()
    {
        QFETCH(QString, work);
        QFETCH(bool, refused);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, targets);
        QFETCH(QString, processing);
        QFETCH(QString, footer);
        QFETCH(QStringList, counters);
        QFETCH(QStringList, labels);
        RunFixture r;
        // The object's methods take no language, unlike the static functions, so it has to come
        // from the store, and it is set before the run because lines are collected while the run
        // goes on.
        r.store.setAppLanguage(language);
        QList<OrganizationPlan> plans = work == u"pipeline" ? r.screenshotPipelines(3) : r.copiesThenTrashMoves();
        // The refused move goes last, after the three files that succeed, and raises the expected
        // total from 3 to 4.
        if (refused) plans.append(r.refusedMove());
        // Declared after the fixture, so it is destroyed first, while the store it points to still
        // exists.
        ExecutionPresentation presentation;
        presentation.setStore(&r.store);
        // Keeps the line from its separator on, such as " · 3 target files", so the rows need not
        // spell out the action's name.
        const auto targetsOf = [](const QString &line) { return line.mid(line.indexOf(u" · "_s)); };
        QStringList runningTargets;
        QStringList runningFooters;
        // Collects the lines at each change while the run is going. Changes that arrive after the
        // end are left out, since the footer then holds the summary instead of a count.
        connect(&presentation, &ExecutionPresentation::changed, this, [&] {
            if (!presentation.isRunning()) return;
            runningTargets.append(targetsOf(presentation.actionLine()));
            runningFooters.append(presentation.footerText());
        });
        r.run(plans);
        // Repeated updates show the same text many times; what remains is each distinct line, in
        // order of first appearance.
        runningTargets.removeDuplicates();
        runningFooters.removeDuplicates();
        // The lines are spelled out where the row names them.
        if (!targets.isEmpty()) {
            // A list with a single entry proves that the total stayed the same during the whole
            // run. Had it been counted in steps, or grown as steps came in, another line would be
            // left here.
            QCOMPARE(runningTargets, QStringList{targets});
            // Each progress line counts up to the number of files.
            const QString total = processing.mid(processing.lastIndexOf(u' '));
            // For "Processing 3 / 3" the total is " 3"; its leading space keeps a line ending in
            // 13 from matching. Lines without " / ", such as the preparing text, are passed over.
            for (const QString &line : std::as_const(runningFooters))
                if (line.contains(u" / "_s)) QVERIFY2(line.endsWith(total), qPrintable(runningFooters.join(u" | ")));
            // The full count has to appear while the run is still going, not only in the final
            // summary.
            QVERIFY2(runningFooters.contains(processing), qPrintable(runningFooters.join(u" | ")));
        }
        QVERIFY(!presentation.isRunning());
        if (!targets.isEmpty()) {
            QCOMPARE(targetsOf(presentation.actionLine()), targets);
            QCOMPARE(presentation.footerText(), footer);
        }
        QStringList shownCounters;
        QStringList shownLabels;
        // Each counter is a map with a value and a label, and their order has to match the
        // columns: processed, succeeded, failed, skipped.
        for (const QVariant &counter : presentation.counters()) {
            shownCounters.append(counter.toMap().value(u"value"_s).toString());
            shownLabels.append(counter.toMap().value(u"label"_s).toString());
        }
        QCOMPARE(shownCounters, counters);
        QCOMPARE(shownLabels, labels);
    }

    // A file whose transfer is under way, however long it takes, is not processed: the counter, the footer
    // and the bar leave it out until its step has ended. A copy then a Trash move of one file fills half the
    // bar once the copy is done, and the file counts as processed only after its Trash move.
    void aFileUnderWayIsNotProcessed_data()
    {
        QTest::addColumn<QString>("work");     // "move" across volumes, or "copy then Trash"
        QTest::addColumn<QString>("heldStep"); // the step held until the test lets it go
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("processed");
        QTest::newRow("a move to another volume, its copy under way") << u"move"_s << u"copy"_s << 0.0 << u"0"_s;
        QTest::newRow("the copy under way") << u"copy then Trash"_s << u"copy"_s << 0.0 << u"0"_s;
        // The run has two steps and one has ended, so the bar stands at 1 / 2 = 0.5. The file
        // still has a step to go, so its counter stays at 0: the bar moves by steps, the counter
        // by files.
        QTest::newRow("the copy done, the Trash move under way")
            << u"copy then Trash"_s << u"Trash"_s << 0.5 << u"0"_s;
    }
    void aFileUnderWayIsNotProcessed()
    {
        QFETCH(QString, work);
        QFETCH(QString, heldStep);
        QFETCH(double, progress);
        QFETCH(QString, processed);
        RunFixture r;
        QList<OrganizationPlan> plans = r.plansOfKinds(work == u"move"_s ? u"m"_s : u"c"_s);
        if (work != u"move"_s) {
            // The Trash move follows the copy and has the same source, which it takes away, so the
            // order of the plans cannot be swapped.
            OrganizationPlan trash = r.plan(plans[0].sourceURL.toLocalFile(),
                                            r.f.root.filePath(u"xdg-data/Trash/files/f1.txt"_s),
                                            RuleActionKind::moveToTrash);
            // Both plans carry the same file, as two steps on one file. The footer is therefore
            // expected to count to 1, although there are two plans.
            trash.file = plans[0].file;
            plans.append(trash);
        }
        // The two semaphores pass control between the threads: underWay tells the test that the
        // held step has been reached, mayGo lets that step continue.
        QSemaphore underWay;
        QSemaphore mayGo;
        std::atomic_bool held = false;
        // Called before the file steps on the thread that does the work, which is why it may block
        // there. A returned errno makes the step fail, 0 lets it proceed.
        r.faults = [&](Step step, const QString &path) {
            const bool isSource = path.endsWith(u"Downloads/f1.txt"_s);
            // The move finds the destination on another volume and copies across.
            if (work == u"move"_s && step == Step::rename && isSource) return EXDEV;
            // A copy is recognised by its step, the Trash move by the rename of the source file.
            // In the "move" row that rename has already returned EXDEV above, so it is the copy
            // made in its place that is held.
            const bool isHeld = heldStep == u"copy"_s ? step == Step::copyItem : step == Step::rename && isSource;
            // exchange returns the former value, so only the first matching step waits; a later
            // one passes instead of blocking again.
            if (isHeld && !held.exchange(true)) {
                underWay.release();
                mayGo.acquire();
            }
            return 0;
        };
        ExecutionPresentation presentation;
        presentation.setStore(&r.store);
        // Starts the run without waiting for it and returns a condition to poll, so the checks can
        // be made in the middle of a step.
        const std::function<bool()> hasEnded = r.startOnRoad(u"session"_s, plans);
        // Let go, and the run ended, whatever a check below finds.
        const auto runEnds = qScopeGuard([&] {
            // A failed check leaves the function at once. Without this release the worker would
            // wait on mayGo forever, and without the wait below it could go on using semaphores
            // and lambdas that no longer exist. After a normal end the extra permit is simply not
            // taken.
            mayGo.release();
            (void)QTest::qWaitFor(hasEnded, 20'000);
        });
        // Polls with tryAcquire instead of blocking, so this thread keeps handling events while
        // the run gets to the held step.
        QVERIFY(QTest::qWaitFor([&] { return underWay.tryAcquire(); }, 20'000));
        // Flushed so that the checks read the state at the held step and do not depend on when the
        // statuses would otherwise arrive.
        r.store.flushRuleExecutionItemStatuses();
        QVERIFY(presentation.isRunning());
        QCOMPARE(presentation.progressValue(), progress);
        QCOMPARE(presentation.counters().first().toMap().value(u"value"_s).toString(), processed);
        QCOMPARE(presentation.footerText(), u"Processing %1 / 1"_s.arg(processed));
        mayGo.release();
        QVERIFY(QTest::qWaitFor(hasEnded, 20'000));
        QCOMPARE(presentation.progressValue(), 1.0);
        QCOMPARE(presentation.counters().first().toMap().value(u"value"_s).toString(), u"1"_s);
    }

    // Each new session value reaches the log row by row: a status change is one changed row, never a reset;
    // without a snapshot nothing of the run can be undone, whatever the session says.
    void followsTheStoreSession()
    {
        StoreFixture fixture;
        // The closing text at the end is compared in English, so the language is set explicitly.
        fixture.store->setAppLanguage(ZavikLanguage::english);
        ExecutionPresentation presentation;
        presentation.setStore(fixture.store.get());
        QVERIFY(!presentation.hasSession());

        RuleExecutionSession run = session(Stage::executing, {item(u"a"_s), item(u"b"_s), item(u"c"_s)}, 0);
        fixture.store->setRuleExecutionSession(run);
        QVERIFY(presentation.isRunning());
        QCOMPARE(presentation.items()->rowCount(), 3);
        // All three items are pending, so no row is active yet and the index is -1.
        QCOMPARE(presentation.latestActiveIndex(), -1);

        // The spies are created after the first session, so filling the list with its three rows
        // is not counted as a change.
        QSignalSpy resets(presentation.items(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(presentation.items(), &QAbstractItemModel::dataChanged);
        // The same session object is edited and set again, so its items keep their ids and the new
        // value differs in one status and the processed count.
        run.items[1].status = Status::running();
        run.processedCount = 1;
        fixture.store->setRuleExecutionSession(run);
        QCOMPARE(changes.size(), 1);
        // The first argument of dataChanged is the top left index, so this names the row that
        // changed.
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(presentation.latestActiveIndex(), 1);
        QCOMPARE(presentation.latestActiveItemId(), zavik::uuidText(run.items[1].id));
        // 1 processed of 3 items is 33.3 %, rounded down. The 1 is the count set by hand above;
        // the item itself is only running.
        QCOMPARE(presentation.percentText(), u"33%"_s);

        run.stage = Stage::completed;
        // The session claims it can be undone, but no snapshot exists for it in the store, so
        // canUndo() has to stay false.
        run.canUndo = true;
        fixture.store->setRuleExecutionSession(run);
        QVERIFY(!presentation.isRunning());
        QVERIFY(!presentation.canUndo());
        QCOMPARE(presentation.closeHelp(), u"Close"_s);
    }

    // A row shows its file on one line: a name that holds line breaks shows each as a mark, not only its first
    // line.
    void aFileNameWithLineBreaksIsShownWhole()
    {
        StoreFixture fixture;
        ExecutionPresentation presentation;
        presentation.setStore(fixture.store.get());
        fixture.store->setRuleExecutionSession(
            session(Stage::executing, {item(u"line\nbreak.txt"_s), item(u"a\r\nb.txt"_s), item(u"plain.txt"_s)}));
        QAbstractItemModel &rows = *presentation.items();
        // The role is looked up by its name, so the test does not depend on the number the model
        // gives it.
        const int role = rows.roleNames().key("fileName");
        QCOMPARE(rows.data(rows.index(0, 0), role).toString(), u"line\u21B5break.txt"_s);
        // The pair \r\n is one line break and becomes one mark, not two.
        QCOMPARE(rows.data(rows.index(1, 0), role).toString(), u"a\u21B5b.txt"_s);
        QCOMPARE(rows.data(rows.index(2, 0), role).toString(), u"plain.txt"_s);
    }
};

// Runs the tests on a core application without a GUI; the event loop it offers is enough for the
// queued updates of the run. The moc output is included after the class because Q_OBJECT is used
// in a source file.
QTEST_GUILESS_MAIN(TestExecutionPresentation)
#include "tst_execution_presentation.moc"

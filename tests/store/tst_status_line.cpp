/*
 * Plays short text scripts against a StatusLine and checks what it shows after each step. Each
 * data row pairs a list of steps with the texts expected, one per step; perform turns a step into
 * one call on the line, and the test reads the line's text straight after it. The line and the
 * table of work ids live for one whole row, so a later step can end or update what an earlier one
 * began.
 */
#include "store/status_line.h"

#include <QHash>
#include <QtTest>

namespace {

// One step of a script: "begin scan Text", "end scan", "outcome Text", "upkeep Text". A work's name may
// carry "#n" for one of several of its kind.
void perform(StatusLine &line, const QString &step, QHash<QString, QUuid> &ids)
{
    static const QHash<QString, StatusLine::Work> works{{"scan", StatusLine::Work::scan},
                                                        {"run", StatusLine::Work::ruleRun},
                                                        {"apply", StatusLine::Work::apply},
                                                        {"undo", StatusLine::Work::undoRedo},
                                                        {"background", StatusLine::Work::background},
                                                        {"trash", StatusLine::Work::trashCleanup}};
    const QString verb = step.section(u' ', 0, 0);
    // Takes all from the second word on, spaces included: "outcome Ran 2 files" leaves "Ran 2
    // files".
    const QString rest = step.section(u' ', 1);
    if (verb == u"outcome") return line.showOutcome(rest);
    if (verb == u"upkeep") return line.showUpkeep(rest);
    const QString name = rest.section(u' ', 0, 0);
    // A name with "#" gets a fresh id at its first use and the same one later, so "end
    // background#1" ends what "begin background#1" started. A plain name uses the null id, so a
    // repeated "begin undo" addresses the same work.
    const QUuid id = name.contains(u'#') ? (ids.contains(name) ? ids[name] : ids[name] = QUuid::createUuid()) : QUuid();
    // The lookup drops "#n". A name missing from the table gives the enum's zero value instead of
    // an error, so a new kind of work needs its entry above.
    const StatusLine::Work work = works.value(name.section(u'#', 0, 0));
    if (verb == u"end") return line.endProgress(work, id);
    // Reached by any verb not handled above, so a misspelt one counts as "begin".
    line.showProgress(work, rest.section(u' ', 1), id);
}

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsWhatRunsAndEndsOnWhatWasDone_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown"); // the line after each step

        QTest::newRow("a refresh after a run leaves the run's outcome")
            << QStringList{"outcome Ran 2 files", "begin scan Refreshing…", "end scan", "upkeep Refreshed 3 files"}
            << QStringList{"Ran 2 files", "Refreshing…", "Ran 2 files", "Ran 2 files"};
        QTest::newRow("the run's progress while it runs, beneath a refresh that ends meanwhile")
            << QStringList{"begin run Running: Sort", "begin scan Refreshing…", "end scan",
                           "upkeep Refreshed",        "outcome Ran 2 files",    "end run"}
            << QStringList{"Running: Sort", "Refreshing…", "Running: Sort",
                           "Running: Sort", "Ran 2 files", "Ran 2 files"};
        // The second "begin undo" replaces the text of the first, which is why one "end undo" is
        // enough to return to "Ran 2 files".
        QTest::newRow("work that ends without words of its own goes back to the outcome")
            << QStringList{"upkeep Refreshed",
                           "outcome Ran 2 files",
                           "begin undo Undoing 0 of 9",
                           "begin undo Undoing 4 of 9",
                           "end undo",
                           "upkeep Refreshed again"}
            << QStringList{"Refreshed",      "Ran 2 files", "Undoing 0 of 9",
                           "Undoing 4 of 9", "Ran 2 files", "Ran 2 files"};
        QTest::newRow("upkeep with no outcome held")
            << QStringList{"begin scan Indexing…", "end scan", "upkeep Indexed 3 files"}
            << QStringList{"Indexing…", "Ready", "Indexed 3 files"};
        QTest::newRow("a background application's progress, then the outcome again")
            << QStringList{"outcome Undid 2 files", "begin background#1 Organizing a.pdf", "end background#1",
                           "upkeep Refreshed"}
            << QStringList{"Undid 2 files", "Organizing a.pdf", "Undid 2 files", "Undid 2 files"};
        // Ending the newer work uncovers the older one's text; "Ready" returns only when both are
        // over.
        QTest::newRow("two works of one kind side by side")
            << QStringList{"begin background#1 Organizing a.pdf", "begin background#2 Organizing b.pdf",
                           "end background#2", "end background#1"}
            << QStringList{"Organizing a.pdf", "Organizing b.pdf", "Organizing a.pdf", "Ready"};
        QTest::newRow("an outcome said while work runs stays when that work ends")
            << QStringList{"begin apply Organizing 2 files…", "outcome Already organizing", "end apply",
                           "upkeep Refreshed"}
            << QStringList{"Organizing 2 files…", "Already organizing", "Already organizing", "Already organizing"};
        QTest::newRow("the end of work that is not running")
            << QStringList{"upkeep Refreshed", "end trash"} << QStringList{"Refreshed", "Refreshed"};
    }

    void followsWhatRunsAndEndsOnWhatWasDone()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        StatusLine line(QStringLiteral("Ready"));
        QCOMPARE(line.text(), QStringLiteral("Ready"));
        QHash<QString, QUuid> ids;
        QStringList seen;
        for (const QString &step : steps) {
            perform(line, step, ids);
            seen.append(line.text());
        }
        // Comparing the whole list at once shows the course of the script and also catches a row
        // whose two lists differ in length.
        QCOMPARE(seen, shown);
    }
};

QTEST_GUILESS_MAIN(TestStatusLine)
#include "tst_status_line.moc"

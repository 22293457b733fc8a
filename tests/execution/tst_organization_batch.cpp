/*
 * Drives OrganizationService through whole batches of plans and checks the order of the logs,
 * which work is skipped after a failure, how many cross-volume moves run together, and which error
 * is returned. Plans are spelled as short strings of letters, and the file names made from them
 * tell a FileManager hook which operations to fail or hold back. In the concurrency tests that
 * hook and the batchFailureRecorded callback meet through shared counters, which force one
 * particular interleaving instead of relying on sleeps. The remaining tests cover how plans are
 * sorted into an execution route and how a volume is found for a path that doesn't exist yet.
 */
#include "execution/organization_service.h"
#include "model/system_languages.h"
#include "platform/file_metadata.h"
#include "platform/support_tree.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QWaitCondition>

#include <cerrno>

using namespace zavik;
using Step = FileManager::Step;

namespace {

// Worker threads meet here; a wait gives up after a bound so a broken run fails instead of hanging.
class Meeting {
public:
    // The update runs with the lock held, so it may read and write several counters as one step.
    // It must not call back into this object, because the mutex is not recursive. All waiters are
    // woken, as they may be waiting for different conditions.
    void change(const std::function<void(QHash<QString, int> &)> &update)
    {
        QMutexLocker locker(&m_lock);
        update(m_counts);
        m_changed.wakeAll();
    }
    bool waitFor(const std::function<bool(const QHash<QString, int> &)> &ready)
    {
        QMutexLocker locker(&m_lock);
        // Set once, before the loop, so the ten seconds cover the whole wait. A deadline made
        // inside the loop would start again at every wake-up.
        QDeadlineTimer deadline(10'000);
        // The condition is tested under the lock before the first wait, so a change made before
        // this call is not missed, and again after each wake-up, which may have been for another
        // waiter or for none.
        while (!ready(m_counts))
            if (!m_changed.wait(&m_lock, deadline)) return false;
        return true;
    }
    int value(const QString &key)
    {
        QMutexLocker locker(&m_lock);
        // A key that was never set reads as 0 and is not inserted, which matters to waiters that
        // test with contains().
        return m_counts.value(key);
    }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    QHash<QString, int> m_counts;
};

// Gives one letter per log in log order, so a single comparison checks count, order and outcome:
// "ccfss" is two completed, one failed and two skipped. Any other outcome shows up as "?".
QString outcomes(const QList<OperationLog> &logs)
{
    QString text;
    for (const OperationLog &log : logs)
        text += log.outcome == OperationLogOutcome::completed ? QLatin1Char('c')
                : log.outcome == OperationLogOutcome::failed  ? QLatin1Char('f')
                : log.outcome == OperationLogOutcome::skipped ? QLatin1Char('s')
                                                              : QLatin1Char('?');
    return text;
}

// A plan's source and destination share their file name, so hooks that match on the name work
// whichever of the two paths they are given.
QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

class TestOrganizationBatch : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;

    // A move of a new file `name` into "out"; cross-volume as the preparation would have marked it.
    OrganizationPlan move(const QString &name, bool crossVolume = false, RuleActionKind kind = RuleActionKind::moveToFolder)
    {
        // Needs the directory made by init(), which Qt Test calls before each test function and
        // data row.
        const QString source = m_dir->filePath(name);
        support::writeFile(source, "x");
        OrganizationPlan plan;
        plan.file.url = QUrl::fromLocalFile(source);
        plan.file.byteSize = 1;
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("out/") + name));
        plan.actionKind = kind;
        // Both paths lie in the same temporary directory; only this mark makes the service treat
        // the plan as cross-volume, so no second volume has to be mounted.
        plan.volumeRelationship = crossVolume ? OrganizationPlanVolumeRelationship::crossVolume
                                              : OrganizationPlanVolumeRelationship::sameVolume;
        return plan;
    }

    // Plans from letters: m a same-volume move, x a cross-volume move, d a permanent deletion; upper case
    // marks the plans whose file operation fails with EIO.
    QList<OrganizationPlan> plansFrom(const QString &letters)
    {
        QList<OrganizationPlan> plans;
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const QChar letter = letters[i].toLower();
            // The position keeps names unique and the suffix is what the hooks look for: "mmMmd"
            // gives m0, m1, m2-fails, m3 and d4.
            const QString name = QStringLiteral("%1%2%3").arg(letter).arg(i).arg(letters[i].isUpper() ? "-fails" : "");
            plans.append(move(name, letter == QLatin1Char('x'),
                              letter == QLatin1Char('d') ? RuleActionKind::deletePermanently
                                                         : RuleActionKind::moveToFolder));
        }
        return plans;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Source phrases come back as written for a Chinese system.
        setSystemLanguageSource({[] { return QStringList{QStringLiteral("zh-Hans")}; }, {}});
    }

    void init()
    {
        // Replacing the previous QTemporaryDir also deletes its contents, so files moved by one
        // row can't collide with those of the next.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void batchOutcomes_data()
    {
        QTest::addColumn<QString>("plans");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one plan that fails") << "M" << "f";
        // The two plans before the failure stay completed and the two after it are skipped, the
        // deletion included. The next row expects the same of a batch made of moves alone.
        QTest::newRow("in order: third of five fails") << "mmMmd" << "ccfss";
        QTest::newRow("same volume: third of five fails") << "mmMmm" << "ccfss";
        QTest::newRow("split, all succeed") << "mxmx" << "cccc";
    }

    void batchOutcomes()
    {
        QFETCH(QString, plans);
        QFETCH(QString, expected);
        // Moves are made to fail at their rename and deletions at their removal, so both steps
        // have to be covered for an upper-case letter to work with either kind.
        OrganizationService service{FileManager([](Step step, const QString &path) {
            return (step == Step::rename || step == Step::removeItem) && nameOf(path).endsWith("-fails") ? EIO : 0;
        })};
        const QList<OrganizationPlan> list = plansFrom(plans);
        const QUuid snapshot = QUuid::createUuid();
        const QUuid batch = QUuid::createUuid();

        const OrganizationBatchApplyResult result = service.applyWithVolumeStrategy(list, snapshot, batch, 4);

        QCOMPARE(outcomes(result.logs), expected);
        // An error is returned exactly when some log is marked as failed; skipped plans alone
        // don't account for one.
        QCOMPARE(result.error.has_value(), expected.contains(QLatin1Char('f')));
        for (qsizetype i = 0; i < result.logs.size(); ++i) {
            const OperationLog &log = result.logs[i];
            QCOMPARE(log.sourceURL, list[i].sourceURL);
            QCOMPARE(log.executionBatchID, std::optional(batch));
            QCOMPARE(log.executionOrigin, OperationExecutionOrigin::manual);
            // The snapshot is recorded just for completed work. Failed and skipped logs must lack
            // it, so they go on to the stricter checks below.
            if (log.outcome == OperationLogOutcome::completed) {
                QCOMPARE(log.snapshotID, std::optional(snapshot));
                continue;
            }
            QVERIFY(!log.canUndo && !log.canRedo && !log.snapshotID);
            // The failed log repeats the returned error's text, while skipped logs carry a fixed
            // phrase saying that an earlier file of the batch failed. Comparing the phrase as
            // written relies on the system language set in initTestCase().
            QCOMPARE(log.errorMessage, log.outcome == OperationLogOutcome::failed
                                           ? std::optional(result.error->localizedDescription(ZavikLanguage::system))
                                           : std::optional(QStringLiteral("同批次中较早的文件失败，已停止执行")));
            // An unapplied plan's file stays where it was.
            QVERIFY(QFileInfo::exists(list[i].sourceURL.toLocalFile()));
        }

        // The strict road returns the first error alone and touches nothing after it.
        if (!expected.contains(QLatin1Char('f'))) return;
        // The first run has moved some sources away, so the files are written again under the same
        // names before the second run.
        const QList<OrganizationPlan> again = plansFrom(plans);
        QVERIFY(!service.apply(again, snapshot, batch));
        // In the failing rows the last plan is either the failing one itself, as in "M", or comes
        // after it, so its file must still be there in both cases.
        QVERIFY(QFileInfo::exists(again.last().sourceURL.toLocalFile()));
    }

    void crossVolumeConcurrency_data()
    {
        QTest::addColumn<int>("concurrency");
        QTest::addColumn<int>("peak");
        // A limit of zero must still make progress, so it is expected to behave like a limit of
        // one.
        QTest::newRow("0 runs one at a time") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("4") << 4 << 4;
    }

    void crossVolumeConcurrency()
    {
        QFETCH(int, concurrency);
        QFETCH(int, peak);
        Meeting meeting;
        // Each cross-volume move holds on until as many as may run at once are running together.
        OrganizationService service{FileManager([&](Step step, const QString &path) {
            if (step != Step::rename || !nameOf(path).startsWith(QLatin1Char('x'))) return 0;
            meeting.change([](QHash<QString, int> &c) {
                c[QStringLiteral("peak")] = std::max(c[QStringLiteral("peak")], ++c[QStringLiteral("running")]);
            });
            // The peak never falls, so once it is reached later moves pass straight through. With
            // a peak of 4 the first three wait for a fourth. If too few run together, the wait
            // times out, the move still goes ahead, and the peak comparison at the end fails.
            meeting.waitFor([peak](const QHash<QString, int> &c) { return c.value(QStringLiteral("peak")) >= peak; });
            // Lowered before the move goes on, so the counter reflects moves held at this point
            // together and not the total started.
            meeting.change([](QHash<QString, int> &c) { --c[QStringLiteral("running")]; });
            return 0;
        })};

        // Twelve cross-volume moves, far more than the highest limit, are mixed with three
        // same-volume ones, so there is enough work to fill all the slots.
        const auto result =
            service.applyWithVolumeStrategy(plansFrom(QStringLiteral("mxxxxxxmxxxxxxm")), {}, {}, concurrency);

        QCOMPARE(outcomes(result.logs), QStringLiteral("ccccccccccccccc"));
        QCOMPARE(meeting.value(QStringLiteral("peak")), peak);
    }

    // A same-volume failure while cross-volume moves run: those finish with their own logs, the rest wait.
    void failureStopsUnstartedWork()
    {
        Meeting meeting;
        OrganizationService service{FileManager([&](Step step, const QString &path) {
            if (step != Step::rename) return 0;
            const QString name = nameOf(path);
            if (name.startsWith(QLatin1Char('x'))) {
                meeting.change([](QHash<QString, int> &c) { ++c[QStringLiteral("running")]; });
                // Held until the failure is on record, so neither move can finish and free its
                // slot for another plan too early. A timeout returns an error instead of 0, which
                // would show as "f" where "c" is expected.
                return meeting.waitFor([](const QHash<QString, int> &c) { return c.contains(QStringLiteral("failed")); })
                           ? 0
                           : ETIMEDOUT;
            }
            if (!name.endsWith("-fails")) return 0;
            // The same-volume failure waits until both slots are taken. Failing sooner could stop
            // the cross-volume moves from starting, and they would then be logged as skipped.
            meeting.waitFor([](const QHash<QString, int> &c) { return c.value(QStringLiteral("running")) == 2; });
            return EIO;
        })};
        // Has to be set before the batch starts, since it is what releases the moves waiting in
        // the hook.
        service.batchFailureRecorded = [&](qsizetype) {
            meeting.change([](QHash<QString, int> &c) { c[QStringLiteral("failed")] = 1; });
        };

        const auto result = service.applyWithVolumeStrategy(plansFrom(QStringLiteral("Mxxxxm")), {}, {}, 2);

        // Plan 0 fails, plans 1 and 2 were already running and complete, and plans 3, 4 and 5
        // never start. The same-volume plan at the end is skipped too, so one failure stops both
        // kinds of work.
        QCOMPARE(outcomes(result.logs), QStringLiteral("fccsss"));
        QCOMPARE(result.error->localizedDescription(ZavikLanguage::system), *result.logs[0].errorMessage);
    }

    // Two cross-volume failures at once: both logged with their own texts, the first recorded one returned.
    void firstRecordedErrorWins()
    {
        Meeting meeting;
        OrganizationService service{FileManager([&](Step step, const QString &path) {
            if (step != Step::rename) return 0;
            const QString name = nameOf(path);
            if (!name.endsWith("-fails")) return 0;
            meeting.change([](QHash<QString, int> &c) { ++c[QStringLiteral("running")]; });
            // Both failing moves must be under way before either fails; otherwise the first
            // failure would keep the other from starting and it would be skipped.
            meeting.waitFor([](const QHash<QString, int> &c) { return c.value(QStringLiteral("running")) == 2; });
            // The later plan fails first; the other only once that failure is on record.
            if (name.startsWith(QStringLiteral("x1"))) return EACCES;
            meeting.waitFor([](const QHash<QString, int> &c) { return c.contains(QStringLiteral("failed")); });
            return EIO;
        })};
        service.batchFailureRecorded = [&](qsizetype) {
            meeting.change([](QHash<QString, int> &c) { c[QStringLiteral("failed")] = 1; });
        };

        const auto result = service.applyWithVolumeStrategy(plansFrom(QStringLiteral("XXx")), {}, {}, 2);

        QCOMPARE(outcomes(result.logs), QStringLiteral("ffs"));
        // The two errno values must give different texts, or the next comparison couldn't tell
        // which of the errors was returned.
        QVERIFY(result.logs[0].errorMessage != result.logs[1].errorMessage);
        // The returned error belongs to plan 1, which failed first in time, and not to plan 0,
        // which comes first in the list.
        QCOMPARE(result.error->localizedDescription(ZavikLanguage::system), *result.logs[1].errorMessage);
    }

    void executionRoute_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("transfers");
        QTest::addColumn<int>("tags");
        using K = RuleActionKind;
        using R = OrganizationExecutionRoute::Kind;
        const auto kinds = [](std::initializer_list<K> list) {
            QList<int> out;
            for (K kind : list) out.append(int(kind));
            return out;
        };
        QTest::newRow("empty") << QStringList{} << QList<int>{} << int(R::transfers) << 0 << 0;
        QTest::newRow("transfers and the Trash")
            << QStringList{"a", "b"} << kinds({K::moveToFolder, K::moveToTrash}) << int(R::transfers) << 2 << 0;
        // The tag plans are pulled out from both sides of the copy, so grouping doesn't depend on
        // the plans already being in the order of the route.
        QTest::newRow("transfers, then tags") << QStringList{"a", "b", "c"}
                                              << kinds({K::assignLocalTag, K::copyToFolder, K::assignFinderTag})
                                              << int(R::transfersThenTags) << 1 << 2;
        // With no transfer to run first there is nothing to split, so the batch is sequential and
        // both lists stay empty, as in the other sequential rows.
        QTest::newRow("only tags") << QStringList{"a"} << kinds({K::assignLocalTag}) << int(R::sequential) << 0 << 0;
        QTest::newRow("a deletion") << QStringList{"a", "b"} << kinds({K::moveToFolder, K::deletePermanently})
                                    << int(R::sequential) << 0 << 0;
        QTest::newRow("a script") << QStringList{"a"} << kinds({K::runShellScript}) << int(R::sequential) << 0 << 0;
        // Two plans on one source depend on each other's order: after the move, the copy would no
        // longer find its file.
        QTest::newRow("same source twice")
            << QStringList{"a", "a"} << kinds({K::moveToFolder, K::copyToFolder}) << int(R::sequential) << 0 << 0;
        // The first plan's destination, /in/out/a, is the second plan's source, so running them
        // side by side could start the second before its file has arrived.
        QTest::newRow("a later plan takes an earlier destination")
            << QStringList{"a", "out/a"} << kinds({K::moveToFolder, K::moveToFolder}) << int(R::sequential) << 0 << 0;
        // One name uses a single code point for the accented letter and the other an "e" followed
        // by a combining accent. They must count as the same source, which makes this another case
        // of a source used twice.
        QTest::newRow("composed and decomposed names are one path")
            << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")}
            << kinds({K::moveToFolder, K::moveToFolder}) << int(R::sequential) << 0 << 0;
    }

    void executionRoute()
    {
        QFETCH(QStringList, sources);
        QFETCH(QList<int>, kinds);
        QFETCH(int, route);
        QFETCH(int, transfers);
        QFETCH(int, tags);
        QList<OrganizationPlan> plans;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            OrganizationPlan plan;
            plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/in/") + sources[i]);
            plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/in/out/") + sources[i]);
            plan.actionKind = RuleActionKind(kinds[i]);
            plans.append(plan);
        }
        const OrganizationExecutionRoute result = execution::executionRoute(plans);
        QCOMPARE(int(result.kind), route);
        QCOMPARE(result.transferPlans.size(), transfers);
        QCOMPARE(result.tagPlans.size(), tags);
        // The size checks above make these indexes valid. The second tag plan must be the Finder
        // one, which was listed last, so the tag plans keep their original order.
        if (result.kind == OrganizationExecutionRoute::Kind::transfersThenTags) {
            QCOMPARE(result.transferPlans[0].actionKind, RuleActionKind::copyToFolder);
            QCOMPARE(result.tagPlans[1].actionKind, RuleActionKind::assignFinderTag);
        }
    }

    void volumeOfMissingPathIsItsAncestors()
    {
        const OrganizationService service;
        const std::optional<QUrl> folder = service.volumeURL(QUrl::fromLocalFile(m_dir->path()));
        QVERIFY(folder);
        QCOMPARE(folder->toLocalFile(), mountedVolume(m_dir->path()).value_or(QString()));
        // None of "not", "yet" or "there.txt" exists, so the lookup has to climb to the nearest
        // existing folder. A destination's volume can thus be found before its folders are
        // created.
        QCOMPARE(service.volumeURL(QUrl::fromLocalFile(m_dir->filePath("not/yet/there.txt"))), folder);
        // The root has no parent to climb to and must be returned as its own volume.
        QCOMPARE(service.volumeURL(QUrl::fromLocalFile(QStringLiteral("/"))), std::optional(QUrl::fromLocalFile("/")));
    }
};

QTEST_GUILESS_MAIN(TestOrganizationBatch)
#include "tst_organization_batch.moc"

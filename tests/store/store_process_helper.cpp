// A store run as a program of its own, so that a test can kill it at any moment and look at what it left.
//
//   store_process_helper <root> execute
//     runs the plans of storeProcessMovePlans under an execution session of the rule "Crash check" and
//     prints "done <n>" whenever a file's log was recorded (n: the run's logs so far), then "finished";
//   store_process_helper <root> prepare <count>
//     moves <count> new files from Downloads to Sorted as one finished batch and exits;
//   store_process_helper <root> transfer <count> <stop>
//     moves <count> new files from Downloads to Sorted as one background batch, prints "batch <id>", and
//     halts for good before its <stop>th file move, to be killed there;
//   store_process_helper <root> background <count> <kill>
//     files <count> new files "bulk-0001.pdf" … from Downloads into Documents/PDF by one background
//     application, and kills itself (SIGKILL) as it begins to move file <kill>. Just before every 40th
//     file (the 7th, the 47th, …) moves, a stranger's file takes its place, so it lands under a numbered name;
//   store_process_helper <root> undo <count> [<stop>]
//     undoes the latest batch once the history holds <count> logs, printing "undone <n>" (the logs that
//     can be redone) whenever the history changes, then "done". With <stop>, the walk halts for good
//     before its <stop>th file move, to be killed there.

#include "store/support_store_process.h"

#include "store/continue_in.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>

namespace {

int execute(QCoreApplication &app, ZavikStore &store, const QString &root)
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Crash check");
    const QList<OrganizationPlan> plans = storeProcessMovePlans(root, rule);
    const qsizetype logsBefore = store.logs().size();
    QObject::connect(&store, &ZavikStore::logsChanged, &store, [&store, logsBefore] {
        std::printf("done %lld\n", static_cast<long long>(store.logs().size() - logsBefore));
        std::fflush(stdout);
    });
    store.runRuleExecution(rule, plans, PlanConflictDetector::Strategy::autoRename);
    zavik::continueIn(&store, store.ruleExecutionTask()->future, [&app] {
        std::puts("finished");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

// Moves of <count> new files "f0000.txt" … from Downloads to Sorted; none when a file cannot be written.
QList<OrganizationPlan> downloadsToSorted(const QString &root, int count)
{
    const QDir home(QDir(root).filePath(QStringLiteral("home")));
    home.mkpath(QStringLiteral("Sorted"));
    QList<OrganizationPlan> plans;
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("f%1.txt").arg(n, 4, 10, QLatin1Char('0'));
        QFile file(home.filePath(QStringLiteral("Downloads/") + name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(name.toUtf8());
        OrganizationPlan plan;
        plan.file.url = plan.sourceURL = QUrl::fromLocalFile(file.fileName());
        plan.file.name = name;
        plan.destinationURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("Sorted/") + name));
        plans.append(plan);
    }
    return plans;
}

int transfer(QCoreApplication &app, ZavikStore &store, const QString &root, int count)
{
    const QList<OrganizationPlan> plans = downloadsToSorted(root, count);
    if (plans.isEmpty()) return 2;
    const auto snapshot = store.snapshotStore().createSnapshot(plans);
    if (!snapshot) return 3;
    const QUuid batch = QUuid::createUuid();
    store.beginOperationBatch(batch, snapshot->id, OperationExecutionOrigin::background, count, {});
    std::printf("batch %s\n", qPrintable(batch.toString(QUuid::WithoutBraces)));
    std::fflush(stdout);
    (void)store.applyPlansByExecutionRoute(plans, snapshot->id, batch, OperationExecutionOrigin::background);
    return app.exec();
}

QString bulkName(int n)
{
    return QStringLiteral("bulk-%1.pdf").arg(n, 4, 10, QLatin1Char('0'));
}

// The background road as a burst of new files takes it: records read from disk, one application.
int background(QCoreApplication &app, ZavikStore &store, const QString &root, int count)
{
    const QDir home(QDir(root).filePath(QStringLiteral("home")));
    home.mkpath(QStringLiteral("Documents/PDF"));
    const QUrl downloads = QUrl::fromLocalFile(home.filePath(QStringLiteral("Downloads")));
    OrganizationRule rule;
    rule.name = QStringLiteral("PDFs");
    QList<OrganizationPlan> plans;
    for (int n = 1; n <= count; ++n) {
        const QString name = bulkName(n);
        QFile file(home.filePath(QStringLiteral("Downloads/") + name));
        if (!file.open(QIODevice::WriteOnly)) return 2;
        file.write("%PDF-1.4 " + name.toUtf8());
        file.close();
        const auto record = store.scanner().record(QUrl::fromLocalFile(file.fileName()), downloads, false, false);
        if (!record) return 2;
        OrganizationPlan plan;
        plan.file = *record;
        plan.sourceURL = record->url;
        plan.destinationURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("Documents/PDF/") + name));
        plan.rule = rule;
        // The folders were made moments ago; the guard for new folders would hold every plan back.
        plan.allowsProtectedExecution = true;
        plans.append(plan);
    }
    (void)store.applyBackgroundPlans(plans);
    return app.exec();
}

int prepare(ZavikStore &store, const QString &root, int count)
{
    const QList<OrganizationPlan> plans = downloadsToSorted(root, count);
    if (plans.isEmpty()) return 2;
    const QUuid snapshot = QUuid::createUuid();
    const QUuid batch = QUuid::createUuid();
    store.beginOperationBatch(batch, snapshot, OperationExecutionOrigin::manual, count, {});
    const auto logs = store.organizer().apply(plans, snapshot, batch);
    if (!logs) return 3;
    store.recordOperationLogs(*logs, OperationExecutionOrigin::manual, batch);
    store.updateOperationBatch(batch, OperationBatchStatus::completed, count, 0, 0, std::nullopt);
    store.saveState();
    store.prepareForTermination();
    return 0;
}

int undo(ZavikStore &store, int count)
{
    if (!waitForLoggedHistory(store, count)) return 4;
    QTextStream out(stdout);
    QObject::connect(&store, &ZavikStore::logsChanged, [&store, &out] {
        out << "undone " << std::ranges::count_if(store.logs(), &OperationLog::canRedo) << Qt::endl;
    });
    store.undoLast();
    if (!QTest::qWaitFor([&store] { return !store.isUndoRedoInFlight(); }, 600'000)) return 5;
    store.prepareForTermination();
    out << "done" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(2);
    const bool counted = mode == QStringLiteral("prepare") || mode == QStringLiteral("undo");
    const bool stopped =
        arguments.size() == 5 && (mode == QStringLiteral("undo") || mode == QStringLiteral("transfer"));
    const bool killed = arguments.size() == 5 && mode == QStringLiteral("background");
    if (!(arguments.size() == 3 && mode == QStringLiteral("execute")) && !(arguments.size() == 4 && counted) &&
        !stopped && !killed) {
        std::fputs("usage: store_process_helper <root> execute | prepare <count> | undo <count> [<stop>] | "
                   "transfer <count> <stop> | background <count> <kill>\n",
                   stderr);
        return 2;
    }
    const QString root = arguments.at(1);
    ZavikStoreDependencies dependencies = persistentStoreDependencies(root);
    if (killed) {
        dependencies.fileFaults = [filed = QDir(root).filePath(QStringLiteral("home/Documents/PDF/")),
                                   kill = bulkName(arguments.at(4).toInt())](zavik::FileManager::Step step,
                                                                             const QString &path) {
            if (step != zavik::FileManager::Step::rename) return 0;
            const QString name = QFileInfo(path).fileName();
            if (name == kill) ::raise(SIGKILL);
            const QString stranger = filed + name;
            if (name.mid(5, 4).toInt() % 40 == 7 && !QFile::exists(stranger)) {
                QFile file(stranger);
                if (file.open(QIODevice::WriteOnly)) file.write("a stranger's file");
            }
            return 0;
        };
    }
    if (stopped) {
        // Every copy of the hook counts on one counter: the stop is the stop-th move of the process.
        dependencies.fileFaults = [moves = std::make_shared<std::atomic<int>>(0),
                                   stop = arguments.at(4).toInt()](zavik::FileManager::Step step, const QString &) {
            if (step == zavik::FileManager::Step::rename && ++*moves == stop) std::promise<void>().get_future().wait();
            return 0;
        };
    }
    ZavikStore store(std::move(dependencies));
    store.startUp();
    if (mode == QStringLiteral("execute")) return execute(app, store, root);
    const int count = arguments.at(3).toInt();
    if (mode == QStringLiteral("transfer")) return transfer(app, store, root, count);
    if (mode == QStringLiteral("background")) return background(app, store, root, count);
    return mode == QStringLiteral("prepare") ? prepare(store, root, count) : undo(store, count);
}

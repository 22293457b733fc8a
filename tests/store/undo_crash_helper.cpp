// Prepares a finished batch of moves, or undoes the latest one printing its progress, in a store below
// the folder given; the crash test kills it half-way through an undo.
//   undo_crash_helper ROOT prepare COUNT
//   undo_crash_helper ROOT undo COUNT
#include "store/support_persistent_store.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Gives 2 when a source file cannot be created (home/Downloads must exist by then, as only Sorted
// is made here) and 3 when the moves yield no logs. The batch is opened before the moves and
// marked completed once their logs are recorded; the state is then saved so that a later undo run
// on the same root finds it.
int prepare(ZavikStore &store, const QString &root, int count)
{
    const QDir home(QDir(root).filePath(QStringLiteral("home")));
    home.mkpath(QStringLiteral("Sorted"));
    QList<OrganizationPlan> plans;
    for (int n = 0; n < count; ++n) {
        // Padded to four digits: 7 gives f0007.txt.
        const QString name = QStringLiteral("f%1.txt").arg(n, 4, 10, QLatin1Char('0'));
        QFile file(home.filePath(QStringLiteral("Downloads/") + name));
        if (!file.open(QIODevice::WriteOnly)) return 2;
        file.write(name.toUtf8());
        OrganizationPlan plan;
        plan.file.url = plan.sourceURL = QUrl::fromLocalFile(file.fileName());
        plan.file.name = name;
        plan.destinationURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("Sorted/") + name));
        plans.append(plan);
    }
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
    // The history comes from an earlier prepare run, so nothing is undone until `count` logs are
    // there; otherwise the exit code is 4.
    if (!waitForLoggedHistory(store, count)) return 4;
    QTextStream out(stdout);
    // Qt::endl flushes each line, so a process reading the output has the progress even if this
    // one is killed right after. The number is how many logs can be redone at that moment.
    QObject::connect(&store, &ZavikStore::logsChanged, [&store, &out] {
        out << "undone " << std::ranges::count_if(store.logs(), &OperationLog::canRedo) << Qt::endl;
    });
    store.undoLast();
    // The wait keeps the event loop running while the undo is in flight, for at most 600,000 ms
    // (ten minutes), then gives up with 5.
    if (!QTest::qWaitFor([&store] { return !store.isUndoRedoInFlight(); }, 600'000)) return 5;
    store.prepareForTermination();
    out << "done" << Qt::endl;
    return 0;
}

} // namespace

// Any word but prepare in the second argument means undo; a COUNT that is no number becomes 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) return 1;
    const QString root = arguments.at(1);
    const int count = arguments.at(3).toInt();
    ZavikStore store(persistentStoreDependencies(root));
    store.startUp();
    return arguments.at(2) == QStringLiteral("prepare") ? prepare(store, root, count) : undo(store, count);
}

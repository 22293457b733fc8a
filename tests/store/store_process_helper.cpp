// A store run as a program of its own, so that a test can kill it at any moment and look at what it left.
//
//   store_process_helper <root> execute
//
// runs the plans of storeProcessMovePlans under an execution session of the rule "Crash check" and
// prints "done <n>" whenever a file's log was recorded (n: the run's logs so far), then "finished".

#include "store/support_store_process.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || arguments[2] != QStringLiteral("execute")) {
        std::fputs("usage: store_process_helper <root> execute\n", stderr);
        return 2;
    }
    const QString root = arguments[1];
    ZavikStore store(persistentStoreDependencies(root));
    store.startUp();

    OrganizationRule rule;
    rule.name = QStringLiteral("Crash check");
    const QList<OrganizationPlan> plans = storeProcessMovePlans(root, rule);
    const qsizetype logsBefore = store.logs().size();
    QObject::connect(&store, &ZavikStore::logsChanged, &store, [&store, logsBefore] {
        std::printf("done %lld\n", static_cast<long long>(store.logs().size() - logsBefore));
        std::fflush(stdout);
    });
    store.runRuleExecution(rule, plans, PlanConflictDetector::Strategy::autoRename);
    QFuture<void> ended = store.ruleExecutionTask()->future;
    ended.then(&store, [&app] {
        std::puts("finished");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

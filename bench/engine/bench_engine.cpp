// Plan building over a large scan: 100,000 file records in 200 watched folders against 30 rules that mix
// every cheap condition kind, two pattern rules and condition groups. Prints file × rule evaluations per
// second and milliseconds per 100,000 records, next to the cost of the per-file evaluation contexts
// alone, measured in the same run. Build in Release.

#include "engine/rule_engine.h"
#include "engine_workload.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<FileRecord> files = bench::makeFiles();
    const QList<OrganizationRule> rules = bench::makeRules();
    const QList<ExclusionRule> exclusions = bench::makeExclusions();
    const RuleEngine engine({}, {}, {}, ZavikLanguage::english, [] { return bench::workloadNow(); });

    // Baseline: the per-file evaluation contexts alone.
    QElapsedTimer timer;
    timer.start();
    qsizetype pathLength = 0;
    for (const FileRecord &file : files)
        pathLength += engine.evaluationContext(file).standardizedPath.size();
    const double contextMs = double(timer.nsecsElapsed()) / 1e6;

    double bestMs = 0;
    qsizetype planCount = 0;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        const QList<OrganizationPlan> plans = engine.buildPlans(files, rules, exclusions, false, false);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0 || ms < bestMs) bestMs = ms;
        planCount = plans.size();
    }

    const double evaluations = double(files.size()) * double(rules.size());
    std::printf("files %lld, rules %lld, plans %lld%s\n", static_cast<long long>(files.size()),
                static_cast<long long>(rules.size()), static_cast<long long>(planCount),
                planCount >= RuleEngine::planCap ? " (cap reached: not every file was evaluated)" : "");
    std::printf("buildPlans: %.1f ms per 100,000 records (best of 5), %.2f million file x rule evaluations/s\n",
                bestMs * 100000.0 / double(files.size()), evaluations / (bestMs / 1000.0) / 1e6);
    std::printf("evaluation contexts alone: %.1f ms; buildPlans / contexts = %.2f (checksum %lld)\n", contextMs,
                bestMs / contextMs, static_cast<long long>(pathLength));
    std::printf("target: 100,000 records x 30 rules under 1000 ms: %s\n", bestMs < 1000.0 ? "met" : "NOT met");
    return 0;
}

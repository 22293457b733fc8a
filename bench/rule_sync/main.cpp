// Rule sync at a large user's scale: 1,000 rules of about ten conditions and steps each, 1,000 global
// exclusions, 20,000 tombstones. Recording an idle save and a one-rule edit must stay well under a frame;
// a merge (with the content check and the encoding of what it would write) is held against the baseline
// of decoding and encoding the same document, measured in the same run.

#include "bench_report.h"
#include "sync/rule_sync_merger.h"

#include <QCoreApplication>

using namespace zavik;

namespace {

constexpr int ruleCount = 1'000;
constexpr int exclusionCount = 1'000;
constexpr int tombstoneCount = 20'000;

const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

OrganizationRule benchRule(int number)
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Rule %1").arg(number);
    rule.conditionValue = QStringLiteral("pdf");
    for (int i = 0; i < 5; ++i) {
        RuleCondition condition;
        condition.kind = RuleConditionKind::nameContains;
        condition.value = QStringLiteral("part-%1-%2").arg(number).arg(i);
        rule.additionalConditions.append(condition);
    }
    RuleConditionGroup group;
    group.conditions.first().value = QStringLiteral("scan");
    rule.conditionGroups = {group};
    for (int i = 0; i < 3; ++i) {
        RuleActionStep step;
        step.kind = RuleActionKind::assignLocalTag;
        step.value = QStringLiteral("Tag %1").arg(i);
        rule.actionSteps.append(step);
    }
    ExclusionRule own;
    own.value = QStringLiteral("tmp");
    rule.exclusions = {own};
    return rule;
}

struct Workload {
    QList<OrganizationRule> rules;
    QList<ExclusionRule> exclusions;
    RuleSyncConfiguration configuration;
};

Workload makeWorkload()
{
    Workload workload;
    for (int i = 0; i < ruleCount; ++i)
        workload.rules.append(benchRule(i));
    for (int i = 0; i < exclusionCount; ++i)
        workload.exclusions.append(ExclusionRule{QUuid::createUuid(), true, ExclusionKind::folderPath,
                                                 QStringLiteral("/home/user/Private/%1").arg(i)});
    workload.configuration.hasCompletedInitialMerge = true;
    workload.configuration.ensureMetadata(workload.rules, workload.exclusions, start);
    for (int i = 0; i < tombstoneCount; ++i)
        workload.configuration.deletedRules.insert(uuidText(QUuid::createUuid()), start.addSecs(-i));
    return workload;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Workload local = makeWorkload();

    RuleSyncConfiguration configuration = local.configuration;
    const double idle = bench::bestOfThree(
        [&] { configuration.recordLocalChanges(local.rules, local.rules, local.exclusions, local.exclusions, start); });
    bench::report("recordLocalChanges, nothing changed", idle, " ms", "< 2 ms", idle < 2);

    QList<OrganizationRule> edited = local.rules;
    edited[ruleCount / 2].name += QStringLiteral(" (edited)");
    const double oneEdit = bench::bestOfThree([&] {
        configuration.recordLocalChanges(local.rules, edited, local.exclusions, local.exclusions, start.addSecs(60));
    });
    bench::report("recordLocalChanges, one rule edited", oneEdit, " ms", "< 2 ms", oneEdit < 2);

    // The remote side: the same state a minute later on another device, with one rule changed there.
    RuleSyncConfiguration remoteConfiguration = local.configuration;
    remoteConfiguration.deviceID = QUuid::createUuid();
    remoteConfiguration.ruleModifiedAt[uuidText(edited.at(ruleCount / 2).id)] = start.addSecs(60);
    const RuleSyncDocument remote =
        RuleSyncMerger::document(edited, local.exclusions, remoteConfiguration, start.addSecs(60));
    const QByteArray remoteBytes = jsonBytes(remote.toJson());

    // An idle pass stops after the content check; a pass with news also encodes what it writes.
    qsizetype written = 0;
    const auto merged = [&] {
        return RuleSyncMerger::merge(local.rules, local.exclusions, local.configuration, remote, start.addSecs(120));
    };
    const double idlePass = bench::bestOfThree([&] { written += merged().document.hasSameContent(remote); });
    const double writingPass = bench::bestOfThree([&] {
        const auto result = merged();
        written += result.document.hasSameContent(remote) + jsonBytes(result.document.toJson()).size();
    });
    const double baseline = bench::bestOfThree([&] {
        const auto decoded = decodeRecord<RuleSyncDocument>(remoteBytes, QStringLiteral("RuleSyncDocument"));
        if (decoded) written += jsonBytes(decoded->toJson()).size();
    });
    bench::report("merge and content check", idlePass, " ms", "< 50 ms", idlePass < 50);
    bench::report("merge, content check and encoding", writingPass, " ms", "< 50 ms", writingPass < 50);
    std::printf("decode and encode baseline: %.2f ms (document of %lld bytes)\n", baseline,
                static_cast<long long>(remoteBytes.size()));
    const double ratio = baseline > 0 ? writingPass / baseline : 0;
    bench::report("merge, check and encoding against the baseline", ratio, "x", "<= 3x", ratio <= 3);
    return written > 0 ? 0 : 1;
}

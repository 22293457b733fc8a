/*
 * Writes rules and exclusions into a package and reads one back, either as a preview that only
 * counts or as an import that merges it into the store. Both compare names by the key from
 * ruleNameKey, so the preview's duplicate count is what skipSameName would leave out of the same
 * lists. An import puts its new lists in place before it refreshes the plans and saves.
 */
#include "store/zavik_store.h"

#include "engine/rule_name_key.h"
#include "engine/rule_package_codec.h"
#include "model/zavik_localizer.h"

namespace {

QSet<QString> nameKeys(const QList<OrganizationRule> &rules)
{
    QSet<QString> keys;
    for (const OrganizationRule &rule : rules)
        keys.insert(ruleNameKey(rule.name));
    keys.remove(QString()); // an empty key is never the same name as anything
    return keys;
}

// A rule whose name gives an empty key is never taken, so an import neither skips nor replaces it.
bool isTaken(const OrganizationRule &rule, const QSet<QString> &takenKeys)
{
    const QString key = ruleNameKey(rule.name);
    return !key.isEmpty() && takenKeys.contains(key);
}

} // namespace

QByteArray ZavikStore::exportedRulePackageData(const std::optional<QSet<QUuid>> &ruleIDs, bool includeExclusions) const
{
    verifyStoreThread("exportedRulePackageData");
    QList<OrganizationRule> rules;
    // No set at all exports every rule, while an empty set exports none. The package keeps the
    // store's order.
    for (const OrganizationRule &rule : m_rules)
        if (!ruleIDs || ruleIDs->contains(rule.id)) rules.append(rule);
    return RulePackageCodec::encode(rules, includeExclusions ? m_exclusions : QList<ExclusionRule>(),
                                    m_dependencies.now());
}

zavik::Decoded<RuleImportPreview> ZavikStore::previewRulePackageImport(const QByteArray &bytes) const
{
    verifyStoreThread("previewRulePackageImport");
    auto package = RulePackageCodec::decode(bytes);
    if (!package) return std::unexpected(package.error());
    const QSet<QString> existing = nameKeys(m_rules);
    RuleImportPreview preview;
    preview.ruleCount = package->rules.size();
    preview.exclusionCount = package->exclusions.size();
    for (const OrganizationRule &rule : package->rules) {
        // Only the store's names count: two package rules sharing a name the store lacks add
        // nothing here.
        if (isTaken(rule, existing)) ++preview.duplicateNameCount;
        if (auto steps = RulePackageCodec::riskySteps(rule); !steps.isEmpty())
            preview.riskyRules.append({rule.name, std::move(steps)});
    }
    return preview;
}

zavik::Decoded<RuleImportResult> ZavikStore::importRulePackage(const QByteArray &bytes,
                                                               RuleImportConflictStrategy strategy)
{
    verifyStoreThread("importRulePackage");
    auto package = RulePackageCodec::decode(bytes);
    // A package that cannot be decoded returns before any list is touched.
    if (!package) return std::unexpected(package.error());
    // Not extended while choosing, so same-named rules within the package are all imported if the
    // store lacks that name.
    const QSet<QString> existing = nameKeys(m_rules);

    QList<OrganizationRule> chosen;
    if (strategy == RuleImportConflictStrategy::skipSameName) {
        for (const OrganizationRule &rule : package->rules)
            if (!isTaken(rule, existing)) chosen.append(rule);
    } else {
        chosen = package->rules;
    }
    if (strategy == RuleImportConflictStrategy::replaceExisting) {
        // Replaced rules lose their place: a store with A, B and a package with A end as B, then
        // the imported A.
        const QSet<QString> replaced = nameKeys(package->rules);
        QList<OrganizationRule> kept;
        for (const OrganizationRule &rule : m_rules)
            if (!isTaken(rule, replaced)) kept.append(rule);
        // Must come before m_rules is read again below, or the replaced rules would return beside
        // their successors.
        replaceRules(std::move(kept));
    }

    const QString fallbackName = ZavikLocalizer::phrase(QStringLiteral("导入规则"), m_appLanguage);
    const QString importedSuffix = ZavikLocalizer::phrase(QStringLiteral("导入"), m_appLanguage);
    // Only importAll can put a package rule beside a store rule of the same name, so only there is
    // the suffix asked for.
    const bool appendSuffix = strategy == RuleImportConflictStrategy::importAll;
    QList<OrganizationRule> rules = m_rules;
    for (const OrganizationRule &rule : chosen)
        rules.append(RulePackageCodec::withoutUnattendedRisk(
            RulePackageCodec::copyForImport(rule, appendSuffix, fallbackName, importedSuffix)));
    // Exclusions are added under every strategy, with no comparison to those already present.
    QList<ExclusionRule> exclusions = m_exclusions;
    for (const ExclusionRule &exclusion : package->exclusions)
        exclusions.append(RulePackageCodec::copyExclusionForImport(exclusion));

    // Counts the rules chosen, not those in the package: five rules with two names taken give 3
    // under skipSameName.
    const RuleImportResult result{chosen.size(), package->exclusions.size()};
    replaceRules(std::move(rules));
    replaceExclusions(std::move(exclusions));
    refreshPlans();
    saveState();
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已导入 %d 条规则和 %d 条排除"), m_appLanguage,
                                            {result.ruleCount, result.exclusionCount}));
    return result;
}

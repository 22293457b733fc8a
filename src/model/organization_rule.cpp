/*
 * Lists and judges the actions of a rule, supplies the starter rules and carries rules to and from
 * JSON. The risk test looks at the primary action and the further steps alike, and the JSON reader
 * applies it to fill in a missing background switch. Starter rules are built on first request and
 * kept in a map shared by all threads behind a lock; the other functions hold no shared state.
 */
#include "model/organization_rule.h"

#include "model/desktop_screenshot_names.h"
#include "model/file_category_name.h"
#include "model/zavik_localizer.h"

#include <map>
#include <mutex>

using namespace zavik;

QList<RuleActionKind> OrganizationRule::allActionKinds() const
{
    // The primary action is stored apart from the steps, so it is put in first. Repeated kinds are
    // kept: a move followed by two tag steps gives three entries.
    QList<RuleActionKind> kinds{actionKind};
    for (const RuleActionStep &step : actionSteps)
        kinds.append(step.kind);
    return kinds;
}

bool OrganizationRule::hasHighRiskBackgroundAction() const
{
    // One high-risk step is enough, even when the primary action is not. `any_of` returns a plain
    // bool, so passing it the temporary list leaves nothing dangling.
    return std::ranges::any_of(allActionKinds(), isHighRisk);
}

bool OrganizationRule::legacyBackgroundExecutionDefault(RuleActionKind kind, const QList<RuleActionStep> &steps)
{
    // The opposite of the test above, on loose values instead of a rule; keep the two in step.
    // With no steps `none_of` is true, so the primary kind alone decides.
    return !isHighRisk(kind) && std::ranges::none_of(steps, [](const RuleActionStep &step) { return isHighRisk(step.kind); });
}

namespace {

// The words the desktop's screenshots are named with in `language`, then in English, which many desktops
// keep whatever the language.
QString starterScreenshotKeywords(ZavikLanguage language)
{
    // Words of the chosen language keep their place and English ones are added only if absent:
    // "A", "B" with English "B", "C" gives "A, B, C". For English itself the loop adds nothing.
    QStringList keywords = desktopScreenshotNames(language);
    for (const QString &english : desktopScreenshotNames(ZavikLanguage::english))
        if (!keywords.contains(english)) keywords.append(english);
    return keywords.join(QStringLiteral(", "));
}

QList<OrganizationRule> makeStarterRules(ZavikLanguage language)
{
    // Stored as written from then on: a later change of language leaves the user's rules alone.
    const auto starter = [language](const QString &name, RuleConditionKind conditionKind, const QString &conditionValue,
                                    const QString &destination) {
        // Fields not set below keep the struct's defaults, so a starter rule is enabled, has no
        // further steps and gets its own new id.
        OrganizationRule rule;
        // Only the name is translated here. The condition value and destination are stored as
        // passed, so callers translate a folder themselves and leave stored values such as "pdf"
        // alone.
        rule.name = ZavikLocalizer::phrase(name, language);
        rule.conditionKind = conditionKind;
        rule.conditionValue = conditionValue;
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = destination;
        return rule;
    };
    const auto folder = [language](const QString &source) { return ZavikLocalizer::phrase(source, language); };
    return QList<OrganizationRule>{
        starter(QStringLiteral("截图归入图片"), RuleConditionKind::nameContains, starterScreenshotKeywords(language),
                folder(QStringLiteral("图片/截图"))),
        starter(QStringLiteral("PDF 归入文档"), RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                folder(QStringLiteral("文档/PDF"))),
        // The condition holds the category's stored value, the same in every language; its folder is named
        // as every category folder the program makes.
        starter(QStringLiteral("压缩包集中归档"), RuleConditionKind::category, zavik::rawValue(FileCategory::archives),
                categoryName(FileCategory::archives, language)),
    };
}

} // namespace

const QList<OrganizationRule> &OrganizationRule::starterRules(ZavikLanguage language)
{
    static std::mutex lock;
    // A `std::map` does not move its entries when others are inserted, so references returned
    // earlier stay valid once a second language is added. A container that relocates its elements
    // would break them.
    static std::map<ZavikLanguage, QList<OrganizationRule>> built;
    // The resolved language is the key, so different requests that resolve to one language share
    // an entry and its rule ids.
    const ZavikLanguage resolved = ZavikLocalizer::resolvedLanguage(language);
    // Held across lookup, building and insertion, so two first callers cannot build separate lists
    // with different ids. The mutex is not recursive: `makeStarterRules` must not call back into
    // this function. Callers read the result after the lock is released, so entries must not be
    // altered once inserted.
    const std::lock_guard guard(lock);
    auto found = built.find(resolved);
    if (found == built.end()) found = built.emplace(resolved, makeStarterRules(resolved)).first;
    return found->second;
}

QJsonObject OrganizationRule::toJson() const
{
    // A new field needs a line here, one in `fromJson` and a place in `fields()`.
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("isEnabled"), isEnabled)
        .set(QStringLiteral("isPinnedToMenuBar"), isPinnedToMenuBar)
        .set(QStringLiteral("conditionKind"), conditionKind)
        .set(QStringLiteral("conditionValue"), conditionValue)
        .set(QStringLiteral("isConditionNegated"), isConditionNegated)
        .set(QStringLiteral("matchMode"), matchMode)
        .set(QStringLiteral("additionalConditions"), additionalConditions)
        .set(QStringLiteral("conditionGroups"), conditionGroups)
        .set(QStringLiteral("actionKind"), actionKind)
        .set(QStringLiteral("actionValue"), actionValue)
        .set(QStringLiteral("actionSteps"), actionSteps)
        .set(QStringLiteral("exclusions"), exclusions)
        .set(QStringLiteral("conflictStrategy"), conflictStrategy)
        .set(QStringLiteral("allowsBackgroundExecution"), allowsBackgroundExecution)
        .set(QStringLiteral("backgroundExecutionPolicy"), backgroundExecutionPolicy)
        .set(QStringLiteral("allowsProjectFiles"), allowsProjectFiles)
        .object();
}

Decoded<OrganizationRule> OrganizationRule::fromJson(const QJsonObject &object)
{
    // Name, condition kind and value, and action kind and value are required, as no default could
    // stand in for what the rule does. A record without the other keys still reads.
    RecordReader reader(object, QStringLiteral("OrganizationRule"));
    OrganizationRule rule; // a missing id keeps the fresh one made here
    reader.optional(QStringLiteral("id"), rule.id);
    reader.required(QStringLiteral("name"), rule.name);
    reader.optional(QStringLiteral("isEnabled"), rule.isEnabled);
    reader.optional(QStringLiteral("isPinnedToMenuBar"), rule.isPinnedToMenuBar);
    reader.required(QStringLiteral("conditionKind"), rule.conditionKind);
    reader.required(QStringLiteral("conditionValue"), rule.conditionValue);
    reader.optional(QStringLiteral("isConditionNegated"), rule.isConditionNegated);
    reader.optional(QStringLiteral("matchMode"), rule.matchMode);
    reader.optional(QStringLiteral("additionalConditions"), rule.additionalConditions);
    reader.optional(QStringLiteral("conditionGroups"), rule.conditionGroups);
    reader.required(QStringLiteral("actionKind"), rule.actionKind);
    reader.required(QStringLiteral("actionValue"), rule.actionValue);
    reader.optional(QStringLiteral("actionSteps"), rule.actionSteps);
    reader.optional(QStringLiteral("exclusions"), rule.exclusions);
    reader.optional(QStringLiteral("conflictStrategy"), rule.conflictStrategy);
    // Must follow the reading of `actionKind` and `actionSteps`, from which the default is judged.
    // The `failed()` test keeps a failed read from being treated as a missing key. A record
    // without the key but with a high-risk step gets false, although the struct's default is true.
    if (!reader.optional(QStringLiteral("allowsBackgroundExecution"), rule.allowsBackgroundExecution) && !reader.failed())
        rule.allowsBackgroundExecution = legacyBackgroundExecutionDefault(rule.actionKind, rule.actionSteps);
    reader.optional(QStringLiteral("backgroundExecutionPolicy"), rule.backgroundExecutionPolicy);
    reader.optional(QStringLiteral("allowsProjectFiles"), rule.allowsProjectFiles);
    return reader.finish(std::move(rule));
}

/*
 * Decides whether a file meets a rule, a condition group or an exclusion. Each condition first
 * gets a three-way verdict, which is then turned into yes or no with negation applied, and groups
 * and rules combine those answers by their all or any mode. The matching path stops as soon as the
 * answer is known, while explain evaluates everything to show each outcome. Both paths must
 * combine results alike, or the explanation would contradict the match. Most text tests compare
 * values folded beforehand with folded fields of the context, so no case handling happens here.
 */
#include "engine/rule_engine.h"

#include "engine/rule_pattern.h"
#include "model/byte_count_text.h"
#include "model/standardized_path.h"

using zavik::engine::PatternMatch;
using zavik::engine::rulePatternMatch;

namespace {

constexpr double msecsPerDay = 86400000.0;

// Stops at the first value that passes; an empty list gives false.
template <typename Test> bool anyValue(const QStringList &values, Test test)
{
    for (const QString &value : values)
        if (test(QStringView(value))) return true;
    return false;
}

// One value inside one tag is enough, and it may be any part of it: "work" is found in "homework".
// The comparison is exact, so both sides must be folded the same way.
bool anyTagContains(const QStringList &tags, const QStringList &values)
{
    return anyValue(values, [&](QStringView value) {
        for (const QString &tag : tags)
            if (QStringView(tag).contains(value)) return true;
        return false;
    });
}

} // namespace

// Leaves negation to the caller. A miss becomes a match when the condition is negated, but
// undecidable never does, so it is the verdict for a condition that cannot be judged.
RuleEngine::Verdict RuleEngine::conditionVerdict(const FileRecord &file, const FileEvaluationContext &context,
                                                 const CompiledCondition &condition) const
{
    using Kind = RuleConditionKind;
    const Kind kind = condition.condition.kind;
    // Must come before the check for missing values, since this kind is decided by the context
    // alone.
    if (kind == Kind::isDuplicateFile) return context.isDuplicate ? Verdict::hit : Verdict::miss;
    // With a plain miss, a negated condition without values would match every file.
    if (condition.values.isEmpty()) return Verdict::undecidable;

    const QStringList &values = condition.foldedValues;
    const auto hit = [](bool found) { return found ? Verdict::hit : Verdict::miss; };
    switch (kind) {
    case Kind::fileExtension:
        return hit(anyValue(values, [&](QStringView v) { return v == context.foldedExtension; }));
    case Kind::nameEquals:
        return hit(anyValue(values, [&](QStringView v) { return v == context.foldedName; }));
    case Kind::nameContains:
        return hit(anyValue(values, [&](QStringView v) { return QStringView(context.foldedName).contains(v); }));
    case Kind::nameBeginsWith:
        return hit(anyValue(values, [&](QStringView v) { return QStringView(context.foldedName).startsWith(v); }));
    case Kind::nameEndsWith:
        return hit(anyValue(values, [&](QStringView v) { return QStringView(context.foldedName).endsWith(v); }));
    case Kind::nameMatchesRegex: {
        // A pattern that gave up on this name, like one that does not compile, says nothing about it, so
        // neither the condition nor its negation holds, unless another pattern matches.
        bool gaveUp = condition.hasUnusableValue;
        // Expressions run on the composed name, not the folded one used by the other name tests. A
        // hit returns at once, so it outweighs an earlier pattern that gave up or an unusable
        // value.
        for (const QRegularExpression &expression : condition.regularExpressions) {
            const PatternMatch match = rulePatternMatch(expression, context.composedName);
            if (match == PatternMatch::hit) return Verdict::hit;
            gaveUp = gaveUp || match == PatternMatch::limitReached;
        }
        return gaveUp ? Verdict::undecidable : Verdict::miss;
    }
    case Kind::category:
        // Each wanted category is one bit. With positions 0 and 3 wanted the mask is 9, and a file
        // at position 3 tests bit 8 and hits. An unusable value turns a miss into undecidable, as
        // with patterns.
        if (condition.categoryMask & (1u << zavik::casePosition(file.category))) return Verdict::hit;
        return condition.hasUnusableValue ? Verdict::undecidable : Verdict::miss;
    case Kind::sourceApplication:
        // A file with no known source application is a miss, so a negated condition matches it.
        if (!context.foldedSourceApplication) return Verdict::miss;
        return hit(
            anyValue(values, [&](QStringView v) { return QStringView(*context.foldedSourceApplication).contains(v); }));
    case Kind::localTag:
        // Missing local tags also count as a miss, which lets the negated condition hold.
        return hit(context.foldedLocalTags && anyTagContains(*context.foldedLocalTags, values));
    case Kind::finderTag:
        return hit(anyTagContains(context.foldedFinderTags, values));
    case Kind::folderPathContains:
        // The parent directory's path is a prefix of the file's own path, so searching the latter
        // covers both.
        return hit(anyValue(values, [&](QStringView v) { return QStringView(context.foldedPath()).contains(v); }));
    case Kind::contentContains:
        // Without content the positive condition misses and its negation holds.
        if (!context.content) return Verdict::miss;
        return hit(anyValue(values, [&](QStringView v) { return QStringView(context.foldedContent()).contains(v); }));
    case Kind::largerThanMB:
    case Kind::smallerThanMB: {
        if (!condition.number) return Verdict::undecidable;
        // Dividing as double keeps fractions, so 1.5 MB is larger than 1. Both comparisons are
        // strict: a file of exactly 10 MB is neither larger nor smaller than 10.
        const double megabytes = double(file.byteSize) / ruleSizeBytesPerMegabyte;
        return hit(kind == Kind::largerThanMB ? megabytes > *condition.number : megabytes < *condition.number);
    }
    case Kind::modifiedWithinDays:
    case Kind::modifiedBeforeDays:
    case Kind::createdWithinDays:
    case Kind::createdBeforeDays: {
        if (!condition.number) return Verdict::undecidable;
        const bool created = kind == Kind::createdWithinDays || kind == Kind::createdBeforeDays;
        // Without a creation date neither "within" nor "before" can be judged, so their negations
        // must not match either.
        if (created && !context.createdMSecs) return Verdict::undecidable;
        const qint64 date = created ? *context.createdMSecs : context.modifiedMSecs;
        // At or after the cutoff (now − N days) is within; exactly at the cutoff is not before.
        const double age = double(nowMSecs() - date);
        // For 7 days the limit is 604,800,000 ms: an age of exactly that is within, and one
        // millisecond more is before. A date in the future gives a negative age, which is within
        // any limit of zero or more.
        const bool within = age <= *condition.number * msecsPerDay;
        return hit(kind == Kind::modifiedWithinDays || kind == Kind::createdWithinDays ? within : !within);
    }
    case Kind::isDuplicateFile:
        break;
    }
    return Verdict::miss;
}

// Applies the negation. An undecidable condition gives false whether it is negated or not.
bool RuleEngine::matches(const FileRecord &file, const FileEvaluationContext &context,
                         const CompiledCondition &condition) const
{
    switch (conditionVerdict(file, context, condition)) {
    case Verdict::hit:
        return !condition.condition.isNegated;
    case Verdict::miss:
        return condition.condition.isNegated;
    case Verdict::undecidable:
        break;
    }
    return false;
}

// One loop serves both modes by looking for the answer that settles the group. In any mode the
// first true returns true and running out gives false; in all mode the first false returns false
// and running out gives true.
bool RuleEngine::groupMatches(const FileRecord &file, const FileEvaluationContext &context,
                              const CompiledConditionGroup &group) const
{
    // Without this check an empty group in all mode would run out of conditions and count as
    // matched.
    if (group.conditions.isEmpty()) return false;
    const bool wanted = group.matchMode == RuleMatchMode::any;
    for (const CompiledCondition &condition : group.conditions)
        if (matches(file, context, condition) == wanted) return wanted;
    return !wanted;
}

// The rule's own conditions are tried before its groups, and each group counts as a single
// condition. An empty group fails a rule in all mode and is passed over in any mode. The rule's
// exclusions are not looked at, so callers test them separately.
bool RuleEngine::matches(const FileRecord &file, const FileEvaluationContext &context, const CompiledRule &rule) const
{
    if (rule.rule.matchMode == RuleMatchMode::all) {
        for (const CompiledCondition &condition : rule.conditions)
            if (!matches(file, context, condition)) return false;
        for (const CompiledConditionGroup &group : rule.conditionGroups)
            if (!groupMatches(file, context, group)) return false;
        return true;
    }
    for (const CompiledCondition &condition : rule.conditions)
        if (matches(file, context, condition)) return true;
    for (const CompiledConditionGroup &group : rule.conditionGroups)
        if (!group.conditions.isEmpty() && groupMatches(file, context, group)) return true;
    return false;
}

// Gives the same answer as groupMatches, but from results already recorded. The empty case needs
// its own check because all_of is true for an empty list.
bool RuleEngine::groupResult(RuleMatchMode matchMode, const QList<RuleConditionMatchResult> &conditions)
{
    if (conditions.isEmpty()) return false;
    const auto isMatch = [](const RuleConditionMatchResult &result) { return result.isMatch; };
    return matchMode == RuleMatchMode::any ? std::any_of(conditions.cbegin(), conditions.cend(), isMatch)
                                           : std::all_of(conditions.cbegin(), conditions.cend(), isMatch);
}

// One hit in any exclusion is enough, and there is no negation. Everything needed is in the
// context, so the file itself goes unused.
bool RuleEngine::matches(const FileRecord &, const FileEvaluationContext &context,
                         const QList<CompiledExclusion> &exclusions) const
{
    for (const CompiledExclusion &exclusion : exclusions) {
        switch (exclusion.kind) {
        case ExclusionKind::fileExtension:
            if (anyValue(exclusion.foldedValues, [&](QStringView v) { return v == context.foldedExtension; }))
                return true;
            break;
        case ExclusionKind::nameContains:
            if (anyValue(exclusion.foldedValues,
                         [&](QStringView v) { return QStringView(context.foldedName).contains(v); }))
                return true;
            break;
        case ExclusionKind::folderPath:
            // Uses the values as stored rather than the folded ones, since they are compared with
            // an unfolded path.
            if (liesUnderExcludedFolder(context, exclusion.values)) return true;
            break;
        }
    }
    return false;
}

// A file scanned through a linked watched folder is also looked for under the folder the link leads to.
bool RuleEngine::liesUnderExcludedFolder(const FileEvaluationContext &context, const QStringList &folderPaths) const
{
    const auto liesUnder = [&folderPaths](QStringView path) {
        return anyValue(folderPaths, [&](QStringView folder) { return zavik::isPathUnder(path, folder); });
    };
    if (liesUnder(context.standardizedPath)) return true;
    const QString &watched = context.monitoredFolderPath;
    // The link can be replaced only when the path really starts with the watched folder. For "/"
    // the cut below would also remove the separating slash.
    if (watched.isEmpty() || watched == u"/" || !zavik::isPathUnder(context.standardizedPath, watched)) return false;
    const QString resolved = resolvedWatchedFolderPath(watched);
    // The folder is not a link, so the second search would repeat the first.
    if (resolved == watched) return false;
    // Swaps the watched prefix for its target. With /w/link leading to /data/docs, the file
    // /w/link/x.pdf is tested as /data/docs/x.pdf, so excluding /data/docs catches it.
    return liesUnder(QString(resolved + context.standardizedPath.mid(watched.size())));
}

// Covers conditions and groups only: a file can be explained as matching and still be kept out by
// an exclusion.
RuleMatchExplanation RuleEngine::matchExplanation(const FileRecord &file, const PreparedRule &prepared) const
{
    return explain(file, prepared.compiled);
}

// Every condition is evaluated, also after the verdict is known, so each one shows its own outcome.
RuleMatchExplanation RuleEngine::explain(const FileRecord &file, const CompiledRule &rule) const
{
    const FileEvaluationContext context = evaluationContext(file);
    RuleMatchExplanation explanation;
    explanation.matchMode = rule.rule.matchMode;
    // One entry for each condition of the rule itself and one for each group, so the final verdict
    // weighs a whole group like a single condition.
    QList<bool> outcomes;
    for (int index = 0; index < rule.conditions.size(); ++index) {
        const CompiledCondition &condition = rule.conditions.at(index);
        const bool isMatch = matches(file, context, condition);
        explanation.conditions.append(RuleConditionMatchResult{index, condition.condition, isMatch});
        outcomes.append(isMatch);
    }
    for (int groupIndex = 0; groupIndex < rule.conditionGroups.size(); ++groupIndex) {
        const CompiledConditionGroup &group = rule.conditionGroups.at(groupIndex);
        // The match flag starts as false and is set below, once all the group's conditions have
        // been recorded.
        RuleConditionGroupMatchResult result{groupIndex, group.matchMode, {}, false};
        for (int index = 0; index < group.conditions.size(); ++index) {
            const CompiledCondition &condition = group.conditions.at(index);
            result.conditions.append(
                RuleConditionMatchResult{index, condition.condition, matches(file, context, condition)});
        }
        result.isMatch = groupResult(group.matchMode, result.conditions);
        outcomes.append(result.isMatch);
        explanation.groups.append(std::move(result));
    }
    // Agrees with the early-stopping version in the edge cases too: an empty group has added a
    // false, and with no outcomes at all any gives false and all gives true.
    explanation.isMatch = rule.rule.matchMode == RuleMatchMode::any
                              ? std::any_of(outcomes.cbegin(), outcomes.cend(), [](bool b) { return b; })
                              : std::all_of(outcomes.cbegin(), outcomes.cend(), [](bool b) { return b; });
    return explanation;
}

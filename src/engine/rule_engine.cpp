/*
 * Prepares both sides of a rule test so that they can be compared directly. On the rule side, raw
 * value text is cut at its separators, trimmed and then compiled into patterns, a number, category
 * bits or folded texts. On the file side, the constructor indexes contents, tags and duplicates by
 * path key, and an evaluation context looks a record up there by the same key. The context holds
 * pointers into those indexes, so the engine must outlive it. Copies of an engine share one locked
 * table of resolved folder paths until a copy asks for a fresh one.
 */
#include "engine/rule_engine.h"

#include "engine/engine_text.h"
#include "engine/plan_paths.h"
#include "engine/rule_pattern.h"
#include "model/canonical_text.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

#include <QMutex>

using zavik::engine::foldedText;
// Keys of every map and set are composed standardized paths, so that a decomposed name from one source
// finds the entry made from the composed name of another.
using zavik::engine::pathKey;

namespace {

// Moves two indexes inward past the dots at either end, so inner dots stay: "..tar.gz." becomes
// "tar.gz". A piece made of dots alone comes back empty, and splitValues then drops it.
QString strippedDots(QString piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && piece.at(begin) == QLatin1Char('.'))
        ++begin;
    while (end > begin && piece.at(end - 1) == QLatin1Char('.'))
        --end;
    return piece.mid(begin, end - begin);
}

// Where a pattern's values end: a comma or semicolon inside "[…]" or "{…}", or after a backslash, is part of
// the pattern ("^[a-z]{3,5}$" is one value); a line break always ends a value, so one unclosed bracket
// cannot swallow the patterns on the lines after it.
QList<qsizetype> patternSeparators(QStringView text)
{
    QList<qsizetype> positions;
    // The scan keeps two states: being inside a class, where braces and separators are plain
    // members, and the depth of open braces outside one. A separator counts when neither is open.
    bool inClass = false;
    int braces = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r') {
            positions.append(i);
            inClass = false;
            braces = 0;
        } else if (c == u'\\') {
            // The escaped character is skipped, so "\," or "\[" neither splits nor opens anything.
            // A line break after the backslash is not skipped, because it must still end the
            // value.
            if (i + 1 < text.size() && text.at(i + 1) != u'\n' && text.at(i + 1) != u'\r') ++i;
        } else if (inClass) {
            // A named class such as "[:alpha:]" closes with its own bracket, not the class's.
            if (c == u'[' && i + 1 < text.size() && text.at(i + 1) == u':') {
                const qsizetype end = text.indexOf(u":]", i + 2);
                // Lands on the closing bracket of the named class, and the loop's own increment
                // then steps past it. Without a ":]" further on, the "[" is taken as an ordinary
                // member.
                if (end >= 0) i = end + 1;
            } else if (c == u']') {
                inClass = false;
            }
        } else if (c == u'[') {
            inClass = true;
            // A bracket right after the opening one (or after "^") is a member, not the end.
            if (i + 1 < text.size() && text.at(i + 1) == u'^') ++i;
            // In "[],]" the first "]" is skipped as a member, so the comma is still inside the
            // class and the last "]" closes it.
            if (i + 1 < text.size() && text.at(i + 1) == u']') ++i;
        } else if (c == u'{') {
            ++braces;
        } else if (c == u'}') {
            // A stray "}" must not take the depth below zero: the separators after it would then
            // fail the test for depth 0 and stop splitting.
            if (braces > 0) --braces;
        } else if (braces == 0 && RuleEngine::isValueSeparator(c, false)) {
            // The bar is passed over here because it means alternation in a pattern: "a|b" stays
            // one value.
            positions.append(i);
        }
    }
    return positions;
}

// Knows no escapes or brackets, so each separator character counts. Neighbouring separators give
// neighbouring positions, and the empty piece between them is dropped by splitValues.
QList<qsizetype> plainSeparators(QStringView text, bool splitAtBar)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (RuleEngine::isValueSeparator(text.at(i), splitAtBar)) positions.append(i);
    return positions;
}

// Splits a trimmed value at `separators` into trimmed, non-empty pieces; QString::trimmed removes exactly
// the Unicode separators, U+0009 to U+000D and U+0085.
QStringList splitValues(const QString &trimmed, const QList<qsizetype> &separators, bool stripDots)
{
    // The positions must be ascending and refer to this same trimmed text. For "a, b;;c" they are
    // 1, 4 and 5, and the pieces are "a", "b" and "c", the empty one between the semicolons being
    // left out.
    QStringList pieces;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QString piece = trimmed.mid(start, end - start).trimmed();
        // Dots go after the spaces, and the test for emptiness comes last, so a piece such as " .
        // " leaves no value behind.
        if (stripDots) piece = strippedDots(std::move(piece));
        if (!piece.isEmpty()) pieces.append(std::move(piece));
    };
    for (const qsizetype position : separators) {
        take(position);
        start = position + 1;
    }
    // No separator follows the last piece, so it is taken here. With no separators at all this is
    // the whole text.
    take(trimmed.size());
    return pieces;
}

} // namespace

// Fills a mutable cache without a lock, so a context must not be used by several threads at once.
// The path must not change after the first call, as the folded form would not follow it.
const QString &FileEvaluationContext::foldedPath() const
{
    if (!m_foldedPath) m_foldedPath = standardizedPath.toCaseFolded(); // already composed
    return *m_foldedPath;
}

const QString &FileEvaluationContext::foldedContent() const
{
    // A file without indexed content gives an empty string, the same as one whose content is
    // empty; the content pointer tells the two apart.
    if (!m_foldedContent) m_foldedContent = content ? foldedText(*content) : QString();
    return *m_foldedContent;
}

RuleEngine::RuleEngine(const ContentSearchIndex &contentSearchIndex, const QHash<QUrl, QStringList> &tagNamesByURL,
                       const QSet<QUrl> &duplicateFileURLs, ZavikLanguage language, Clock now)
    : m_language(language), m_now(std::move(now)), m_resolvedFolderPaths(std::make_shared<ResolvedFolderPaths>())
{
    m_contentSearchIndexByPath.reserve(contentSearchIndex.size());
    for (auto it = contentSearchIndex.cbegin(); it != contentSearchIndex.cend(); ++it)
        m_contentSearchIndexByPath.insert(pathKey(it.key()), it.value());
    // Different URLs can share one path key, so their tag lists are joined rather than one
    // replacing the other.
    for (auto it = tagNamesByURL.cbegin(); it != tagNamesByURL.cend(); ++it)
        m_tagNamesByPath[pathKey(it.key())].append(it.value());
    // Runs once the lists above are complete. Each folded list keeps the order and length of its
    // source, so the same index means the same tag in both.
    for (auto it = m_tagNamesByPath.cbegin(); it != m_tagNamesByPath.cend(); ++it) {
        QStringList folded;
        folded.reserve(it.value().size());
        for (const QString &name : it.value())
            folded.append(foldedText(name));
        m_foldedTagNamesByPath.insert(it.key(), folded);
    }
    m_duplicateFilePaths.reserve(duplicateFileURLs.size());
    for (const QUrl &url : duplicateFileURLs)
        m_duplicateFilePaths.insert(pathKey(url));
    // Calling an empty std::function throws, so a missing clock is replaced before nowMSecs can
    // use it.
    if (!m_now) m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

qint64 RuleEngine::nowMSecs() const
{
    return m_now().toMSecsSinceEpoch();
}

bool RuleEngine::isValueSeparator(QChar c, bool includingBar)
{
    switch (c.unicode()) {
    case u',':
    case u'，':
    case u';':
    case u'；':
    case u'\n':
    case u'\r':
        return true;
    case u'|':
        return includingBar;
    default:
        return false;
    }
}

// Folds both sides and compares them with each category in turn. No match gives no value, which
// compileCondition records as an unusable value.
std::optional<FileCategory> RuleEngine::storedCategory(const QString &value)
{
    const QString folded = foldedText(value);
    for (const FileCategory category : zavik::allCases<FileCategory>())
        if (folded == foldedText(zavik::rawValue(category))) return category;
    return std::nullopt;
}

QList<qsizetype> RuleEngine::conditionValueSeparators(RuleConditionKind kind, QStringView text)
{
    if (!holdsValueList(kind)) return {};
    return kind == RuleConditionKind::nameMatchesRegex ? patternSeparators(text) : plainSeparators(text, true);
}

QList<qsizetype> RuleEngine::exclusionValueSeparators(ExclusionKind kind, QStringView text)
{
    // A folder path may itself contain a comma or semicolon, so it is never split.
    return kind == ExclusionKind::folderPath ? QList<qsizetype>() : plainSeparators(text, true);
}

QStringList RuleEngine::conditionValues(RuleConditionKind kind, const QString &rawValue)
{
    const QString trimmed = rawValue.trimmed();
    if (trimmed.isEmpty()) return {};
    if (!holdsValueList(kind)) return {trimmed};
    // The separators are looked up in the trimmed text, since positions from the raw value would
    // be shifted by its leading spaces. For an extension condition ".JPG, png" gives "JPG" and
    // "png"; case is folded later, in compileCondition.
    return splitValues(trimmed, conditionValueSeparators(kind, trimmed), kind == RuleConditionKind::fileExtension);
}

QStringList RuleEngine::exclusionValues(ExclusionKind kind, const QString &rawValue)
{
    const QString trimmed = rawValue.trimmed();
    if (trimmed.isEmpty()) return {};
    if (kind == ExclusionKind::folderPath) return {trimmed};
    return splitValues(trimmed, exclusionValueSeparators(kind, trimmed), kind == ExclusionKind::fileExtension);
}

QList<RuleCondition> RuleEngine::conditionList(const OrganizationRule &rule)
{
    // The null identifier marks the primary condition here, whereas compile gives it a new one.
    QList<RuleCondition> conditions{
        RuleCondition{QUuid(), rule.conditionKind, rule.conditionValue, rule.isConditionNegated}};
    conditions.append(rule.additionalConditions);
    for (const RuleConditionGroup &group : rule.conditionGroups)
        conditions.append(group.conditions);
    return conditions;
}

// Fills just the fields its kind needs and leaves the others at their defaults. Unusable values
// are flagged instead of failing the condition, so the usable ones still count.
RuleEngine::CompiledCondition RuleEngine::compileCondition(const RuleCondition &condition) const
{
    CompiledCondition compiled{condition, conditionValues(condition.kind, condition.value), {}, {}, {}, {}, 0, false};
    if (condition.kind == RuleConditionKind::nameMatchesRegex) {
        for (const QString &pattern : std::as_const(compiled.values)) {
            QRegularExpression expression = zavik::engine::compiledRulePattern(pattern);
            if (!expression.isValid()) { // left out; the editor, the Dry Run and the health check point it out
                compiled.hasUnusableValue = true;
                continue;
            }
            // Both lists grow together, and the invalid pattern was skipped before either, so an
            // index names the same pattern in both.
            compiled.regularExpressions.append(std::move(expression));
            compiled.patterns.append(pattern);
        }
    } else if (isNumericKind(condition.kind)) {
        // The first value is the bound. With no value, the number stays unset rather than becoming
        // zero.
        if (!compiled.values.isEmpty()) compiled.number = zavik::engine::conditionNumber(compiled.values.constFirst());
    } else if (condition.kind == RuleConditionKind::category) {
        for (const QString &value : std::as_const(compiled.values)) {
            if (const auto category = storedCategory(value))
                compiled.categoryMask |= quint8(1u << zavik::casePosition(*category));
            else
                compiled.hasUnusableValue = true;
        }
    } else if (condition.kind != RuleConditionKind::isDuplicateFile) {
        compiled.foldedValues.reserve(compiled.values.size());
        for (const QString &value : std::as_const(compiled.values))
            compiled.foldedValues.append(foldedText(value));
    }
    return compiled;
}

RuleEngine::CompiledRule RuleEngine::compile(const OrganizationRule &rule) const
{
    CompiledRule compiled;
    compiled.rule = rule;
    compiled.conditions.reserve(1 + rule.additionalConditions.size());
    // The primary condition gets a fresh identifier each run; it is addressed by position 0.
    compiled.conditions.append(compileCondition(
        RuleCondition{QUuid::createUuid(), rule.conditionKind, rule.conditionValue, rule.isConditionNegated}));
    for (const RuleCondition &condition : rule.additionalConditions)
        compiled.conditions.append(compileCondition(condition));
    compiled.conditionGroups.reserve(rule.conditionGroups.size());
    for (const RuleConditionGroup &group : rule.conditionGroups) {
        CompiledConditionGroup compiledGroup{group.matchMode, {}};
        for (const RuleCondition &condition : group.conditions)
            compiledGroup.conditions.append(compileCondition(condition));
        compiled.conditionGroups.append(std::move(compiledGroup));
    }
    compiled.exclusions = compile(rule.exclusions);
    return compiled;
}

// Drops disabled entries and those left without a value, which keeps the rule that a compiled
// exclusion has at least one. Folder paths become path keys, while the other kinds also get folded
// texts.
QList<RuleEngine::CompiledExclusion> RuleEngine::compile(const QList<ExclusionRule> &exclusions) const
{
    QList<CompiledExclusion> compiled;
    for (const ExclusionRule &exclusion : exclusions) {
        if (!exclusion.isEnabled) continue;
        QStringList values = exclusionValues(exclusion.kind, exclusion.value);
        if (exclusion.kind == ExclusionKind::folderPath) {
            for (QString &value : values)
                value = pathKey(value);
            values.removeAll(QString());
            // An entry made through a link also holds the folder the link leads to.
            for (qsizetype i = 0, count = values.size(); i < count; ++i) {
                const QString resolved = pathKey(zavik::resolvedPath(values.at(i)));
                if (!values.contains(resolved)) values.append(resolved);
            }
        }
        if (values.isEmpty()) continue;
        QStringList folded;
        if (exclusion.kind != ExclusionKind::folderPath)
            for (const QString &value : std::as_const(values))
                folded.append(foldedText(value));
        compiled.append(CompiledExclusion{exclusion.kind, std::move(values), std::move(folded)});
    }
    return compiled;
}

// The mutex guards the table. Both sit behind a shared pointer, so copying an engine shares them
// instead of copying the lock.
struct RuleEngine::ResolvedFolderPaths {
    QMutex mutex;
    QHash<QString, QString> byPath;
};

QString RuleEngine::resolvedWatchedFolderPath(const QString &folderPath) const
{
    // The lock is held while the path is resolved, so threads asking for the same folder wait and
    // find the entry. The result is returned by value, because a later insertion may move the
    // table's entries.
    const QMutexLocker locker(&m_resolvedFolderPaths->mutex);
    auto found = m_resolvedFolderPaths->byPath.constFind(folderPath);
    if (found == m_resolvedFolderPaths->byPath.cend())
        found = m_resolvedFolderPaths->byPath.insert(folderPath, pathKey(zavik::resolvedPath(folderPath)));
    return *found;
}

RuleEngine RuleEngine::withFreshFolderLookups() const
{
    RuleEngine fresh = *this;
    // Replacing the pointer affects the copy alone; this engine and its other copies keep the
    // table they share.
    fresh.m_resolvedFolderPaths = std::make_shared<ResolvedFolderPaths>();
    return fresh;
}

RuleEngine::PreparedRule RuleEngine::prepare(const OrganizationRule &rule) const
{
    return PreparedRule{compile(rule)};
}

// Builds the lookup key first, because the parent path and the searches in all three indexes use
// it. Optional facts the record lacks stay unset, so an unknown source application differs from an
// empty one.
FileEvaluationContext RuleEngine::evaluationContext(const FileRecord &file) const
{
    FileEvaluationContext context;
    context.standardizedPath = pathKey(file.url);
    context.parentDirectoryPath = zavik::parentPath(context.standardizedPath);
    context.monitoredFolderPath = pathKey(file.folderURL);

    context.composedName = zavik::canonicalText(file.name);
    context.foldedName = context.composedName.toCaseFolded();
    context.foldedExtension = foldedText(file.fileExtension);
    if (file.sourceApplication) context.foldedSourceApplication = foldedText(*file.sourceApplication);
    for (const QString &tag : file.finderTags)
        context.foldedFinderTags.append(foldedText(tag));
    if (!m_foldedTagNamesByPath.isEmpty()) {
        const auto tags = m_foldedTagNamesByPath.constFind(context.standardizedPath);
        // Points at the engine's own list instead of copying it. The pointer stays null when the
        // file has no entry.
        if (tags != m_foldedTagNamesByPath.cend()) context.foldedLocalTags = &tags.value();
    }
    if (!m_contentSearchIndexByPath.isEmpty()) {
        const auto text = m_contentSearchIndexByPath.constFind(context.standardizedPath);
        if (text != m_contentSearchIndexByPath.cend()) context.content = &text.value();
    }
    context.isDuplicate = !m_duplicateFilePaths.isEmpty() && m_duplicateFilePaths.contains(context.standardizedPath);
    context.modifiedMSecs = file.modifiedAt.toMSecsSinceEpoch();
    if (file.createdAt) context.createdMSecs = file.createdAt->toMSecsSinceEpoch();
    return context;
}

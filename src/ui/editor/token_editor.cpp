/*
 * Turns typed text into a list of unique tokens plus an unfinished draft, and joins both into one
 * string. TokenParseRule chooses the engine's splitting for the current kind, and TokenEditor
 * applies it on loading and on edits. An accepted edit ends in write, which reports a value only
 * if the joined string differs from m_boundValue.
 */
#include "ui/editor/token_editor.h"

#include "engine/rule_engine.h"
#include "ui/editor/rule_value_feedback.h"

QString TokenParseRule::identity() const
{
    return std::visit([](auto value) { return zavik::rawValue(value); }, kind);
}

QList<qsizetype> TokenParseRule::separators(QStringView text) const
{
    // Condition kinds that hold one value still end an entry at the separators while typing.
    return std::visit(
        [&](auto value) {
            // The branch is chosen at compile time for each enum type, as the engine has separate
            // functions for conditions and exclusions.
            if constexpr (std::is_same_v<decltype(value), RuleConditionKind>)
                return holdsValueList(value)
                           ? RuleEngine::conditionValueSeparators(value, text)
                           : RuleEngine::conditionValueSeparators(RuleConditionKind::nameContains, text);
            else
                return RuleEngine::exclusionValueSeparators(ExclusionKind::nameContains, text);
        },
        kind);
}

QStringList TokenParseRule::parse(const QString &text) const
{
    return std::visit(
        [&](auto value) {
            if constexpr (std::is_same_v<decltype(value), RuleConditionKind>)
                return storedConditionEntries(value, RuleEngine::conditionValues(value, text), language);
            else
                return RuleEngine::exclusionValues(value, text);
        },
        kind);
}

bool TokenParseRule::splitsAtSeparators() const
{
    if (const auto *condition = std::get_if<RuleConditionKind>(&kind)) return holdsValueList(*condition);
    // The variant has just two alternatives and the condition was ruled out above, so this get
    // cannot throw.
    return std::get<ExclusionKind>(kind) != ExclusionKind::folderPath;
}

QString TokenEditor::serializedValue() const
{
    // The unfinished draft is part of the value: tokens pdf and jpg with the draft " pn " give
    // "pdf, jpg, pn".
    const QString draft = m_draft.trimmed();
    if (draft.isEmpty())
        return m_tokens.join(QStringLiteral(", "));
    return m_tokens.isEmpty() ? draft : m_tokens.join(QStringLiteral(", ")) + QStringLiteral(", ") + draft;
}

void TokenEditor::load(const QString &boundValue)
{
    m_tokens.clear();
    m_present.clear();
    m_draft.clear();
    appendTokens(m_rule.parse(boundValue));
    // Remembers the text as given, not its joined form, so that the first edit can still write the
    // canonical form.
    m_boundValue = boundValue;
}

void TokenEditor::setRule(const TokenParseRule &rule, const QString &boundValue)
{
    m_rule = rule;
    load(boundValue);
}

bool TokenEditor::boundValueChanged(const QString &boundValue)
{
    if (boundValue == m_boundValue)
        return false;
    load(boundValue);
    return true;
}

std::optional<QString> TokenEditor::editDraft(const QString &draft)
{
    const QList<qsizetype> separators = m_rule.separators(draft);
    if (separators.isEmpty()) {
        m_draft = draft;
        return write();
    }
    // If commas separate, "pdf,jpg,pn" has separators at 3 and 7, so lastEnd is 8 and "pn" stays
    // as the draft.
    const qsizetype lastEnd = separators.last() + 1; // index just past the last separator
    if (m_rule.splitsAtSeparators()) {
        // One parse of everything before the last separator gives the same entries as one per piece, and a
        // pasted list of thousands of lines stays a single pass.
        appendTokens(m_rule.parse(draft.left(lastEnd)));
    } else {
        // Here parse would keep the text whole, so it is cut by hand, leaving each separator out.
        qsizetype start = 0;
        for (const qsizetype separator : separators) {
            appendTokens(m_rule.parse(draft.mid(start, separator - start)));
            start = separator + 1;
        }
    }
    m_draft = draft.mid(lastEnd); // empty when the draft ended with a separator
    return write();
}

std::optional<QString> TokenEditor::commitDraft()
{
    // Often changes chips but not the value: token pdf with draft pn was already written as "pdf,
    // pn", so write then returns nothing.
    appendTokens(m_rule.parse(m_draft));
    m_draft.clear();
    return write();
}

std::optional<QString> TokenEditor::removeToken(qsizetype index)
{
    if (index < 0 || index >= m_tokens.size())
        return std::nullopt;
    // The set must lose the entry along with the list, or appendTokens would refuse it when typed
    // again.
    m_present.remove(m_tokens.takeAt(index));
    return write();
}

void TokenEditor::appendTokens(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (m_present.contains(entry))
            continue;
        m_present.insert(entry);
        m_tokens.append(entry);
    }
}

std::optional<QString> TokenEditor::write()
{
    QString value = serializedValue();
    if (value == m_boundValue)
        return std::nullopt;
    // Recorded before the host passes the value back, so that boundValueChanged recognises it and
    // does not reload, which would wipe the draft.
    m_boundValue = value;
    return value;
}

/*
 * Connects a TokenEditor to QML bindings. Property setters reload the editor from the host's
 * value, while the edit methods pass user input to it and then share afterEdit, which compares the
 * state before and after to decide what to signal. Only user edits lead to valueEdited; a reload
 * never does.
 */
#include "ui/editor/token_input_controller.h"

#include "ui/editor/rule_value_feedback.h"

TokenInputController::TokenInputController(QObject *parent) : QObject(parent) {}

void TokenInputController::setValue(const QString &value)
{
    if (m_value == value) return;
    m_value = value;
    Q_EMIT valueChanged();
    // Copied first, because a reload clears and refills the editor's list.
    const QStringList tokensBefore = m_editor.tokens();
    if (!m_editor.boundValueChanged(value)) return; // our own write coming back
    if (m_editor.tokens() != tokensBefore) Q_EMIT tokensChanged();
    Q_EMIT draftReplaced(m_editor.draft());
}

void TokenInputController::setKind(const QString &kind)
{
    if (m_kind == kind) return;
    m_kind = kind;
    applyRule();
}

void TokenInputController::setExclusion(bool exclusion)
{
    if (m_exclusion == exclusion) return;
    m_exclusion = exclusion;
    applyRule();
}

void TokenInputController::setLanguage(ZavikLanguage language)
{
    if (m_language == language) return;
    m_language = language;
    Q_EMIT languageChanged();
    applyRule();
    // Sent even if the tokens are equal, because labels shares this signal and its texts depend on
    // the language.
    Q_EMIT tokensChanged(); // the same entries read in another language
}

QStringList TokenInputController::labels() const
{
    const auto *condition = std::get_if<RuleConditionKind>(&m_editor.rule().kind);
    // Exclusion entries are shown as they are stored; only condition entries get a label.
    if (!condition) return tokens();
    QStringList labels;
    for (const QString &token : m_editor.tokens())
        labels.append(conditionEntryLabel(*condition, token, m_language));
    return labels;
}

void TokenInputController::applyRule()
{
    // A kind that is empty or unknown leaves the default rule, fileExtension. Tokens are rebuilt
    // from m_value each time, so value, kind and exclusion may be bound in any order.
    TokenParseRule rule;
    rule.language = m_language;
    if (m_exclusion) {
        if (const auto kind = zavik::caseFromRaw<ExclusionKind>(m_kind)) rule.kind = *kind;
    } else if (const auto kind = zavik::caseFromRaw<RuleConditionKind>(m_kind)) {
        rule.kind = *kind;
    }
    const QStringList tokensBefore = m_editor.tokens();
    // A new kind re-splits the stored value; it writes nothing until the user edits.
    m_editor.setRule(rule, m_value);
    Q_EMIT kindChanged();
    if (m_editor.tokens() != tokensBefore) Q_EMIT tokensChanged();
    Q_EMIT draftReplaced(m_editor.draft());
}

void TokenInputController::afterEdit(const QStringList &tokensBefore, const QString &typed,
                                     const std::optional<QString> &written)
{
    if (m_editor.tokens() != tokensBefore) Q_EMIT tokensChanged();
    // Compared with what the field shows, so plain typing does not replace the field's text. If
    // "pdf," becomes a chip, the draft is empty and the field must be cleared.
    if (m_editor.draft() != typed) Q_EMIT draftReplaced(m_editor.draft());
    if (!written) return;
    // Set before the signals, so that a host writing the value straight back is stopped by the
    // first check in setValue.
    m_value = *written;
    Q_EMIT valueChanged();
    Q_EMIT valueEdited(*written);
}

void TokenInputController::editDraft(const QString &text)
{
    const QStringList tokensBefore = m_editor.tokens();
    const auto written = m_editor.editDraft(text);
    afterEdit(tokensBefore, text, written);
}

void TokenInputController::commitDraft()
{
    const QStringList tokensBefore = m_editor.tokens();
    // A copy is needed: draft returns a reference to the text that commitDraft clears.
    const QString typed = m_editor.draft();
    const auto written = m_editor.commitDraft();
    afterEdit(tokensBefore, typed, written);
}

void TokenInputController::removeToken(int index)
{
    const QStringList tokensBefore = m_editor.tokens();
    const QString typed = m_editor.draft();
    const auto written = m_editor.removeToken(index);
    afterEdit(tokensBefore, typed, written);
}

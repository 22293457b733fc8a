#pragma once

// The state behind a multi-value token input: chips, the draft being typed, and the value they serialise
// to. Loading (the input shown, its kind changed, the value changed elsewhere) only rebuilds chips; the
// canonical form is written on the user's first edit, so looking at a rule never saves it.

#include "model/rule_kinds.h"
#include "model/zavik_language.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What ends an entry and how a text splits into entries: the engine's splitting for a condition or an
// exclusion kind, so that typing and matching agree.
struct TokenParseRule {
    std::variant<RuleConditionKind, ExclusionKind> kind = RuleConditionKind::fileExtension;
    // A category typed by its name in this language is stored by its stored name.
    ZavikLanguage language = ZavikLanguage::system;

    QString identity() const; // the kind's raw value
    // The positions in `text` that end an entry, as the engine splits it.
    QList<qsizetype> separators(QStringView text) const;
    QStringList parse(const QString &text) const;
    // Whether `parse` itself splits at the separators (every list kind); a single-value kind keeps a text whole.
    bool splitsAtSeparators() const;
    bool operator==(const TokenParseRule &) const = default;
};

class TokenEditor {
public:
    explicit TokenEditor(TokenParseRule rule = {}) : m_rule(rule) {}

    const TokenParseRule &rule() const { return m_rule; }
    const QStringList &tokens() const { return m_tokens; }
    const QString &draft() const { return m_draft; }
    QString serializedValue() const;

    // Loading: never a write.
    void load(const QString &boundValue);
    void setRule(const TokenParseRule &rule, const QString &boundValue);
    // The bound value as it now stands; reloads (true) unless it is what this editor last saw or wrote.
    bool boundValueChanged(const QString &boundValue);

    // User edits. Each gives the value to write, or nothing when the bound value already holds it.
    std::optional<QString> editDraft(const QString &draft);
    std::optional<QString> commitDraft();
    std::optional<QString> removeToken(qsizetype index);

private:
    void appendTokens(const QStringList &entries);
    std::optional<QString> write();

    TokenParseRule m_rule;
    QStringList m_tokens;
    QSet<QString> m_present; // beside the list, so that a long paste stays linear
    QString m_draft;
    QString m_boundValue;
};

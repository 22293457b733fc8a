#pragma once

// What the rules page asks before and gets after importing a rule package.

#include "model/rule_kinds.h"

#include <QList>
#include <QString>

#include <optional>

// How package rules whose name is already taken are treated; the numbers are the stored form.
enum class RuleImportConflictStrategy { importAll = 0, skipSameName = 1, replaceExisting = 2 };

std::optional<RuleImportConflictStrategy> ruleImportConflictStrategy(int raw);

// One step of an imported rule that could act on files without asking if it ran unattended.
struct RuleImportRiskyStep {
    RuleActionKind kind = RuleActionKind::moveToTrash;
    QString value; // in full: for a script, its whole text; empty for a kind that takes no value

    bool operator==(const RuleImportRiskyStep &) const = default;
};

// A package rule with such steps. It is imported with unattended runs switched off.
struct RuleImportRiskyRule {
    QString name;
    QList<RuleImportRiskyStep> steps; // in pipeline order

    bool operator==(const RuleImportRiskyRule &) const = default;
};

struct RuleImportPreview {
    qsizetype ruleCount = 0;
    qsizetype exclusionCount = 0;
    // Package rules whose non-empty name key some rule in the list already has.
    qsizetype duplicateNameCount = 0;
    // Every package rule with a high-risk step, in package order, for the user to read before importing.
    QList<RuleImportRiskyRule> riskyRules;

    bool operator==(const RuleImportPreview &) const = default;
};

struct RuleImportResult {
    qsizetype ruleCount = 0;
    qsizetype exclusionCount = 0;

    bool operator==(const RuleImportResult &) const = default;
};

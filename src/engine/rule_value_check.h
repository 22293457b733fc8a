#pragma once

// What keeps the engine from using a value of a rule as written, judged the way the engine reads it: the
// editor marks the row, the Dry Run names it, the health check lists it, and plan building leaves the step
// out. An empty condition is not a fault of its value: it is unfinished, and its placeholder says what
// goes there.

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QString>
#include <QStringList>

#include <optional>

struct RuleValueProblem {
    enum class Kind {
        notANumber,           // a size or day bound that is not written as a plain finite number (nan, inf)
        negativeNumber,       // a size or day bound below 0
        invalidPatterns,      // patterns that do not compile
        unknownCategories,    // names that are no file category
        missingDestination,   // a move or copy without a folder
        fixedRenameTemplate,  // a rename template without a token: every file would get the same name
        folderRenameTemplate, // a rename template with a "/": it names a folder, which a rename cannot reach
        unusedValue,          // a value kept from another kind, by a kind that takes none
    };
    Kind kind = Kind::notANumber;
    QStringList values; // the patterns, names or unused value at fault, as written

    bool operator==(const RuleValueProblem &) const = default;

    // A value that can be used, with care: it runs where the user starts it and sees what it does, never
    // unseen. Every other action value problem keeps its step from running at all.
    bool isCaution() const { return kind == Kind::fixedRenameTemplate; }
};

std::optional<RuleValueProblem> conditionValueProblem(RuleConditionKind kind, const QString &value);
std::optional<RuleValueProblem> actionValueProblem(RuleActionKind kind, const QString &value);
// Whether a step with this value is planned at all: only a caution lets a marked step run.
bool actionStepRuns(RuleActionKind kind, const QString &value);

// Why, in one line in `language`; the row it belongs to is named by its host.
QString ruleValueProblemReason(const RuleValueProblem &problem, ZavikLanguage language);

// Every row of `rule` whose value the engine cannot use, in the editor's order (conditions, the groups'
// conditions, actions), each as "<kind as its row shows it>: <reason>" in `language`.
QStringList ruleValueProblemLines(const OrganizationRule &rule, ZavikLanguage language);

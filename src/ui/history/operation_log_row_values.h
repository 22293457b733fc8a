#pragma once

#include "model/operation_log.h"
#include "model/organization_rule.h"

#include <optional>

// What one row of the history table shows of a log. Colours are names of the palette's roles.
struct OperationLogRowValues {
    QString symbol;
    QString symbolColor;
    QString statusTitle;
    QString statusColor;
    QString destinationPath;
    QString metadataText; // the detail line; empty for none
    QString metadataColor;
    QString time;
    QString date;

    bool operator==(const OperationLogRowValues &) const = default;
};

// The recorded rule name, else the current rule's (or the untitled text), else none.
std::optional<QString> executionRuleName(const OperationLog &log, const QList<OrganizationRule> &rules,
                                         ZavikLanguage language);
QString metadataText(const OperationLog &log, const QList<OrganizationRule> &rules, ZavikLanguage language);
// `undoneLocation`: where an undone log's item is now, when that is not the log's own source (a later step
// of its pipeline was undone after it and took the item further back).
OperationLogRowValues operationLogRowValues(const OperationLog &log, const QList<OrganizationRule> &rules,
                                            ZavikLanguage language,
                                            const std::optional<QUrl> &undoneLocation = std::nullopt);

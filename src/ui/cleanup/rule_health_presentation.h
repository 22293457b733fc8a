#pragma once

#include "model/rule_health_report.h"
#include "model/zavik_language.h"

#include <QList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// One open rule-health panel: the check it shows, and its reports once that check has finished (none
// while it runs). A fresh id per check lets a late result find out whether it is still wanted.
struct RuleHealthPresentation {
    QUuid id;
    std::optional<QList<RuleHealthReport>> reports;

    bool isChecking() const { return !reports.has_value(); }
    // Reports with a warning or a danger, dangers included.
    qsizetype needsAttentionCount() const;
    qsizetype dangerCount() const;
    qsizetype healthyCount() const;

    // What the panel draws, in the language given. Colours are named by role (accent, warning, danger,
    // subtle) and mapped onto the palette by the view.
    // The four summary cards: [{title, value, systemImage, tint}].
    QVariantList cards(ZavikLanguage language) const;
    // One row per report in arrival order: {ruleId, ruleName, isPaused, statusSymbol, statusTint,
    // countsText, issues: [{id, title, detail, systemImage, tint}]}.
    QVariantList rows(ZavikLanguage language) const;
    // Everything the panel draws: {checking, hasReports, cards, rows, texts}.
    QVariantMap values(ZavikLanguage language) const;
    // The panel's fixed texts by role: title, subtitle, recheckHelp, closeHelp, checking, checkingDetail,
    // emptyTitle, emptyMessage, paused, noIssues, footer, done.
    static QVariantMap texts(ZavikLanguage language);

    // The issues a row shows: the first three warnings or dangers, or else the first two infos.
    static QList<RuleHealthIssue> displayedIssues(const RuleHealthReport &report);
    // The highest severity among a report's issues (info when there is none), and whether one is a
    // warning or a danger.
    static RuleHealthSeverity severity(const RuleHealthReport &report);
    static bool needsAttention(const RuleHealthReport &report) { return severity(report) != RuleHealthSeverity::info; }
    // The row's status symbol and its colour role.
    static QString statusSymbol(const RuleHealthReport &report);
    static QString statusTint(const RuleHealthReport &report);

    bool operator==(const RuleHealthPresentation &) const = default;
};

#pragma once

// Checks every rule against the last scan and against itself: how many scanned files it matches, how
// many it would really handle, how many an earlier stop-after-match rule takes first, and what is wrong
// with its conditions and actions. Reads only.

#include "engine/rule_engine.h"
#include "model/content_search_index.h"
#include "model/rule_health_report.h"

class RuleHealthAnalyzer {
public:
    RuleHealthAnalyzer(ContentSearchIndex contentSearchIndex, QHash<QUrl, QStringList> tagNamesByURL,
                       QSet<QUrl> duplicateFileURLs, ZavikLanguage language, RuleEngine::Clock now = {});

    // One report per rule, in list order. A cancelled analysis gives an empty list.
    QList<RuleHealthReport> analyze(const QList<OrganizationRule> &rules, const QList<FileRecord> &files,
                                    const QList<ExclusionRule> &exclusions,
                                    const zavik::CancellationToken &cancellation = {}) const;

    // The highest severity among the issues; info when there are none.
    static RuleHealthSeverity severity(const RuleHealthReport &report);
    // True when some issue is a warning or worse.
    static bool needsAttention(const RuleHealthReport &report);

private:
    QList<RuleHealthIssue> structuralIssues(const OrganizationRule &rule) const;
    QString translated(const char *sourcePhrase) const;
    QString formatted(const char *sourcePhrase, const QVariantList &arguments) const;

    ContentSearchIndex m_contentSearchIndex;
    QHash<QUrl, QStringList> m_tagNamesByURL;
    QSet<QUrl> m_duplicateFileURLs;
    ZavikLanguage m_language;
    RuleEngine::Clock m_now;
};

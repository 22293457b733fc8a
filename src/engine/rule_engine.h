#pragma once

// Turns the user's rules into organisation plans: compiles rules once per run, tests file records
// against them, explains matches and builds the chained plans of each rule's action pipeline.

#include "model/cancellation_token.h"
#include "model/content_search_index.h"
#include "model/exclusion_rule.h"
#include "model/file_record.h"
#include "model/organization_plan.h"
#include "model/organization_rule.h"
#include "model/rule_match_explanation.h"
#include "model/zavik_language.h"
#include "platform/file_system_name.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zavik {
class FolderKeys;
}

// The per-file facts of one evaluation run. Besides the three paths it carries the matcher-ready forms
// of the record's texts (canonically composed and case folded), so testing a rule allocates nothing.
// It points into the engine that made it and must not outlive that engine.
struct FileEvaluationContext {
    QString standardizedPath;
    QString parentDirectoryPath;
    QString monitoredFolderPath;

    QString composedName; // the name in composed form, searched by patterns
    QString foldedName;
    QString foldedExtension;
    std::optional<QString> foldedSourceApplication;
    QStringList foldedFinderTags;
    const QStringList *foldedLocalTags = nullptr;
    const QString *content = nullptr;
    bool isDuplicate = false;
    qint64 modifiedMSecs = 0;
    std::optional<qint64> createdMSecs;

    // Folded on first use; most rules never read them. The path holds the parent directory's path as
    // its prefix.
    const QString &foldedPath() const;
    const QString &foldedContent() const;

private:
    mutable std::optional<QString> m_foldedPath;
    mutable std::optional<QString> m_foldedContent;
};

// How a configured destination folder relates to the folder it is resolved against.
enum class DestinationConfinement { withinSourceFolder, escapesSourceFolder, absoluteOutsideSourceFolder };

class RuleEngine {
public:
    using Clock = std::function<QDateTime()>;

    struct CompiledCondition {
        RuleCondition condition;
        QStringList values;
        QList<QRegularExpression> regularExpressions; // only for name patterns; invalid ones left out
        QStringList patterns;                         // the values behind `regularExpressions`, in order
        QStringList foldedValues;                     // the values as the matcher compares them
        std::optional<double> number;                 // the size and day kinds' bound, when usable
        quint8 categoryMask = 0;                      // categories named by a category condition
        // Some value cannot be used (a pattern that does not compile, a name that is no category): where no
        // usable value hits, the condition cannot tell whether the file is what was meant.
        bool hasUnusableValue = false;
    };

    struct CompiledConditionGroup {
        RuleMatchMode matchMode = RuleMatchMode::all;
        QList<CompiledCondition> conditions;
    };

    struct CompiledExclusion {
        ExclusionKind kind = ExclusionKind::fileExtension;
        QStringList values; // never empty; folder paths standardized
        QStringList foldedValues;
    };

    struct CompiledRule {
        OrganizationRule rule;
        QList<CompiledCondition> conditions; // the primary condition first
        QList<CompiledConditionGroup> conditionGroups;
        QList<CompiledExclusion> exclusions;
    };

    // A compiled rule as held outside the engine.
    struct PreparedRule {
        CompiledRule compiled;
    };

    RuleEngine(const ContentSearchIndex &contentSearchIndex, const QHash<QUrl, QStringList> &tagNamesByURL,
               const QSet<QUrl> &duplicateFileURLs, ZavikLanguage language, Clock now = {});

    const QHash<QString, QString> &contentSearchIndexByPath() const { return m_contentSearchIndexByPath; }
    const QHash<QString, QStringList> &tagNamesByPath() const { return m_tagNamesByPath; }
    const QSet<QString> &duplicateFilePaths() const { return m_duplicateFilePaths; }
    ZavikLanguage language() const { return m_language; }
    // This engine's indexes with nothing remembered of the file system: a later run that keeps the indexes
    // looks up the watched folders' real paths again.
    RuleEngine withFreshFolderLookups() const;
    // How the guards learn which file system holds a folder, and so whether it tells names apart by case.
    void setFileSystemNamer(zavik::FileSystemNamer namer) { m_fileSystemName = std::move(namer); }

    // Compilation.
    // Commas, semicolons (either width) and line breaks end a value; the bar too, except inside a regex.
    static bool isValueSeparator(QChar c, bool includingBar);
    // The positions in `text` that end a value of this kind, in order; none for a single-valued kind. In a
    // pattern, a separator inside brackets or braces, or escaped, is part of the pattern.
    static QList<qsizetype> conditionValueSeparators(RuleConditionKind kind, QStringView text);
    static QList<qsizetype> exclusionValueSeparators(ExclusionKind kind, QStringView text);
    // The category a category condition's value names: its stored name, ignoring case; no translation.
    static std::optional<FileCategory> storedCategory(const QString &value);
    static QStringList conditionValues(RuleConditionKind kind, const QString &rawValue);
    static QStringList exclusionValues(ExclusionKind kind, const QString &rawValue);
    // Every condition of the rule in the editor's order: the primary one (no identifier), the further ones,
    // then each group's.
    static QList<RuleCondition> conditionList(const OrganizationRule &rule);
    CompiledRule compile(const OrganizationRule &rule) const;
    QList<CompiledExclusion> compile(const QList<ExclusionRule> &exclusions) const;
    PreparedRule prepare(const OrganizationRule &rule) const;
    FileEvaluationContext evaluationContext(const FileRecord &file) const;

    // Matching.
    bool matches(const FileRecord &file, const FileEvaluationContext &context,
                 const QList<CompiledExclusion> &exclusions) const;
    bool matches(const FileRecord &file, const FileEvaluationContext &context,
                 const CompiledCondition &condition) const;
    bool matches(const FileRecord &file, const FileEvaluationContext &context, const CompiledRule &rule) const;
    static bool groupResult(RuleMatchMode matchMode, const QList<RuleConditionMatchResult> &conditions);

    RuleMatchExplanation matchExplanation(const FileRecord &file, const PreparedRule &prepared) const;

    // Plans of one file. `keys`, when given, are the folder keys of the pass the plans are built in.
    QList<OrganizationPlan> plans(const FileRecord &file, const CompiledRule &compiledRule,
                                  bool includeMatchExplanation, bool terminalStateAlreadyChecked,
                                  zavik::FolderKeys *keys = nullptr) const;
    OrganizationPlan plan(const FileRecord &file, const OrganizationRule &rule, RuleActionKind actionKind,
                          const QString &actionValue, zavik::FolderKeys *keys = nullptr) const;
    // The {category} token names the file's category in `language`.
    static QUrl renamedURL(const FileRecord &file, const QString &templateText, ZavikLanguage language);
    // A template without any token names every file alike, its extension apart; a blank one is the default.
    static bool isFixedRenameTemplate(const QString &templateText);
    static DestinationConfinement destinationConfinement(const QString &configuredValue, const QUrl &sourceFolder);
    // The source phrase a plan whose destination escapes its folder is blocked with.
    static QString destinationEscapeReason();
    // The source phrase a copy whose destination is the file itself is blocked with.
    static QString copyOntoItselfReason();
    // The folder a configured value names: absolute, or relative to `base`, or `defaultFolder` under it.
    static QUrl resolvedDestinationFolder(const QString &configuredValue, const QUrl &base,
                                          const QString &defaultFolder);
    std::optional<OrganizationPlan> smartSuggestionPlan(const FileRecord &file, const FileEvaluationContext &context,
                                                        QHash<QString, bool> &projectDirectoryCache) const;
    static bool isProjectDirectory(const QUrl &folder);
    // The primary step (fresh identifier) followed by the rule's further steps.
    static QList<RuleActionStep> actionPipeline(const OrganizationRule &rule);

    // Plan building.
    QList<OrganizationPlan> buildPlans(const QList<FileRecord> &files, const QList<OrganizationRule> &rules,
                                       const QList<ExclusionRule> &exclusions, bool includeSmartSuggestions,
                                       bool includeMatchExplanations,
                                       const zavik::CancellationToken &cancellation = {}) const;
    QList<OrganizationPlan> buildPlans(const QList<FileRecord> &files, const OrganizationRule &rule,
                                       const QList<ExclusionRule> &exclusions, const QList<OrganizationRule> &allRules,
                                       bool includeMatchExplanations,
                                       const zavik::CancellationToken &cancellation = {}) const;

    // Guards that keep organised files where they are. They compare folders by their keys (FolderKeys): a
    // folder counts however a rule or a watched folder spells it, and the settled paths are keys.
    QHash<QUuid, QStringList> siblingSettledDestinations(const QList<OrganizationRule> &rules,
                                                         const QList<FileRecord> &files) const;
    static bool isInsideSettledDestination(const QString &directoryPath, const QStringList &destinations);
    bool isAlreadyInTerminalMoveDestination(const FileRecord &file, const QString &currentDirectoryPath,
                                            const OrganizationRule &rule) const;
    static QStringList monitoredFolderPaths(const QList<FileRecord> &files);

    static constexpr qsizetype planCap = 25000;
    static constexpr int explanationBudget = 160;

private:
    struct RuleRun;
    class FilePlaceLookup;
    RuleRun makeRun(const OrganizationRule &rule, const QStringList &settled, zavik::FolderKeys &keys) const;
    bool isInTerminalDestination(const RuleRun &run, const FileEvaluationContext &context, FilePlaceLookup &place,
                                 zavik::FolderKeys &keys) const;
    QHash<QUuid, QStringList> siblingSettledDestinations(const QList<OrganizationRule> &rules,
                                                         const QList<FileRecord> &files, zavik::FolderKeys &keys) const;
    // The folders a rule moves, archives or copies files into, which the other rules leave alone: another
    // rule's backup is no file to sort or throw away.
    QStringList settledDestinationPaths(const OrganizationRule &rule, const QStringList &monitoredFolderPaths,
                                        zavik::FolderKeys &keys) const;

    enum class Verdict { miss, hit, undecidable };
    Verdict conditionVerdict(const FileRecord &file, const FileEvaluationContext &context,
                             const CompiledCondition &condition) const;
    bool groupMatches(const FileRecord &file, const FileEvaluationContext &context,
                      const CompiledConditionGroup &group) const;
    CompiledCondition compileCondition(const RuleCondition &condition) const;
    RuleMatchExplanation explain(const FileRecord &file, const CompiledRule &rule) const;
    QString defaultFolder(RuleActionKind kind) const;
    qint64 nowMSecs() const;

    QHash<QString, QString> m_contentSearchIndexByPath;
    QHash<QString, QStringList> m_tagNamesByPath;
    QHash<QString, QStringList> m_foldedTagNamesByPath;
    QSet<QString> m_duplicateFilePaths;
    ZavikLanguage m_language = ZavikLanguage::system;
    Clock m_now;
    zavik::FileSystemNamer m_fileSystemName; // none: the system's answer

    // Folder exclusions also hold files reached through a link to, or from, the excluded folder.
    bool liesUnderExcludedFolder(const FileEvaluationContext &context, const QStringList &folderPaths) const;
    // The real path of a watched folder, looked up once per engine and shared by its copies and threads.
    QString resolvedWatchedFolderPath(const QString &folderPath) const;
    struct ResolvedFolderPaths;
    std::shared_ptr<ResolvedFolderPaths> m_resolvedFolderPaths;
};

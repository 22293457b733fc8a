#pragma once

#include "model/record_coding.h"
#include "model/rule_kinds.h"
#include "model/zavik_language.h"

#include <optional>

// How one operation on one file ended.
enum class OperationLogOutcome { completed, failed, skipped, interrupted };

// Who started an operation; stored in logs, batches and the ledgers.
enum class OperationExecutionOrigin { manual, background };

template <> struct zavik::CaseTable<OperationLogOutcome> {
    static constexpr const char *typeName = "OperationLogOutcome";
    static constexpr std::array rawValues{"已完成", "失败", "跳过", "中断"};
};

template <> struct zavik::CaseTable<OperationExecutionOrigin> {
    static constexpr const char *typeName = "OperationExecutionOrigin";
    static constexpr std::array rawValues{"手动执行", "后台自动执行"};
};

// Details of one script or shortcut run; every key is required when read.
struct AutomationExecutionMetadata {
    QString displayName;
    qint32 terminationStatus = 0;
    bool timedOut = false;
    double duration = 0; // seconds
    QString outputPreview;
    QStringList environmentKeys;

    auto fields() const
    {
        return std::tie(displayName, terminationStatus, timedOut, duration, outputPreview, environmentKeys);
    }
    QJsonObject toJson() const;
    static zavik::Decoded<AutomationExecutionMetadata> fromJson(const QJsonObject &object);
};

// The file an operation left behind, as it was then: undo and redo act only on that file, not on another
// one put in its place or an edited copy. Device and inode are stored as text (JSON numbers are doubles).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint32 modifiedNanoseconds = 0;

    auto fields() const { return std::tie(device, inode, size, modifiedSeconds, modifiedNanoseconds); }
    // The same size and modification time, and the same inode where it is on the same device (a move
    // across devices makes a new one).
    bool isSameFile(const FileIdentity &now) const
    {
        return size == now.size && modifiedSeconds == now.modifiedSeconds &&
               modifiedNanoseconds == now.modifiedNanoseconds && (device != now.device || inode == now.inode);
    }
    QJsonObject toJson() const;
    static zavik::Decoded<FileIdentity> fromJson(const QJsonObject &object);
};

// The record of one executed or attempted operation on one file.
struct OperationLog {
    // The in-memory list keeps at most this many completed logs and this many of all other outcomes.
    static constexpr qsizetype completedCapacity = 10'000;
    static constexpr qsizetype otherCapacity = 2'000;

    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QUrl sourceURL;
    QUrl destinationURL;
    QString summary;
    bool canUndo = true;
    bool canRedo = false;
    std::optional<QUuid> snapshotID;
    std::optional<QUuid> executionBatchID;
    std::optional<QUuid> ruleID;
    std::optional<QString> ruleName;
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    std::optional<QString> actionValue;
    OperationExecutionOrigin executionOrigin = OperationExecutionOrigin::manual;
    std::optional<AutomationExecutionMetadata> automationMetadata;
    std::optional<qint64> byteSize;
    OperationLogOutcome outcome = OperationLogOutcome::completed;
    std::optional<QString> errorMessage;
    // What stood at the destination once the operation was done; none in logs older than the field.
    std::optional<FileIdentity> organizedFile;
    // Tags the destination could not hold (no extended attributes, no room): the file went without them.
    std::optional<QStringList> lostTags;
    // The folders the operation made to hold its file, outermost first: undo removes those left empty and
    // redo makes them again. None in logs older than the field, whose undo leaves folders as they are.
    std::optional<QStringList> createdFolders;
    // The item the operation moved or placed was a folder. False for a file, and in logs older than the field.
    bool isFolder = false;
    // When the operation was undone, for as long as it stays undone (a redo clears it), even once the redo is
    // no longer offered. Held by the state's log overrides, not by the ledger, which undo never rewrites.
    std::optional<QDateTime> undoneAt;

    auto fields() const
    {
        return std::tie(id, createdAt, sourceURL, destinationURL, summary, canUndo, canRedo, snapshotID,
                        executionBatchID, ruleID, ruleName, actionKind, actionValue, executionOrigin,
                        automationMetadata, byteSize, outcome, errorMessage, organizedFile, lostTags, createdFolders,
                        isFolder, undoneAt);
    }

    // Done and then undone: its item is back where it was, whether or not the redo is still offered.
    bool isUndone() const
    {
        return outcome == OperationLogOutcome::completed && !canUndo && (canRedo || undoneAt.has_value());
    }

    // The status label: a completed log is labelled by its undo state, any other by its outcome.
    QString statusTitle(ZavikLanguage language) const;
    // Every label `statusTitle` gives, in the given language.
    static QStringList statusTitles(ZavikLanguage language);
    // An item deleted from the Trash by the clean-up policy, which runs without a rule, in the background:
    // nothing the user ran.
    bool isAutomaticTrashDeletion() const
    {
        return actionKind == RuleActionKind::deletePermanently && !ruleID &&
               executionOrigin == OperationExecutionOrigin::background;
    }

    QJsonObject toJson() const;
    static zavik::Decoded<OperationLog> fromJson(const QJsonObject &object);
};

// Qt values and optionals of them only (see FileRecord): the history prepends by moving bytes.
Q_DECLARE_TYPEINFO(OperationLog, Q_RELOCATABLE_TYPE);

// The number of logs with each outcome in one batch, as the ledger counts them.
struct OperationLogOutcomeCounts {
    int completed = 0;
    int failed = 0;
    int skipped = 0;
    int interrupted = 0;

    auto fields() const { return std::tie(completed, failed, skipped, interrupted); }
};

// The logs whose outcome is completed, in their order.
QList<OperationLog> completedLogs(const QList<OperationLog> &logs);

// Caps completed and other logs separately, dropping the last entries of each class (the list is kept
// newest first, so the oldest go); the rest keep their relative order.
void trimToCapacity(QList<OperationLog> &logs);

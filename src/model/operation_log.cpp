#include "model/operation_log.h"

#include "model/zavik_localizer.h"

using namespace zavik;

QJsonObject AutomationExecutionMetadata::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("displayName"), displayName)
        .set(QStringLiteral("terminationStatus"), terminationStatus)
        .set(QStringLiteral("timedOut"), timedOut)
        .set(QStringLiteral("duration"), duration)
        .set(QStringLiteral("outputPreview"), outputPreview)
        .set(QStringLiteral("environmentKeys"), environmentKeys)
        .object();
}

Decoded<AutomationExecutionMetadata> AutomationExecutionMetadata::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("AutomationExecutionMetadata"));
    AutomationExecutionMetadata metadata;
    reader.required(QStringLiteral("displayName"), metadata.displayName);
    reader.required(QStringLiteral("terminationStatus"), metadata.terminationStatus);
    reader.required(QStringLiteral("timedOut"), metadata.timedOut);
    reader.required(QStringLiteral("duration"), metadata.duration);
    reader.required(QStringLiteral("outputPreview"), metadata.outputPreview);
    reader.required(QStringLiteral("environmentKeys"), metadata.environmentKeys);
    return reader.finish(std::move(metadata));
}

namespace {

// An undone operation whose redo is no longer offered: neither locked in place nor to be redone.
const QString undoneStatusPhrase = QStringLiteral("已撤销");
// One log's state, in the singular: the History filters of the same words count many logs.
const QString undoableStatusPhrase = QStringLiteral("可撤销");
const QString redoableStatusPhrase = QStringLiteral("可重做");
const QString lockedStatusPhrase = QStringLiteral("已锁定");

} // namespace

QString OperationLog::statusTitle(ZavikLanguage language) const
{
    ZavikLocalizationKey key = ZavikLocalizationKey::outcomeFailed;
    switch (outcome) {
    case OperationLogOutcome::completed:
        if (isUndone() && !canRedo) return ZavikLocalizer::phrase(undoneStatusPhrase, language);
        return ZavikLocalizer::phrase(canUndo   ? undoableStatusPhrase
                                      : canRedo ? redoableStatusPhrase
                                                : lockedStatusPhrase,
                                      language);
    case OperationLogOutcome::failed:
        key = ZavikLocalizationKey::outcomeFailed;
        break;
    case OperationLogOutcome::skipped:
        key = ZavikLocalizationKey::outcomeSkipped;
        break;
    case OperationLogOutcome::interrupted:
        key = ZavikLocalizationKey::outcomeInterrupted;
        break;
    }
    return ZavikLocalizer::text(key, language);
}

QStringList OperationLog::statusTitles(ZavikLanguage language)
{
    using Key = ZavikLocalizationKey;
    QStringList titles;
    for (const QString &phrase : {undoableStatusPhrase, redoableStatusPhrase, lockedStatusPhrase})
        titles.append(ZavikLocalizer::phrase(phrase, language));
    for (const Key key : {Key::outcomeFailed, Key::outcomeSkipped, Key::outcomeInterrupted})
        titles.append(ZavikLocalizer::text(key, language));
    titles.append(ZavikLocalizer::phrase(undoneStatusPhrase, language));
    return titles;
}

QJsonObject FileIdentity::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("device"), QString::number(device))
        .set(QStringLiteral("inode"), QString::number(inode))
        .set(QStringLiteral("modifiedNanoseconds"), modifiedNanoseconds)
        .set(QStringLiteral("modifiedSeconds"), modifiedSeconds)
        .set(QStringLiteral("size"), size)
        .object();
}

Decoded<FileIdentity> FileIdentity::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("FileIdentity"));
    FileIdentity identity;
    QString device;
    QString inode;
    reader.required(QStringLiteral("device"), device);
    reader.required(QStringLiteral("inode"), inode);
    reader.required(QStringLiteral("modifiedNanoseconds"), identity.modifiedNanoseconds);
    reader.required(QStringLiteral("modifiedSeconds"), identity.modifiedSeconds);
    reader.required(QStringLiteral("size"), identity.size);
    auto decoded = reader.finish(std::move(identity));
    if (!decoded) return decoded;
    bool deviceRead = false;
    bool inodeRead = false;
    decoded->device = device.toULongLong(&deviceRead);
    decoded->inode = inode.toULongLong(&inodeRead);
    if (!deviceRead || !inodeRead)
        return std::unexpected(DecodeError::dataCorrupted(QStringLiteral("A file identity holds no device or inode.")));
    return decoded;
}

QJsonObject OperationLog::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("sourceURL"), sourceURL)
        .set(QStringLiteral("destinationURL"), destinationURL)
        .set(QStringLiteral("summary"), summary)
        .set(QStringLiteral("canUndo"), canUndo)
        .set(QStringLiteral("canRedo"), canRedo)
        .set(QStringLiteral("snapshotID"), snapshotID)
        .set(QStringLiteral("executionBatchID"), executionBatchID)
        .set(QStringLiteral("ruleID"), ruleID)
        .set(QStringLiteral("ruleName"), ruleName)
        .set(QStringLiteral("actionKind"), actionKind)
        .set(QStringLiteral("actionValue"), actionValue)
        .set(QStringLiteral("executionOrigin"), executionOrigin)
        .set(QStringLiteral("automationMetadata"), automationMetadata)
        .set(QStringLiteral("byteSize"), byteSize)
        .set(QStringLiteral("outcome"), outcome)
        .set(QStringLiteral("errorMessage"), errorMessage)
        .set(QStringLiteral("organizedFile"), organizedFile)
        .set(QStringLiteral("lostTags"), lostTags)
        .set(QStringLiteral("createdFolders"), createdFolders)
        .set(QStringLiteral("isFolder"), isFolder ? std::optional(true) : std::nullopt)
        .object();
}

Decoded<OperationLog> OperationLog::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("OperationLog"));
    OperationLog log;
    reader.required(QStringLiteral("id"), log.id);
    reader.required(QStringLiteral("createdAt"), log.createdAt);
    reader.required(QStringLiteral("sourceURL"), log.sourceURL);
    reader.required(QStringLiteral("destinationURL"), log.destinationURL);
    reader.required(QStringLiteral("summary"), log.summary);
    reader.optional(QStringLiteral("canUndo"), log.canUndo);
    reader.optional(QStringLiteral("canRedo"), log.canRedo);
    reader.optional(QStringLiteral("snapshotID"), log.snapshotID);
    reader.optional(QStringLiteral("executionBatchID"), log.executionBatchID);
    reader.optional(QStringLiteral("ruleID"), log.ruleID);
    reader.optional(QStringLiteral("ruleName"), log.ruleName);
    reader.optional(QStringLiteral("actionKind"), log.actionKind);
    reader.optional(QStringLiteral("actionValue"), log.actionValue);
    reader.optional(QStringLiteral("executionOrigin"), log.executionOrigin);
    reader.optional(QStringLiteral("automationMetadata"), log.automationMetadata);
    reader.optional(QStringLiteral("byteSize"), log.byteSize);
    reader.optional(QStringLiteral("outcome"), log.outcome);
    reader.optional(QStringLiteral("errorMessage"), log.errorMessage);
    reader.optional(QStringLiteral("organizedFile"), log.organizedFile);
    reader.optional(QStringLiteral("lostTags"), log.lostTags);
    reader.optional(QStringLiteral("createdFolders"), log.createdFolders);
    reader.optional(QStringLiteral("isFolder"), log.isFolder);
    return reader.finish(std::move(log));
}

QList<OperationLog> completedLogs(const QList<OperationLog> &logs)
{
    QList<OperationLog> completed;
    for (const OperationLog &log : logs)
        if (log.outcome == OperationLogOutcome::completed) completed.append(log);
    return completed;
}

void trimToCapacity(QList<OperationLog> &logs)
{
    qsizetype completed = 0;
    for (const OperationLog &log : logs)
        completed += log.outcome == OperationLogOutcome::completed ? 1 : 0;
    qsizetype completedExcess = completed - OperationLog::completedCapacity;
    qsizetype otherExcess = (logs.size() - completed) - OperationLog::otherCapacity;
    if (completedExcess <= 0 && otherExcess <= 0) return;

    // Mark from the end, then compact once, so a large trim stays linear.
    QList<bool> dropped(logs.size(), false);
    for (qsizetype i = logs.size() - 1; i >= 0 && (completedExcess > 0 || otherExcess > 0); --i) {
        qsizetype &excess = logs.at(i).outcome == OperationLogOutcome::completed ? completedExcess : otherExcess;
        if (excess > 0) {
            dropped[i] = true;
            --excess;
        }
    }
    // Compacted where it lies: the history is thousands of logs, and a new list would be fresh memory.
    qsizetype next = 0;
    for (qsizetype i = 0; i < logs.size(); ++i) {
        if (dropped.at(i)) continue;
        if (next != i) logs[next] = std::move(logs[i]);
        ++next;
    }
    logs.resize(next);
}

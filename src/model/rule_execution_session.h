#pragma once

#include "model/zavik_language.h"

#include "model/operation_log.h"
#include "model/organization_rule.h"

// The stages of one foreground run: four working stages in order, then one of the last four.
enum class RuleExecutionStage {
    preparing,
    creatingSnapshot,
    executing,
    writingLogs,
    completed,
    completedWithIssues,
    cancelled,
    failed,
};

template <> struct zavik::CaseTable<RuleExecutionStage> {
    static constexpr const char *typeName = "RuleExecutionStage";
    static constexpr std::array rawValues{"准备执行", "创建快照", "执行动作", "写入日志",
                                          "完成",     "部分完成", "已中断",   "失败"};
};

// Where one item of a run stands; succeeded, skipped and failed carry a text shown with them.
class RuleExecutionItemStatus {
public:
    enum class Kind { pending, running, succeeded, skipped, failed };

    RuleExecutionItemStatus() = default; // pending
    static RuleExecutionItemStatus pending() { return {Kind::pending, {}}; }
    static RuleExecutionItemStatus running() { return {Kind::running, {}}; }
    static RuleExecutionItemStatus succeeded(const QString &text) { return {Kind::succeeded, text}; }
    static RuleExecutionItemStatus skipped(const QString &text) { return {Kind::skipped, text}; }
    static RuleExecutionItemStatus failed(const QString &text) { return {Kind::failed, text}; }

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; } // empty for pending and running
    // Succeeded, skipped or failed: a step still waiting or under way has not ended, however long it runs.
    static bool hasEnded(Kind kind) { return kind != Kind::pending && kind != Kind::running; }
    bool hasEnded() const { return hasEnded(m_kind); }

    // The case's position, then the text (which only the three carrying cases can hold).
    auto fields() const { return std::tie(m_kind, m_text); }

private:
    RuleExecutionItemStatus(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind = Kind::pending;
    QString m_text;
};

// One row of a run: the plan it stands for, as shown.
struct RuleExecutionItem {
    QUuid id = QUuid::createUuid();
    QUuid planID;
    // The file the plan acts on: a pipeline's steps, and a copy and a Trash move of one file, share it.
    QUuid fileID;
    QString fileName;
    QString sourcePath;      // the folder holding the source
    QString destinationName; // the name of the folder holding the destination
    QString actionName;
    RuleExecutionItemStatus status;

    auto fields() const { return std::tie(id, planID, fileID, fileName, sourcePath, destinationName, actionName, status); }
};

// The live progress of one foreground run of a rule; never stored.
struct RuleExecutionSession {
    QUuid id = QUuid::createUuid();
    QString ruleName;
    QString actionName;
    QDateTime startedAt = QDateTime::currentDateTimeUtc();
    RuleExecutionStage stage = RuleExecutionStage::preparing;
    QList<RuleExecutionItem> items; // in plan order
    std::optional<QUuid> snapshotID;
    std::optional<QString> errorMessage;
    bool canUndo = false;
    qint64 processedCount = 0;
    qint64 successCount = 0;
    qint64 failedCount = 0;

    auto fields() const
    {
        return std::tie(id, ruleName, actionName, startedAt, stage, items, snapshotID, errorMessage, canUndo,
                        processedCount, successCount, failedCount);
    }

    // Items skipped, whatever their text.
    qint64 skippedCount() const;

    // The action as shown: the kind's raw value, then " + " and the number of further steps when there are any.
    static QString actionNameFor(const OrganizationRule &rule);
    // Such a name in `language`: the kind's name translated, the number of further steps kept.
    static QString actionNameIn(const QString &actionName, ZavikLanguage language);
};

// What the toast reports: a run that organised files, a clean-up that moved empty folders or an
// application's leftovers to the Trash, or an undo or a redo that ended complete.
enum class UndoToastKind { run, undone, redone, emptyFoldersTrashed, appLeftoversTrashed };

// The clean-ups' toast titles, which their status lines say too.
inline constexpr char16_t emptyFoldersTrashedPhrase[] = u"已将 %d 个空文件夹移到废纸篓";
inline constexpr char16_t appLeftoversTrashedPhrase[] = u"已清理 %d 个应用支持文件";

// The toast raised after a run that can be undone through its snapshot, or after an undo or a redo;
// never stored.
struct ZavikUndoToastState {
    QUuid id = QUuid::createUuid();
    qint64 fileCount = 0;
    QUuid snapshotID;
    OperationExecutionOrigin executionOrigin = OperationExecutionOrigin::manual;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    UndoToastKind kind = UndoToastKind::run;
    // How many of the items an undo or a redo took back or again were folders.
    qint64 folderCount = 0;

    auto fields() const { return std::tie(id, fileCount, snapshotID, executionOrigin, createdAt, kind, folderCount); }

    // "Organized 3 files", "Undid 3 folders", "Redid 3 items" or what a clean-up moved, in the given language;
    // background runs say so.
    QString title(ZavikLanguage language) const;
};

// The source phrase of what an undo or a redo of `count` items did, `folders` of them folders: it names files,
// folders, or items where there are both.
QString undoRedoPhrase(bool isRedo, qint64 count, qint64 folders);

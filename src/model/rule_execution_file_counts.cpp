#include "model/rule_execution_file_counts.h"

#include <QHash>

namespace {

using Kind = RuleExecutionItemStatus::Kind;

// What one file's steps have come to so far.
struct FileSteps {
    bool unended = false; // a step still waits or runs
    bool done = false;
    bool failed = false;
};

} // namespace

RuleExecutionFileCounts RuleExecutionFileCounts::of(const QList<RuleExecutionItem> &items)
{
    QHash<QUuid, FileSteps> files;
    for (const RuleExecutionItem &item : items) {
        // An item that names no file stands for a file of its own.
        const QUuid file = item.fileID.isNull() ? item.id : item.fileID;
        const auto found = files.find(file);
        FileSteps &steps = found != files.end() ? *found : *files.insert(file, {});
        const Kind kind = item.status.kind();
        steps.unended |= !item.status.hasEnded();
        steps.done |= kind == Kind::succeeded;
        steps.failed |= kind == Kind::failed;
    }
    RuleExecutionFileCounts counts;
    counts.files = files.size();
    // A failure counts as soon as it happens (the file's later steps are not run); done and skipped wait
    // for the file's last step, so that no count goes down while the run goes on. A file still under way,
    // however long its transfer, is not processed yet.
    for (const FileSteps &steps : std::as_const(files)) {
        counts.processed += steps.failed || !steps.unended;
        if (steps.failed)
            ++counts.failed;
        else if (!steps.unended)
            ++(steps.done ? counts.succeeded : counts.skipped);
    }
    return counts;
}

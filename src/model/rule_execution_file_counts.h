#pragma once

#include "model/rule_execution_session.h"

// A run's counts in files, as the user reads them. A session has one item per step, and a file's steps (a
// pipeline's rename, move and tag, or a copy and a Trash move of the same file) are one file, however many
// of them it has.
struct RuleExecutionFileCounts {
    qint64 files = 0;
    qint64 processed = 0; // files failed, or whose steps have all ended
    qint64 succeeded = 0; // files whose steps have all ended, at least one done and none failed
    qint64 failed = 0;    // files one of whose steps failed
    qint64 skipped = 0;   // files whose steps have all ended skipped

    auto fields() const { return std::tie(files, processed, succeeded, failed, skipped); }

    static RuleExecutionFileCounts of(const QList<RuleExecutionItem> &items);
};

#pragma once

// The engine workload's files made real on disk, so that a scan finds them and the plans built from the scan
// are checked against files that exist.

#include "model/exclusion_rule.h"
#include "model/file_record.h"

#include <QList>
#include <QString>

namespace bench {

// Each of `files` made below `root` where the workload places it below its own root, as a sparse file of the
// record's size with the record's modification time; a `root` that exists already is taken as made.
void makeWorkloadTree(const QString &root, const QList<FileRecord> &files);

// The workload's exclusions with their folders moved below `root`.
QList<ExclusionRule> treeExclusions(const QString &root);

} // namespace bench

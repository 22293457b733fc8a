#pragma once

// The engine benchmarks' workload: 100,000 file records in 200 watched folders and 30 rules that mix every
// cheap condition kind, two pattern rules and condition groups. Deterministic: the same records every run.

#include "model/exclusion_rule.h"
#include "model/file_record.h"
#include "model/organization_rule.h"

#include <QDateTime>
#include <QList>

namespace bench {

// The moment the workload's dates are measured from; pass it to the engine as its clock.
QDateTime workloadNow();
QList<FileRecord> makeFiles();
QList<OrganizationRule> makeRules();
QList<ExclusionRule> makeExclusions();

} // namespace bench

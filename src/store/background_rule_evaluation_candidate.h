#pragma once

#include "model/monitor_event.h"

#include <QUrl>

// One file waiting for background rule evaluation, kept per path until its wait has passed.
struct BackgroundRuleEvaluationCandidate {
    QUrl fileURL;
    QUrl folderURL; // the watched folder it was seen in
    MonitorEventKind kind = MonitorEventKind::created;
};

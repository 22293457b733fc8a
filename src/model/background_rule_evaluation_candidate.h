#pragma once

#include "model/monitor_event.h"
#include "model/record_coding.h"

#include <QUrl>

// One file waiting for background rule evaluation, kept per path until its wait has passed. Saved with
// the state, so that a quit before the evaluation loses nothing.
struct BackgroundRuleEvaluationCandidate {
    QUrl fileURL;
    QUrl folderURL; // the watched folder it was seen in
    MonitorEventKind kind = MonitorEventKind::created;

    auto fields() const { return std::tie(fileURL, folderURL, kind); }

    QJsonObject toJson() const;
    static zavik::Decoded<BackgroundRuleEvaluationCandidate> fromJson(const QJsonObject &object);
};

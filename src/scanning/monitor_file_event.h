#pragma once

#include "model/monitor_event.h"

#include <QUrl>

#include <optional>

// One classified change in a watched folder, as the folder monitor hands it to its owner.
struct MonitorFileEvent {
    QUrl fileURL;   // standardized; the folder itself for a rescan
    QUrl folderURL; // the watched folder the file belongs to
    MonitorEventKind kind = MonitorEventKind::changed;
    quint64 eventID = 0;
    bool isOwnProcess = false; // never set on Linux: own changes are recognised by path
    // The file's place before a rename seen whole (both names under watched folders); standardized.
    std::optional<QUrl> previousFileURL;

    bool operator==(const MonitorFileEvent &) const = default;
};

#pragma once

#include "model/canonical_text.h"
#include "model/case_set.h"

#include <QDateTime>
#include <QUuid>

enum class MonitorEventKind { created, changed, renamed, removed, metadataChanged, rescanRequired };

template <> struct zavik::CaseTable<MonitorEventKind> {
    static constexpr const char *typeName = "MonitorEventKind";
    static constexpr std::array rawValues{"新增", "修改", "重命名", "删除", "属性更新", "需要全量复查"};
};

// One file-system event kept for display; in memory only. A rescan-required event names the watched
// folder itself as its file.
struct MonitorEvent {
    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QString fileName;
    QString filePath;
    QString relativePath;
    QString folderName; // the folder's path when its last component is empty
    QString folderPath;
    MonitorEventKind kind = MonitorEventKind::changed;

    auto fields() const
    {
        return std::tie(id, createdAt, fileName, filePath, relativePath, folderName, folderPath, kind);
    }
};

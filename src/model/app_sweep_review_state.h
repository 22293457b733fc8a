#pragma once

#include "model/app_residual_record.h"

#include <QUuid>

// The pending review of one removed application's leftovers; kept in memory only.
struct AppSweepReviewState {
    QUuid id = QUuid::createUuid();
    QList<AppResidualRecord> records;
    std::optional<QString> appName;
    std::optional<QUrl> appIconURL;
    QDateTime createdAt;

    auto fields() const { return std::tie(id, records, appName, appIconURL, createdAt); }

    // Every item of every record, record by record.
    QList<AppResidualItem> items() const;
    qint64 totalBytes() const;
};

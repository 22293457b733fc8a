#pragma once

#include "model/operation_log.h"
#include "model/organization_plan.h"

// What one plan of a batch was about to do, kept so the batch can be undone.
struct OperationSnapshotItem {
    QUuid id = QUuid::createUuid();
    QString fileName;
    QUrl sourceURL;
    QUrl plannedDestinationURL;
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    QString note;
    qint64 byteSize = 0;
    // The file at the source when the snapshot was written, or the one an earlier item of the batch takes
    // there. A move within its volume keeps the file's device and inode, so the next launch knows by them
    // the file a killed batch moved. None for a source that was not there, and in snapshots older than the
    // field.
    std::optional<FileIdentity> sourceFile;

    auto fields() const
    {
        return std::tie(id, fileName, sourceURL, plannedDestinationURL, actionKind, note, byteSize, sourceFile);
    }

    // The item that records `plan`, with a fresh identifier and no source file.
    static OperationSnapshotItem forPlan(const OrganizationPlan &plan);

    QJsonObject toJson() const;
    // Strict: every key is required but the source file's.
    static zavik::Decoded<OperationSnapshotItem> fromJson(const QJsonObject &object);
};

// Written once, before its batch runs, and never changed afterwards.
struct OperationSnapshot {
    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QList<OperationSnapshotItem> items; // in the batch's order

    auto fields() const { return std::tie(id, createdAt, items); }

    QJsonObject toJson() const;
    // Strict: every key is required, even those with defaults at construction.
    static zavik::Decoded<OperationSnapshot> fromJson(const QJsonObject &object);
};

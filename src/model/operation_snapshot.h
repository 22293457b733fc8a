#pragma once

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

    auto fields() const { return std::tie(id, fileName, sourceURL, plannedDestinationURL, actionKind, note, byteSize); }

    // The item that records `plan`, with a fresh identifier.
    static OperationSnapshotItem forPlan(const OrganizationPlan &plan);

    QJsonObject toJson() const;
    // Strict: every key is required.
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

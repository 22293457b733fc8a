#pragma once

#include "model/operation_log.h"

// Where an execution batch stands; a batch still running at launch was cut short and reads as interrupted.
enum class OperationBatchStatus { running, completed, partialFailed, interrupted, failed };

template <> struct zavik::CaseTable<OperationBatchStatus> {
    static constexpr const char *typeName = "OperationBatchStatus";
    static constexpr std::array rawValues{"执行中", "已完成", "部分失败", "已中断", "失败"};
};

// One run of plans carried out together, with its counters and the snapshot taken before it.
struct OperationBatchRecord {
    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = createdAt;
    std::optional<QUuid> snapshotID;
    OperationExecutionOrigin origin = OperationExecutionOrigin::manual;
    OperationBatchStatus status = OperationBatchStatus::running;
    qint64 totalCount = 0;
    qint64 completedCount = 0;
    qint64 failedCount = 0;
    qint64 skippedCount = 0;
    std::optional<QString> errorMessage;

    auto fields() const
    {
        return std::tie(id, createdAt, updatedAt, snapshotID, origin, status, totalCount, completedCount, failedCount,
                        skippedCount, errorMessage);
    }

    QJsonObject toJson() const;
    // Only `id` and `totalCount` are required; a missing `createdAt` is the time of reading (`now`), a
    // missing `updatedAt` the `createdAt`, a missing `status` `interrupted`.
    static zavik::Decoded<OperationBatchRecord> fromJson(const QJsonObject &object);
    static zavik::Decoded<OperationBatchRecord> fromJson(const QJsonObject &object, const QDateTime &now);
};

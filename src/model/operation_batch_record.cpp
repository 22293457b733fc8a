#include "model/operation_batch_record.h"

using namespace zavik;

QJsonObject OperationBatchRecord::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("updatedAt"), updatedAt)
        .set(QStringLiteral("snapshotID"), snapshotID)
        .set(QStringLiteral("origin"), origin)
        .set(QStringLiteral("status"), status)
        .set(QStringLiteral("totalCount"), totalCount)
        .set(QStringLiteral("completedCount"), completedCount)
        .set(QStringLiteral("failedCount"), failedCount)
        .set(QStringLiteral("skippedCount"), skippedCount)
        .set(QStringLiteral("errorMessage"), errorMessage)
        .object();
}

Decoded<OperationBatchRecord> OperationBatchRecord::fromJson(const QJsonObject &object)
{
    return fromJson(object, QDateTime::currentDateTimeUtc());
}

Decoded<OperationBatchRecord> OperationBatchRecord::fromJson(const QJsonObject &object, const QDateTime &now)
{
    RecordReader reader(object, QStringLiteral("OperationBatchRecord"));
    OperationBatchRecord batch;
    batch.status = OperationBatchStatus::interrupted; // a stored batch without status was cut short
    reader.required(QStringLiteral("id"), batch.id);
    batch.createdAt = now;
    reader.optional(QStringLiteral("createdAt"), batch.createdAt);
    batch.updatedAt = batch.createdAt;
    reader.optional(QStringLiteral("updatedAt"), batch.updatedAt);
    reader.optional(QStringLiteral("snapshotID"), batch.snapshotID);
    reader.optional(QStringLiteral("origin"), batch.origin);
    reader.optional(QStringLiteral("status"), batch.status);
    reader.required(QStringLiteral("totalCount"), batch.totalCount);
    reader.optional(QStringLiteral("completedCount"), batch.completedCount);
    reader.optional(QStringLiteral("failedCount"), batch.failedCount);
    reader.optional(QStringLiteral("skippedCount"), batch.skippedCount);
    reader.optional(QStringLiteral("errorMessage"), batch.errorMessage);
    return reader.finish(std::move(batch));
}

/*
 * Reduces plans to the undo record of a batch and carries that record to and from JSON. A plan
 * becomes an item, and a snapshot holds the items under its own id and time. Writers and readers
 * spell the same keys separately, so a renamed key must change in both or stored records stop
 * reading back.
 */
#include "model/operation_snapshot.h"

using namespace zavik;

OperationSnapshotItem OperationSnapshotItem::forPlan(const OrganizationPlan &plan)
{
    // The plan's own id is not carried over, so an item cannot be matched to its plan by id. A
    // caller that wants `sourceFile` recorded sets it on the returned item.
    OperationSnapshotItem item;
    item.fileName = plan.file.name;
    item.sourceURL = plan.sourceURL;
    item.plannedDestinationURL = plan.destinationURL;
    item.actionKind = plan.actionKind;
    item.note = plan.note;
    item.byteSize = plan.file.byteSize;
    return item;
}

QJsonObject OperationSnapshotItem::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("fileName"), fileName)
        .set(QStringLiteral("sourceURL"), sourceURL)
        .set(QStringLiteral("plannedDestinationURL"), plannedDestinationURL)
        .set(QStringLiteral("actionKind"), actionKind)
        .set(QStringLiteral("note"), note)
        .set(QStringLiteral("byteSize"), byteSize)
        .set(QStringLiteral("sourceFile"), sourceFile)
        .object();
}

Decoded<OperationSnapshotItem> OperationSnapshotItem::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("OperationSnapshotItem"));
    OperationSnapshotItem item;
    reader.required(QStringLiteral("id"), item.id);
    reader.required(QStringLiteral("fileName"), item.fileName);
    reader.required(QStringLiteral("sourceURL"), item.sourceURL);
    reader.required(QStringLiteral("plannedDestinationURL"), item.plannedDestinationURL);
    reader.required(QStringLiteral("actionKind"), item.actionKind);
    reader.required(QStringLiteral("note"), item.note);
    reader.required(QStringLiteral("byteSize"), item.byteSize);
    // Making this key required would refuse snapshots that lack it, and their batches could no
    // longer be undone from them.
    reader.optional(QStringLiteral("sourceFile"), item.sourceFile);
    return reader.finish(std::move(item));
}

QJsonObject OperationSnapshot::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("items"), items)
        .object();
}

Decoded<OperationSnapshot> OperationSnapshot::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("OperationSnapshot"));
    // `createdAt` starts as the present moment here, so were its key optional, a record without it
    // would pass for one made just now.
    OperationSnapshot snapshot;
    reader.required(QStringLiteral("id"), snapshot.id);
    reader.required(QStringLiteral("createdAt"), snapshot.createdAt);
    reader.required(QStringLiteral("items"), snapshot.items);
    return reader.finish(std::move(snapshot));
}

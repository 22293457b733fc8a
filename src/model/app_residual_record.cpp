#include "model/app_residual_record.h"

#include "model/localized_standard_compare.h"
#include "model/standardized_path.h"

#include <algorithm>
#include <numeric>

using namespace zavik;

QString AppResidualItem::id() const
{
    return standardizedPath(url);
}

QJsonObject AppResidualItem::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("locationKind"), locationKind)
        .set(QStringLiteral("byteSize"), byteSize)
        .set(QStringLiteral("fileCount"), fileCount)
        .set(QStringLiteral("modifiedAt"), modifiedAt)
        .set(QStringLiteral("matchConfidence"), matchConfidence)
        .set(QStringLiteral("matchReason"), matchReason)
        .object();
}

Decoded<AppResidualItem> AppResidualItem::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("AppResidualItem"));
    AppResidualItem item;
    reader.required(QStringLiteral("url"), item.url);
    reader.required(QStringLiteral("locationKind"), item.locationKind);
    reader.required(QStringLiteral("byteSize"), item.byteSize);
    reader.required(QStringLiteral("fileCount"), item.fileCount);
    reader.optional(QStringLiteral("modifiedAt"), item.modifiedAt);
    // Absent, these are an identifier match of high confidence: the member defaults.
    reader.optional(QStringLiteral("matchConfidence"), item.matchConfidence);
    reader.optional(QStringLiteral("matchReason"), item.matchReason);
    return reader.finish(std::move(item));
}

qint64 AppResidualRecord::totalByteSize() const
{
    return std::accumulate(items.begin(), items.end(), qint64(0),
                           [](qint64 sum, const AppResidualItem &item) { return sum + item.byteSize; });
}

QJsonObject AppResidualRecord::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("bundleIdentifier"), bundleIdentifier)
        .set(QStringLiteral("displayName"), displayName)
        .set(QStringLiteral("items"), items)
        .object();
}

Decoded<AppResidualRecord> AppResidualRecord::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("AppResidualRecord"));
    AppResidualRecord record;
    reader.required(QStringLiteral("bundleIdentifier"), record.bundleIdentifier);
    reader.required(QStringLiteral("displayName"), record.displayName);
    reader.required(QStringLiteral("items"), record.items);
    return reader.finish(std::move(record));
}

void zavik::sortInItemOrder(QList<AppResidualItem> &items)
{
    std::ranges::stable_sort(items, [](const AppResidualItem &a, const AppResidualItem &b) {
        return localizedStandardCompare(urlPath(a.url), urlPath(b.url)) < 0;
    });
}

void zavik::sortInRecordOrder(QList<AppResidualRecord> &records)
{
    // Totals are summed once, not per comparison.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.append({records.at(i).totalByteSize(), i});
    std::ranges::stable_sort(keys, [&records](const auto &a, const auto &b) {
        if (a.first != b.first) return a.first > b.first;
        return localizedStandardCompare(records.at(a.second).bundleIdentifier, records.at(b.second).bundleIdentifier) <
               0;
    });
    QList<AppResidualRecord> sorted;
    sorted.reserve(records.size());
    for (const auto &key : keys)
        sorted.append(std::move(records[key.second]));
    records = std::move(sorted);
}

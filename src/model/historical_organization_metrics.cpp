#include "model/historical_organization_metrics.h"

#include "model/path_components.h"
#include "model/trash_record.h"
#include "model/zavik_localizer.h"

#include <QHash>
#include <QtNumeric>

#include <algorithm>

namespace {

struct TypeDescriptor {
    QString title;
    QString systemImage;
};

struct TypeGroup {
    const char *sourcePhrase;
    const char *systemImage;
    std::initializer_list<const char *> extensions;
};

const std::array<TypeGroup, 6> &typeGroups()
{
    static const std::array<TypeGroup, 6> groups{{
        {"文档", "doc.text", {"pdf", "doc", "docx", "txt", "md", "rtf", "pages", "numbers", "key"}},
        {"图片", "photo", {"png", "jpg", "jpeg", "heic", "heif", "gif", "tif", "tiff", "bmp"}},
        {"视频", "film", {"mov", "mp4", "m4v", "avi", "mkv"}},
        {"音频", "waveform", {"mp3", "wav", "aac", "m4a", "flac"}},
        {"归档", "archivebox", {"zip", "rar", "7z", "tar", "gz", "dmg", "pkg"}},
        {"代码",
         "curlybraces",
         {"swift", "js", "ts", "tsx", "jsx", "py", "rb", "go", "rs", "java", "json", "xml", "yaml", "yml", "sh"}},
    }};
    return groups;
}

QString pathExtension(const QUrl &url)
{
    return zavik::pathExtension(zavik::standardizedPath(url));
}

bool isFolderLikeItem(const OperationLog &log)
{
    return pathExtension(log.sourceURL).isEmpty() && pathExtension(log.destinationURL).isEmpty();
}

TypeDescriptor typeDescriptor(const OperationLog &log, ZavikLanguage language)
{
    if (isFolderLikeItem(log))
        return {ZavikLocalizer::phrase(QStringLiteral("文件夹"), language), QStringLiteral("folder")};
    QString extension = pathExtension(log.sourceURL);
    if (extension.isEmpty()) extension = pathExtension(log.destinationURL);
    extension = extension.toLower();
    for (const TypeGroup &group : typeGroups())
        for (const char *known : group.extensions)
            if (extension == QLatin1String(known))
                return {ZavikLocalizer::phrase(QString::fromUtf8(group.sourcePhrase), language),
                        QString::fromLatin1(group.systemImage)};
    return {extension.toUpper(), QStringLiteral("doc")};
}

QDateTime startOfLocalDay(const QDateTime &instant)
{
    return instant.toLocalTime().date().startOfDay();
}

// The start of the local day `days` away from the day starting at `today`; today when out of range.
QDateTime dayOffset(const QDateTime &today, qint64 days)
{
    const QDateTime day = today.date().addDays(days).startOfDay();
    return day.isValid() ? day : today;
}

qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return qAddOverflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

struct Sums {
    qint64 count = 0;
    qint64 bytes = 0;
    void add(qint64 byteCount)
    {
        count += 1;
        bytes = ::add(bytes, byteCount);
    }
};

} // namespace

HistoricalOrganizationMetrics
HistoricalOrganizationMetrics::build(const QList<OperationLog> &logs, ZavikLanguage language,
                                     const QDateTime &referenceDate,
                                     const std::function<qint64(const OperationLog &)> &byteCount)
{
    const QDateTime today = startOfLocalDay(referenceDate);
    const QDateTime windowStart = dayOffset(today, -29);

    HistoricalOrganizationMetrics metrics;
    QHash<QString, qsizetype> typeIndex;
    QHash<RuleActionKind, Sums> actions;
    QHash<qint64, Sums> days; // keyed by the day's start, in ms since the epoch

    for (const OperationLog &log : logs) {
        // An undone operation left nothing organised, whether or not it may still be redone.
        if (log.outcome != OperationLogOutcome::completed || log.canRedo || log.isUndone()) continue;
        const qint64 bytes = byteCount(log);
        const QDateTime day = startOfLocalDay(log.createdAt);

        metrics.totalItems += 1;
        metrics.totalBytes = add(metrics.totalBytes, bytes);
        if (day == today) metrics.todayItems += 1;
        if (day >= windowStart && day <= today) {
            metrics.last30DaysItems += 1;
            metrics.last30DaysBytes = add(metrics.last30DaysBytes, bytes);
        }
        if (isFolderLikeItem(log)) metrics.folderItems += 1;

        const TypeDescriptor descriptor = typeDescriptor(log, language);
        auto type = typeIndex.constFind(descriptor.title);
        if (type == typeIndex.constEnd()) {
            type = typeIndex.insert(descriptor.title, metrics.fileTypeStats.size());
            metrics.fileTypeStats.append(HistoricalFileTypeStat{descriptor.title, 0, 0, descriptor.systemImage});
        }
        HistoricalFileTypeStat &stat = metrics.fileTypeStats[*type];
        stat.fileCount += 1;
        stat.byteCount = add(stat.byteCount, bytes);

        actions[log.actionKind].add(bytes);
        days[day.toMSecsSinceEpoch()].add(bytes);
    }

    // Groups equal in count and bytes are put in title order so the dashboard does not reshuffle them.
    std::sort(metrics.fileTypeStats.begin(), metrics.fileTypeStats.end(),
              [](const HistoricalFileTypeStat &a, const HistoricalFileTypeStat &b) {
                  if (a.fileCount != b.fileCount) return a.fileCount > b.fileCount;
                  if (a.byteCount != b.byteCount) return a.byteCount > b.byteCount;
                  return a.title < b.title;
              });

    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        metrics.actionStats.append(HistoricalActionStat{it.key(), it->count, it->bytes});
    // Ties go by the stored raw value in code-point order, which is the order of its UTF-8 bytes.
    std::sort(metrics.actionStats.begin(), metrics.actionStats.end(),
              [](const HistoricalActionStat &a, const HistoricalActionStat &b) {
                  if (a.count != b.count) return a.count > b.count;
                  return zavik::rawValue(a.actionKind).toUtf8() < zavik::rawValue(b.actionKind).toUtf8();
              });

    for (qint64 offset = -6; offset <= 0; ++offset) {
        const QDateTime day = dayOffset(today, offset);
        const Sums sums = days.value(day.toMSecsSinceEpoch());
        metrics.recentDailyStats.append(HistoricalDailyStat{day, sums.count, sums.bytes});
    }
    return metrics;
}

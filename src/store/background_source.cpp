#include "store/background_source.h"

#include "model/zavik_localizer.h"

#include <QSet>

BackgroundSource BackgroundSource::of(const QList<FileRecord> &files)
{
    return {files.size() == 1 ? files.first().name : QString(), files.size()};
}

qsizetype organizedFileCount(const QList<OrganizationPlan> &plans,
                             const std::function<bool(const OrganizationPlan &)> &counted)
{
    // A pipeline's later steps start where the earlier ones left the file, under another path: its record
    // keeps the file's identity through the steps.
    QSet<QUuid> files;
    for (const OrganizationPlan &plan : plans)
        if (!counted || counted(plan)) files.insert(plan.file.id);
    return files.size();
}

QString backgroundStatusText(bool finished, qsizetype organized, const BackgroundSource &source, ZavikLanguage language)
{
    if (source.fileCount == 1 && !source.fileName.isEmpty())
        return ZavikLocalizer::phrase(finished ? QStringLiteral("后台已整理 %d 个文件：%@")
                                               : QStringLiteral("后台正在整理 %d 个文件：%@"),
                                      language, {qlonglong(organized), source.fileName});
    return ZavikLocalizer::phrase(finished ? QStringLiteral("后台已整理 %d 个文件（共 %d 个文件）")
                                           : QStringLiteral("后台正在整理 %d 个文件（共 %d 个文件）"),
                                  language, {qlonglong(organized), qlonglong(source.fileCount)});
}

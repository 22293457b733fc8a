#include "store/background_source.h"

#include "model/single_line_text.h"
#include "model/zavik_localizer.h"

#include <QSet>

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

QString backgroundStatusText(bool finished, const QList<OrganizationPlan> &plans, ZavikLanguage language)
{
    const qsizetype count = organizedFileCount(plans);
    if (count == 1)
        return ZavikLocalizer::phrase(finished ? QStringLiteral("后台已整理 %d 个文件：%@")
                                               : QStringLiteral("后台正在整理 %d 个文件：%@"),
                                      language, {qlonglong(1), zavik::singleLineText(plans.first().file.name)});
    return ZavikLocalizer::phrase(finished ? QStringLiteral("后台整理完成：%d 个文件")
                                           : QStringLiteral("后台正在整理 %d 个文件…"),
                                  language, {qlonglong(count)});
}

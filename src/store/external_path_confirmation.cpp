#include "store/external_path_confirmation.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

ExternalPathConfirmation ExternalPathConfirmation::make(int id, const QList<QUrl> &outsideURLs,
                                                        ZavikLanguage language)
{
    static const QString informative = QStringLiteral("以下目录来自 Zavik 之外，确认后才会扫描：\n%@");
    ExternalPathConfirmation result;
    result.id = id;
    for (const QUrl &url : outsideURLs)
        result.paths.append(zavik::urlPath(url));
    result.message = ZavikLocalizer::phrase(QStringLiteral("允许 Zavik 访问这些目录吗？"), language);
    // All of them: the user agrees to every path that will be used, not to the first few.
    result.informativeText =
        ZavikLocalizer::phrase(informative, language, {result.paths.join(QLatin1Char('\n'))});
    // The paths follow in a list of their own: the sentence alone, as a whole row.
    result.explanation = ZavikLocalizer::phrase(QStringLiteral("以下目录来自 Zavik 之外，确认后才会扫描："), language);
    result.allowTitle = ZavikLocalizer::phrase(QStringLiteral("允许"), language);
    result.cancelTitle = ZavikLocalizer::phrase(QStringLiteral("取消"), language);
    return result;
}

QVariantMap ExternalPathConfirmation::toVariant() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("message"), message},
            {QStringLiteral("informativeText"), informativeText},
            {QStringLiteral("explanation"), explanation},
            {QStringLiteral("paths"), paths},
            {QStringLiteral("allowTitle"), allowTitle},
            {QStringLiteral("cancelTitle"), cancelTitle}};
}

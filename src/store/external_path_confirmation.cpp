#include "store/external_path_confirmation.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QFileInfo>

namespace {

// The question and the explanation, in the words for what the items are.
struct Wording {
    const char16_t *question;
    const char16_t *explanation;
    const char16_t *informative; // the explanation with the paths after it
};

Wording wording(ExternalItemKinds kinds)
{
    switch (kinds) {
    case ExternalItemKinds::folders:
        break;
    case ExternalItemKinds::files:
        return {u"允许 Zavik 访问这些文件吗？", u"以下文件来自 Zavik 之外，确认后才会扫描：",
                u"以下文件来自 Zavik 之外，确认后才会扫描：\n%@"};
    case ExternalItemKinds::mixed:
        return {u"允许 Zavik 访问这些项目吗？", u"以下项目来自 Zavik 之外，确认后才会扫描：",
                u"以下项目来自 Zavik 之外，确认后才会扫描：\n%@"};
    }
    return {u"允许 Zavik 访问这些目录吗？", u"以下目录来自 Zavik 之外，确认后才会扫描：",
            u"以下目录来自 Zavik 之外，确认后才会扫描：\n%@"};
}

} // namespace

ExternalItemKinds externalItemKinds(const QList<QUrl> &urls)
{
    bool files = false;
    bool folders = false;
    for (const QUrl &url : urls) {
        const QFileInfo item(zavik::urlPath(url));
        if (!item.exists()) continue;
        (item.isDir() ? folders : files) = true;
    }
    if (files && folders) return ExternalItemKinds::mixed;
    return files ? ExternalItemKinds::files : ExternalItemKinds::folders;
}

ExternalPathConfirmation ExternalPathConfirmation::make(int id, const QList<QUrl> &outsideURLs, ZavikLanguage language,
                                                        ExternalItemKinds kinds)
{
    const Wording words = wording(kinds);
    const auto phrase = [language](const char16_t *source, const QVariantList &arguments = {}) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language, arguments);
    };
    ExternalPathConfirmation result;
    result.id = id;
    for (const QUrl &url : outsideURLs)
        result.paths.append(zavik::urlPath(url));
    result.message = phrase(words.question);
    // All of them: the user agrees to every path that will be used, not to the first few.
    result.informativeText = phrase(words.informative, {result.paths.join(QLatin1Char('\n'))});
    // The paths follow in a list of their own: the sentence alone, as a whole row.
    result.explanation = phrase(words.explanation);
    result.allowTitle = phrase(u"允许");
    result.cancelTitle = phrase(u"取消");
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

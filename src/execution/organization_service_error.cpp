/*
 * Turns a failed file operation into a value that callers can test by kind and put into words
 * later. The factories fill in just the fields their kind needs, and no text is built until
 * localizedDescription is asked for it in a given language. OrganizationFailure wraps either such
 * an error or a platform one and forwards the request to whichever it holds.
 */
#include "execution/organization_service_error.h"

#include "engine/rule_engine.h"
#include "execution/organization_service.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <cerrno>

namespace {

QString lastComponent(const QUrl &url)
{
    return zavik::displayedName(zavik::standardizedPath(url));
}

} // namespace

OrganizationServiceError OrganizationServiceError::sourceFileMissing(const QUrl &url)
{
    // The values follow the declaration order of the fields: kind, url, message, displayName,
    // terminationStatus, output. A field added or moved in the struct shifts every factory here.
    return {Kind::sourceFileMissing, url, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::organizedFileMissing(const QUrl &url)
{
    return {Kind::organizedFileMissing, url, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::archiveCreationFailed(const QUrl &archive, const QString &message)
{
    return {Kind::archiveCreationFailed, archive, message, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::automationScriptFailed(const QString &displayName,
                                                                          std::optional<qint32> status,
                                                                          const QString &output)
{
    return {Kind::automationScriptFailed, {}, {}, displayName, status, output};
}

OrganizationServiceError OrganizationServiceError::inexactPath(const QUrl &url)
{
    return {Kind::inexactPath, url, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::destinationEscapesFolder(const QUrl &destination)
{
    return {Kind::destinationEscapesFolder, destination, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::tagNameContainsComma(const QString &tagName)
{
    // The tag name travels in message, as there is no file to point at; url stays empty.
    return {Kind::tagNameContainsComma, {}, tagName, {}, std::nullopt, {}};
}

// The direction picks the kind, which the undo and redo walk matches to note the log as changed
// and go on: true gives organizedFileChanged, false sourceFileChanged.
OrganizationServiceError OrganizationServiceError::fileChanged(const QUrl &url, bool isUndo)
{
    return {isUndo ? Kind::organizedFileChanged : Kind::sourceFileChanged, url, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::madeResultChanged(const QUrl &madeResult, bool isMadeInRun)
{
    return {isMadeInRun ? Kind::changedSinceMade : Kind::madeResultChanged, madeResult, {}, {}, std::nullopt, {}};
}

OrganizationServiceError OrganizationServiceError::originalGone(const QUrl &madeResult)
{
    return {Kind::originalGone, madeResult, {}, {}, std::nullopt, {}};
}

QString OrganizationServiceError::localizedDescription(ZavikLanguage language) const
{
    const auto format = [language](const QString &phrase, const QVariantList &arguments) {
        return ZavikLocalizer::phrase(phrase, language, arguments);
    };
    switch (kind) {
    case Kind::sourceFileMissing:
        return format(QStringLiteral("找不到需要重做的文件：%@"), {lastComponent(url)});
    case Kind::organizedFileMissing:
        return format(QStringLiteral("找不到需要撤销的文件：%@"), {lastComponent(url)});
    case Kind::archiveCreationFailed:
        return format(QStringLiteral("无法创建压缩包 %@：%@"), {lastComponent(url), message});
    case Kind::automationScriptFailed: {
        // A script's own output wins over its exit code. With empty output, status 2 is shown as
        // 2, and a missing status as -1.
        const QString detail =
            output.isEmpty() ? format(QStringLiteral("退出码 %d"), {terminationStatus.value_or(-1)}) : output;
        // The display name is itself run through the localizer, without arguments, before it is
        // put into the sentence.
        return format(QStringLiteral("%@执行失败：%@"), {format(displayName, {}), detail});
    }
    case Kind::inexactPath:
        return format(QStringLiteral("路径中含有无法按原样使用的字符：%@"), {lastComponent(url)});
    case Kind::destinationEscapesFolder:
        return format(RuleEngine::destinationEscapeReason(), {});
    case Kind::tagNameContainsComma:
        return format(QStringLiteral("Finder 标签名称不能包含逗号：%@"), {message});
    case Kind::organizedFileChanged:
        return format(QStringLiteral("文件已被修改，未撤销"), {});
    case Kind::sourceFileChanged:
        return format(QStringLiteral("文件已被修改，未重做"), {});
    case Kind::madeResultChanged:
        return format(QStringLiteral("已有的副本或压缩包 %@ 与文件现在的内容不一致，文件未移除"), {lastComponent(url)});
    case Kind::changedSinceMade:
        return format(QStringLiteral("文件在复制或压缩之后又有改动，%@ 未包含它现在的内容，文件未移除"),
                      {lastComponent(url)});
    case Kind::originalGone:
        return format(QStringLiteral("原件已不存在，副本已保留"), {});
    }
    // Reached only if kind holds a value outside the enumeration, since each enumerator returns
    // above.
    return {};
}

QString OrganizationFailure::localizedDescription(ZavikLanguage language) const
{
    // The generic lambda needs both alternatives to offer localizedDescription(language); one
    // added to the variant must offer it too.
    return std::visit([language](const auto &failure) { return failure.localizedDescription(language); }, error);
}

// Only a platform error with ECANCELED counts; a service error gives a null pointer and so false.
// The undo and redo walk then ends without reporting an error.
bool OrganizationFailure::isAbandoned() const
{
    const PlatformError *platform = platformError();
    return platform && platform->code == ECANCELED;
}

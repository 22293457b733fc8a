/*
 * Picks a Chinese source phrase for each kind of error and has ZavikLocalizer render it in the
 * language asked for.
 */
#include "updates/update_error.h"

#include "model/zavik_localizer.h"

namespace {

const char16_t *sourcePhrase(UpdateError::Kind kind)
{
    using Kind = UpdateError::Kind;
    // Without a default label, the compiler can warn when a new kind has no phrase.
    switch (kind) {
    case Kind::transportFailed:
        return u"无法连接到更新服务器。";
    case Kind::timedOut:
        return u"更新服务器没有及时响应。";
    case Kind::badServerResponse:
        return u"更新服务器返回了无效的响应。";
    case Kind::cannotParseResponse:
        return u"无法读取更新信息。";
    case Kind::insecureAddress:
        return u"更新只能通过 HTTPS 下载。";
    case Kind::lengthMismatch:
        return u"下载的更新大小不符，已将其删除。";
    case Kind::tooLarge:
        return u"下载的更新过大，已将其删除。";
    case Kind::badSignature:
        return u"更新的签名无效，已将其删除。";
    case Kind::cannotStore:
        return u"无法保存更新：%@";
    case Kind::notPermitted:
        return u"无法安装更新：你没有替换 %@ 的权限。";
    case Kind::cannotStart:
        return u"更新已安装，但新版本无法启动：%@。Zavik 继续运行当前版本。";
    }
    return u"";
}

} // namespace

QString UpdateError::localizedDescription(ZavikLanguage language) const
{
    const QString phrase = QString::fromUtf16(sourcePhrase(kind));
    // The subject is passed only where the phrase has a place for it: cannotStore shows its path,
    // while insecureAddress carries an address that this text leaves out.
    if (!phrase.contains(QLatin1String("%@"))) return ZavikLocalizer::phrase(phrase, language);
    return ZavikLocalizer::phrase(phrase, language, {subject});
}

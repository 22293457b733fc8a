#include "share/share_request_handler.h"

#include "channel/instance_channel.h"
#include "channel/instance_request.h"
#include "model/zavik_localizer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "scheme://…": what a launcher passes for %U. Anything else is a path, also a bare name with a colon
// ("Notes: May.txt"), which is how some file managers pass the items of the folder a script runs in.
bool isURI(const QString &argument)
{
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !argument.at(0).isLetter() || QStringView(argument).mid(colon + 1, 2) != u"//") return false;
    for (const QChar c : QStringView(argument).left(colon)) {
        const bool allowed = (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'+' || c == u'-' || c == u'.';
        if (!allowed) return false;
    }
    return true;
}

std::optional<QString> localPath(const QUrl &uri)
{
    // A file on another host is none of this machine's, and Qt would read that host into the path. A
    // query or fragment means a name whose "?" or "#" was not escaped: the path would be another file.
    if (!uri.isValid() || !uri.isLocalFile() || uri.hasQuery() || uri.hasFragment()) return std::nullopt;
    if (!uri.host().isEmpty() && uri.host() != QLatin1String("localhost")) return std::nullopt;
    return uri.path(QUrl::FullyDecoded);
}

std::expected<void, ShareError> handedOver(const std::expected<QString, InstanceChannelError> &reply)
{
    if (reply) return {};
    return std::unexpected(reply.error() == InstanceChannelError::tooLarge ? ShareError::tooLarge
                                                                           : ShareError::noAnswer);
}

} // namespace

ShareRequestHandler::ShareRequestHandler(Environment environment) : m_environment(std::move(environment)) {}

std::optional<QUrl> ShareRequestHandler::url(const QString &argument, const QString &workingDirectory)
{
    if (argument.isEmpty()) return std::nullopt;
    const std::optional<QString> path =
        isURI(argument) ? localPath(QUrl(argument)) : std::optional(QDir(workingDirectory).filePath(argument));
    // Without a usable working directory a relative name stays relative and names nothing we know.
    if (!path || !path->startsWith(QLatin1Char('/'))) return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

QString ShareRequestHandler::commandURL(const QList<QUrl> &urls)
{
    if (urls.isEmpty()) return QStringLiteral("zavik://open");
    // Every byte but the unreserved ones escaped, so the value reads back as written: a "%41", "&" or "+"
    // in a name stays itself, and no character of a path is anything but data to whatever passes it on.
    QByteArray query;
    for (const QUrl &url : urls) {
        if (!query.isEmpty()) query += '&';
        query += "path=" + QUrl::toPercentEncoding(url.toLocalFile());
    }
    return QStringLiteral("zavik://finder/organize?") + QString::fromLatin1(query);
}

bool ShareRequestHandler::itemExists(const QString &path)
{
    return QFileInfo::exists(path);
}

std::expected<void, ShareError> ShareRequestHandler::beginRequest(const QStringList &arguments) const
{
    // An item that is not there (moved meanwhile, a stale name) is nothing to organise: with nothing else
    // chosen, Zavik is only opened instead of asking to allow a path that leads nowhere.
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const std::optional<QUrl> found = url(argument, m_environment.workingDirectory);
        if (found && m_environment.exists(found->toLocalFile())) urls.append(*found);
    }
    return openZavik(urls);
}

std::expected<void, ShareError> ShareRequestHandler::openZavik(const QList<QUrl> &urls) const
{
    const InstanceRequest request{InstanceRequest::Kind::url, commandURL(urls), m_environment.startupToken};
    // Refused before anything is started, rather than by the Zavik started for it.
    if (!InstanceChannel::fits(request)) return std::unexpected(ShareError::tooLarge);

    InstanceChannel channel(m_environment.runtimeDirectory);
    const std::expected<bool, InstanceChannelError> claimed = channel.claim();
    if (!claimed) return std::unexpected(ShareError::unsafeDirectory);
    if (!*claimed)
        return handedOver(
            InstanceChannel::send(request, m_environment.runtimeDirectory, m_environment.runningInstanceWait));

    // No instance runs: the lock was taken only to find that out, and the Zavik about to start needs it.
    channel.release();
    if (request.value.size() < maximumArgumentBytes) { // the URL is ASCII: one byte per character
        if (!m_environment.open(request.value)) return std::unexpected(ShareError::openerNotStarted);
        return {};
    }
    if (!m_environment.startZavik()) return std::unexpected(ShareError::zavikNotStarted);
    return handedOver(
        InstanceChannel::send(request, m_environment.runtimeDirectory, m_environment.startingInstanceWait));
}

QString ShareRequestHandler::errorText(ShareError error) const
{
    const auto phrase = [](const QString &source, const QVariantList &arguments = {}) {
        return ZavikLocalizer::phrase(source, ZavikLanguage::system, arguments);
    };
    const QString notStarted = QStringLiteral("无法打开 Zavik：%@ 无法启动。");
    switch (error) {
    case ShareError::unsafeDirectory:
        return phrase(QStringLiteral("Zavik 无法使用运行目录 %@：它必须是只属于当前用户的文件夹。"),
                      {m_environment.runtimeDirectory});
    case ShareError::tooLarge:
        return phrase(QStringLiteral("选中的项目太多，无法一次交给 Zavik。请少选一些后再试。"));
    case ShareError::openerNotStarted:
        return phrase(notStarted, {QStringLiteral("xdg-open")});
    case ShareError::zavikNotStarted:
        return phrase(notStarted, {QStringLiteral("zavik")});
    case ShareError::noAnswer:
        return phrase(QStringLiteral("Zavik 没有回应，请稍后再试。"));
    }
    return {};
}

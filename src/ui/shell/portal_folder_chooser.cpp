#include "ui/shell/portal_folder_chooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QPromise>
#include <QUrl>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString fileChooserInterface = u"org.freedesktop.portal.FileChooser"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

// Receives the one Response signal of a portal request and settles the promise with it.
class ResponseReceiver : public QObject {
    Q_OBJECT

public:
    using Promise = std::shared_ptr<QPromise<PortalFolderChooser::Answer>>;

    ResponseReceiver(QDBusConnection bus, Promise promise) : m_bus(std::move(bus)), m_promise(std::move(promise)) {}
    // Gone unanswered (the program closing): that counts as cancelled.
    ~ResponseReceiver() override { finish({PortalFolderChooser::Answer::Kind::cancelled, {}}); }

    // Follows the request object at `path`, letting go of one followed before.
    void follow(const QString &path)
    {
        if (path == m_path) return;
        if (!m_path.isEmpty())
            m_bus.disconnect(portalService, m_path, requestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
        m_path = path;
        m_bus.connect(portalService, m_path, requestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
    }

    void settle(PortalFolderChooser::Answer answer)
    {
        if (finish(std::move(answer))) deleteLater();
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap &results)
    {
        // 0: the user confirmed; 1: cancelled; anything else ended the chooser some other way.
        if (code != 0) return settle({PortalFolderChooser::Answer::Kind::cancelled, {}});
        QStringList paths;
        for (const QString &uri : results.value(u"uris"_s).toStringList())
            if (const QUrl url(uri); url.isLocalFile()) paths.append(url.toLocalFile());
        settle({PortalFolderChooser::Answer::Kind::chosen, paths});
    }

private:
    bool finish(PortalFolderChooser::Answer answer)
    {
        if (!m_promise) return false;
        m_promise->addResult(std::move(answer));
        m_promise->finish();
        m_promise.reset();
        return true;
    }

    QDBusConnection m_bus;
    Promise m_promise;
    QString m_path;
};

} // namespace

QFuture<PortalFolderChooser::Answer> PortalFolderChooser::ask(const SystemDialogRequest &request) const
{
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    QFuture<Answer> future = promise->future();
    if (!m_bus.isConnected()) {
        promise->addResult(Answer{});
        promise->finish();
        return future;
    }

    // The request object's path is known ahead from the token, so the answer cannot slip past before
    // the reply names it.
    const QString token = u"zavik"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    auto *receiver = new ResponseReceiver(m_bus, promise);
    receiver->follow(u"%1/request/%2/%3"_s.arg(portalPath, sender, token));

    QVariantMap options{{u"handle_token"_s, token}, {u"directory"_s, true}, {u"multiple"_s, true}};
    if (!request.acceptLabel.isEmpty()) options.insert(u"accept_label"_s, request.acceptLabel);
    // The portal wants the folder as a NUL-terminated byte string.
    if (request.startFolder.isLocalFile())
        options.insert(u"current_folder"_s, QFile::encodeName(request.startFolder.toLocalFile()).append('\0'));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, fileChooserInterface, u"OpenFile"_s);
    call << QString() << request.title << options;
    // The chooser stays open as long as the user likes; only the call that opens it has to be quick.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5'000), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [receiver](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) return receiver->settle(Answer{});
        receiver->follow(reply.value().path());
    });
    return future;
}

QFuture<std::optional<QStringList>> PortalFolderChooser::choose(const SystemDialogRequest &request, Fallback fallback) const
{
    return ask(request).then(QtFuture::Launch::Sync, [request, fallback = std::move(fallback)](const Answer &answer) {
        switch (answer.kind) {
        case Answer::Kind::chosen:
            return QtFuture::makeReadyFuture(std::optional(answer.paths));
        case Answer::Kind::cancelled:
            return QtFuture::makeReadyFuture(std::optional<QStringList>());
        case Answer::Kind::unavailable:
            break;
        }
        return fallback ? fallback(request) : QtFuture::makeReadyFuture(std::optional<QStringList>());
    }).unwrap();
}

#include "portal_folder_chooser.moc"

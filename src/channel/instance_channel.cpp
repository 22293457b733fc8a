#include "channel/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstanceChannel, "cc.vessam.zavik.InstanceChannel")

namespace {

const QString lockName = QStringLiteral("instance.lock");
const QString socketName = QStringLiteral("instance.socket");
// A peer that connects and then says nothing is not kept waiting on forever.
constexpr std::chrono::seconds connectionLimit{10};
constexpr std::chrono::milliseconds retryInterval{50};

// The folder exists, is a real folder owned by us, and nobody else may enter it.
bool ensurePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

std::optional<uid_t> peerUid(QLocalSocket *socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

} // namespace

QByteArray InstanceFrames::framed(const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

std::optional<QByteArray> InstanceFrames::take(QByteArray &buffer, bool &tooLarge)
{
    tooLarge = false;
    if (buffer.size() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > quint32(InstanceChannel::maximumFrameBytes)) {
        tooLarge = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + qsizetype(length)) return std::nullopt;
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return payload;
}

QString InstanceChannel::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("zavik"));
}

bool InstanceChannel::isSameUser(uid_t peerUid)
{
    return peerUid == ::geteuid();
}

InstanceChannel::InstanceChannel(QString directory, QObject *parent)
    : QObject(parent), m_directory(std::move(directory))
{
}

InstanceChannel::~InstanceChannel()
{
    // The socket goes before the lock, so a process that takes the lock next never meets our socket.
    if (m_server) m_server->close();
}

QString InstanceChannel::socketPath() const
{
    return QDir(m_directory).filePath(socketName);
}

std::expected<bool, InstanceChannelError> InstanceChannel::claim()
{
    if (m_lock && m_lock->isLocked()) return true;
    if (!ensurePrivateDirectory(m_directory)) return std::unexpected(InstanceChannelError::unsafeDirectory);
    m_lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(lockName));
    // Never by age: a lock counts as stale only when the process that wrote it is gone.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void InstanceChannel::release()
{
    if (m_server) m_server->close();
    if (m_lock) m_lock->unlock();
}

bool InstanceChannel::listen()
{
    if (!m_lock || !m_lock->isLocked()) return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    }
    // Holding the lock, any socket there is a killed instance's.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        qCWarning(lcInstanceChannel) << "cannot listen:" << m_server->errorString();
        return false;
    }
    return true;
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const std::optional<uid_t> uid = peerUid(socket);
        if (!uid || !m_peerCheck(*uid)) {
            qCWarning(lcInstanceChannel) << "refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void InstanceChannel::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(connectionLimit, socket, [socket] { socket->abort(); });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        bool tooLarge = false;
        const std::optional<QByteArray> payload = InstanceFrames::take(*buffer, tooLarge);
        if (!payload && !tooLarge) return;
        disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
        const std::optional<InstanceRequest> request = payload ? InstanceRequest::decoded(*payload) : std::nullopt;
        if (!request) {
            qCWarning(lcInstanceChannel) << "dropped a malformed request";
            socket->abort();
            return;
        }
        const Reply reply = [socket = QPointer<QLocalSocket>(socket)](const QString &text) {
            if (!socket) return;
            socket->write(InstanceFrames::framed(text.toUtf8()));
            socket->disconnectFromServer(); // after what is written has gone out
        };
        switch (request->kind) {
        case InstanceRequest::Kind::url:
            Q_EMIT urlReceived(request->value, request->startupToken);
            reply(QString());
            break;
        case InstanceRequest::Kind::action:
            Q_EMIT actionRequested(request->value, reply);
            break;
        case InstanceRequest::Kind::reopen:
            Q_EMIT reopenRequested(request->startupToken);
            reply(QString());
            break;
        }
    });
}

bool InstanceChannel::fits(const InstanceRequest &request)
{
    return request.encoded().size() <= maximumFrameBytes;
}

std::expected<QString, InstanceChannelError> InstanceChannel::send(const InstanceRequest &request,
                                                                   const QString &directory,
                                                                   std::chrono::milliseconds wait)
{
    const QByteArray payload = request.encoded();
    if (payload.size() > maximumFrameBytes) return std::unexpected(InstanceChannelError::tooLarge);
    const QDeadlineTimer deadline(wait);
    const QString path = QDir(directory).filePath(socketName);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) break;
        if (deadline.hasExpired()) return std::unexpected(InstanceChannelError::noInstance);
        QThread::msleep(retryInterval.count());
    }
    socket.write(InstanceFrames::framed(payload));
    socket.flush();
    QByteArray buffer;
    for (;;) {
        bool tooLarge = false;
        if (const std::optional<QByteArray> reply = InstanceFrames::take(buffer, tooLarge))
            return QString::fromUtf8(*reply);
        if (tooLarge || deadline.hasExpired()) return std::unexpected(InstanceChannelError::noReply);
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))) &&
            socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return std::unexpected(InstanceChannelError::noReply);
        buffer.append(socket.readAll());
    }
}

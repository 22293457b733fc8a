#include "channel/instance_channel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

const QString shortSocketRoot = QStringLiteral("/tmp");

// Whether something is there that is not a real folder of ours that nobody else may enter. Nothing there
// is not foreign: the instance may not have made it yet.
bool isForeignFolder(const QByteArray &native)
{
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return errno != ENOENT;
    return !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0;
}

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

QString besideLock(const QString &directory)
{
    return QDir(directory).filePath(socketName);
}

// Where the socket lies outside the runtime folder, its folder: made, and trusted, only as ours alone.
std::optional<QString> shortSocketFolder(const QString &socketPath, const QString &directory)
{
    if (socketPath == besideLock(directory)) return std::nullopt;
    return QFileInfo(socketPath).path();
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

QString InstanceChannel::socketPathFor(const QString &directory)
{
    const QString beside = besideLock(directory);
    if (QFile::encodeName(beside).size() <= maximumSocketPathBytes) return beside;
    // Named after the runtime folder as well as the user, so two runtime folders never share a socket.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(directory)), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString folder = QStringLiteral("zavik-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest));
    return QDir(shortSocketRoot).filePath(folder + u'/' + socketName);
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
    const QString path = socketPath();
    const std::optional<QString> folder = shortSocketFolder(path, m_directory);
    // Made as privately as the runtime folder; one found open to others is left alone, as anyone could have
    // put something in it.
    if (folder && (isForeignFolder(QFile::encodeName(*folder)) || !ensurePrivateDirectory(*folder))) {
        qCWarning(lcInstanceChannel) << "cannot listen: the socket's folder is not ours alone";
        return false;
    }
    // Holding the lock, any socket there is a killed instance's.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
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
    const QString path = socketPathFor(directory);
    // Whoever could put a socket in a folder of the shared /tmp could read what is sent there.
    const std::optional<QString> folder = shortSocketFolder(path, directory);
    QLocalSocket socket;
    for (;;) {
        if (folder && isForeignFolder(QFile::encodeName(*folder)))
            return std::unexpected(InstanceChannelError::unsafeDirectory);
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

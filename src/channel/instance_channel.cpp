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
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcInstanceChannel, "cc.vessam.zavik.InstanceChannel")

namespace {

const QString lockName = QStringLiteral("instance.lock");
const QString socketName = QStringLiteral("instance.socket");
// A peer that connects and then says nothing is not kept waiting on forever.
constexpr std::chrono::seconds connectionLimit{10};
constexpr std::chrono::milliseconds retryInterval{50};

const QString shortSocketRoot = QStringLiteral("/tmp");
// Beside the lock: where the instance listens when that is not beside the lock, for every process that
// calls it. The runtime folder is ours alone, so what it says is the instance's word.
const QString socketPointerName = QStringLiteral("instance.socket-path");

// Whether something is there that is not a real folder of ours that nobody else may enter. Nothing there
// is not foreign: the instance may not have made it yet.
bool isForeignFolder(const QString &path, const InstanceChannel::Trust &trust)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return errno != ENOENT;
    return !S_ISDIR(info.st_mode) || !trust.isOurFolder(path, info.st_uid) || (info.st_mode & 0077) != 0;
}

// The folder exists, is a real folder owned by us, and nobody else may enter it.
bool ensurePrivateDirectory(const QString &path, const InstanceChannel::Trust &trust)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || !trust.isOurFolder(path, info.st_uid)) return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

QString besideLock(const QString &directory)
{
    return QDir(directory).filePath(socketName);
}

bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() <= InstanceChannel::maximumSocketPathBytes;
}

// The short folder named after the runtime folder as well as the user, so two runtime folders never share
// a socket. Its name can be foreseen: anyone may have made it first.
QString namedShortSocketPath(const QString &directory)
{
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(directory)), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString folder = QStringLiteral("zavik-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest));
    return QDir(shortSocketRoot).filePath(folder + u'/' + socketName);
}

// The socket the instance recorded in the runtime folder, if any.
std::optional<QString> recordedSocketPath(const QString &directory)
{
    QFile pointer(QDir(directory).filePath(socketPointerName));
    if (!pointer.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString path = QFile::decodeName(pointer.read(InstanceChannel::maximumSocketPathBytes + 1).trimmed());
    if (!QDir::isAbsolutePath(path) || !fitsSocketAddress(path) || QFileInfo(path).fileName() != socketName)
        return std::nullopt;
    return path;
}

// A folder of ours under /tmp with a name nobody can foresee.
std::optional<QString> makeUnforeseeableFolder()
{
    QByteArray pattern =
        QFile::encodeName(QDir(shortSocketRoot).filePath(QStringLiteral("zavik-%1-XXXXXX").arg(::geteuid())));
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return QFile::decodeName(pattern);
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
    if (fitsSocketAddress(beside)) return beside;
    return recordedSocketPath(directory).value_or(namedShortSocketPath(directory));
}

QString InstanceChannel::socketPath() const
{
    return m_socketPath.isEmpty() ? socketPathFor(m_directory) : m_socketPath;
}

std::expected<bool, InstanceChannelError> InstanceChannel::claim()
{
    if (m_lock && m_lock->isLocked()) return true;
    if (!ensurePrivateDirectory(m_directory, m_trust)) return std::unexpected(InstanceChannelError::unsafeDirectory);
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
    const std::optional<QString> path = listeningPath();
    if (!path) return false;
    // Holding the lock, any socket there is a killed instance's.
    QLocalServer::removeServer(*path);
    if (!m_server->listen(*path)) {
        qCWarning(lcInstanceChannel) << "cannot listen:" << m_server->errorString();
        return false;
    }
    m_socketPath = *path;
    return true;
}

// Beside the lock where the path fits. Otherwise a short folder under /tmp, made as privately as the
// runtime folder: the one named after it, or, when someone else holds that name (or left it open to
// others, so that anything could be in it), the folder an earlier instance recorded, or a new one whose
// name nobody can foresee. The place is recorded beside the lock for the processes that call us.
std::optional<QString> InstanceChannel::listeningPath() const
{
    const QString beside = besideLock(m_directory);
    if (fitsSocketAddress(beside)) return beside;
    std::optional<QString> path;
    const QString named = namedShortSocketPath(m_directory);
    const QString namedFolder = QFileInfo(named).path();
    if (!isForeignFolder(namedFolder, m_trust) && ensurePrivateDirectory(namedFolder, m_trust)) {
        path = named;
    } else {
        qCWarning(lcInstanceChannel) << "refused the socket folder" << namedFolder
                                     << "as it is not ours alone; listening in a private folder of our own";
        const std::optional<QString> recorded = recordedSocketPath(m_directory);
        const QString recordedFolder = recorded ? QFileInfo(*recorded).path() : QString();
        if (recorded && recorded != named && QFileInfo(recordedFolder).isDir() &&
            !isForeignFolder(recordedFolder, m_trust))
            path = recorded;
        else if (const std::optional<QString> made = makeUnforeseeableFolder())
            path = QDir(*made).filePath(socketName);
    }
    if (!path) {
        qCWarning(lcInstanceChannel) << "cannot listen: no private folder for the socket";
        return std::nullopt;
    }
    QSaveFile pointer(QDir(m_directory).filePath(socketPointerName));
    if (!pointer.open(QIODevice::WriteOnly) || pointer.write(QFile::encodeName(*path)) < 0 || !pointer.commit()) {
        qCWarning(lcInstanceChannel) << "cannot listen: the socket's place cannot be recorded";
        return std::nullopt;
    }
    return path;
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const std::optional<uid_t> uid = peerUid(socket);
        if (!uid || !m_trust.isOurPeer(*uid)) {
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
                                                                   std::chrono::milliseconds wait, const Trust &trust)
{
    const QByteArray payload = request.encoded();
    if (payload.size() > maximumFrameBytes) return std::unexpected(InstanceChannelError::tooLarge);
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    // Whoever could put a socket in a folder of the shared /tmp could read what is sent there, and only
    // our own instance may hear it: both are refused, and looked for again while the wait lasts, as the
    // instance may not have recorded where it listens yet.
    bool isRefused = false;
    const auto refuse = [&isRefused](const char *why) {
        if (!std::exchange(isRefused, true)) qCWarning(lcInstanceChannel) << "refused" << why;
    };
    for (;;) {
        const QString path = socketPathFor(directory);
        const std::optional<QString> folder = shortSocketFolder(path, directory);
        if (folder && isForeignFolder(*folder, trust)) {
            refuse("a socket folder that is not ours alone");
        } else {
            socket.connectToServer(path);
            if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
                const std::optional<uid_t> uid = peerUid(&socket);
                if (uid && trust.isOurPeer(*uid)) break;
                refuse("an instance socket of another user");
                socket.abort();
            }
        }
        if (deadline.hasExpired())
            return std::unexpected(isRefused ? InstanceChannelError::unsafeDirectory
                                             : InstanceChannelError::noInstance);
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

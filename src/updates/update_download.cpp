/*
 * Writes the reply to a new file piece by piece while counting bytes, and hands over the path once
 * length and disk sync are confirmed. An open m_file marks a download in progress: success and
 * failure both close it, and signals that arrive later find it closed and return. Errors go
 * through fail(), which cleans up before it reports.
 */
#include "updates/update_download.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::expected<QString, UpdateError> updateCacheFolder(const QString &path)
{
    // The chmod also narrows a folder that already existed with wider permissions, and fails if it
    // belongs to another user.
    const QByteArray native = QFile::encodeName(path);
    if (!QDir().mkpath(path) || ::chmod(native.constData(), S_IRWXU) != 0)
        return std::unexpected(UpdateError{UpdateError::Kind::cannotStore, path});
    return path;
}

UpdateDownload::UpdateDownload(QNetworkAccessManager &network, const AppcastEnclosure &enclosure, const QString &folder,
                               qint64 sizeLimit, const UpdateTransferSettings &settings,
                               std::function<void(Result)> done, QObject *parent)
    : QObject(parent), m_enclosure(enclosure), m_sizeLimit(sizeLimit), m_settings(settings), m_done(std::move(done))
{
    if (!isPermittedUpdateAddress(enclosure.url, settings)) {
        // Reported through the event loop, so that the owner has stored this object before its
        // callback runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                fail({UpdateError::Kind::insecureAddress, m_enclosure.url.toDisplayString()});
            },
            Qt::QueuedConnection);
        return;
    }
    m_path = QDir(folder).filePath(
        QStringLiteral("zavik-%1.download").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // O_EXCL and O_NOFOLLOW make the open fail if anything, even a link, already has this name.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0 || !m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        // QFile closes the descriptor only if it accepted it; otherwise that is left to this line.
        if (fd >= 0) ::close(fd);
        QMetaObject::invokeMethod(
            this,
            [this] {
                fail({UpdateError::Kind::cannotStore, m_path});
            },
            Qt::QueuedConnection);
        return;
    }
    m_reply = network.get(updateRequest(enclosure.url, settings));
    m_reply->setReadBufferSize(256 * 1024); // keep memory bounded while the disk catches up
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownload::received);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::finished);
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) m_reply->abort();
    if (m_file.isOpen()) QFile::remove(m_path);
}

void UpdateDownload::received()
{
    if (!m_reply || !m_file.isOpen()) return;
    const QByteArray data = m_reply->readAll();
    // Counted before writing, so the piece that goes too far never reaches the file: with a
    // declared length of 1000 and 900 written, a piece of 200 gives 1100 and fails.
    m_written += data.size();
    if (m_written > m_sizeLimit) return fail({UpdateError::Kind::tooLarge, m_enclosure.url.toDisplayString()});
    if (m_written > m_enclosure.length)
        return fail({UpdateError::Kind::lengthMismatch, m_enclosure.url.toDisplayString()});
    if (m_file.write(data) != data.size()) return fail({UpdateError::Kind::cannotStore, m_path});
}

void UpdateDownload::finished()
{
    if (!m_reply || !m_file.isOpen()) return;
    // Takes what is still in the reply's buffer, or the length check below would come up short.
    received();
    if (!m_file.isOpen()) return; // failed while taking the last piece
    // Asked before the length, since a broken transfer is usually short too and would be reported
    // as a mismatch.
    if (const std::optional<UpdateError> error = updateTransferError(*m_reply, m_settings)) return fail(*error);
    if (m_written != m_enclosure.length)
        return fail({UpdateError::Kind::lengthMismatch, m_enclosure.url.toDisplayString()});
    // flush hands Qt's buffer to the system, and fsync puts it on the disk.
    if (!m_file.flush() || ::fsync(m_file.handle()) != 0) return fail({UpdateError::Kind::cannotStore, m_path});
    // Once closed, the file is no longer removed by the destructor; it belongs to whoever receives
    // the path.
    m_file.close();
    m_reply->deleteLater();
    m_reply.clear();
    m_done(m_path);
}

void UpdateDownload::fail(const UpdateError &error)
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // Cleared and disconnected before the abort, which emits finished and would otherwise lead
        // back into this object.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file.isOpen()) {
        m_file.close();
        // Removed by path, because m_file was opened from a descriptor and knows no name.
        QFile::remove(m_path);
    }
    m_done(std::unexpected(error));
}

#include "platform/whole_file.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace zavik::WholeFile {

namespace {

std::atomic<qint64> injectedFailureAfter{-1};
std::atomic<int> injectedFailure{0};

int lastError(int fallback)
{
    return errno ? errno : fallback;
}

// Writes all of `bytes` to `descriptor`, resuming after short writes and interruptions; 0 or the errno.
int writeAll(int descriptor, const QByteArray &bytes)
{
    const qint64 failAfter = injectedFailureAfter.load();
    qsizetype written = 0;
    while (written < bytes.size()) {
        qsizetype step = bytes.size() - written;
        if (failAfter >= 0) {
            step = std::min<qsizetype>(step, std::max<qint64>(0, failAfter - written));
            if (step == 0) return injectedFailure.load();
        }
        const ssize_t done = ::write(descriptor, bytes.constData() + written, size_t(step));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return done < 0 ? errno : EIO;
        written += done;
    }
    return 0;
}

} // namespace

std::expected<void, int> replace(const QString &path, const QByteArray &bytes, Access access)
{
    QSaveFile file(path);
    errno = 0;
    // Unbuffered, so each write reaches the descriptor here and its failure is seen here; a buffered
    // write that fails at commit time would let an empty temporary file replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return std::unexpected(lastError(EACCES));
    const auto cancel = [&file](int error) {
        file.cancelWriting();
        return std::unexpected(error);
    };
    // Restricted before the first byte goes in; a replaced file would otherwise pass its mode on.
    errno = 0;
    if (access == Access::ownerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return cancel(lastError(EPERM));
    if (const int error = writeAll(file.handle(), bytes)) return cancel(error);
    if (::fsync(file.handle()) != 0) return cancel(lastError(EIO));
    errno = 0;
    if (!file.commit()) return std::unexpected(lastError(EIO));
    return {};
}

InjectedWriteFailure::InjectedWriteFailure(qint64 bytesBeforeFailure, int error)
{
    injectedFailure.store(error);
    injectedFailureAfter.store(bytesBeforeFailure);
}

InjectedWriteFailure::~InjectedWriteFailure()
{
    injectedFailureAfter.store(-1);
}

} // namespace zavik::WholeFile

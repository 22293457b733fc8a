#include "persistence/log_state_journal.h"

#include "persistence/sealed_box.h"
#include "platform/private_file.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zavik {

namespace {

// Each record is its sealed length (4 bytes, little-endian) followed by the sealed record: its sequence
// number, then per override the log's id, both flags, both paths and the undo time (an invalid time
// when none). Binary rather than JSON: records are written while files wait to move.
constexpr qsizetype lengthSize = 4;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

struct Record {
    quint64 sequence = 0;
    QMap<QUuid, OperationLogStateOverride> overrides;
};

QByteArray recordBytes(quint64 sequence, const QMap<QUuid, OperationLogStateOverride> &overrides)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << sequence << quint32(overrides.size());
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        out << it.key() << it->canUndo << it->canRedo << it->sourcePath << it->destinationPath
            << it->undoneAt.value_or(QDateTime());
    return bytes;
}

std::optional<Record> decodedRecord(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    Record record;
    quint32 count = 0;
    in >> record.sequence >> count;
    for (quint32 entry = 0; entry < count && in.status() == QDataStream::Ok; ++entry) {
        QUuid id;
        OperationLogStateOverride stateOverride;
        QDateTime undoneAt;
        in >> id >> stateOverride.canUndo >> stateOverride.canRedo >> stateOverride.sourcePath >>
            stateOverride.destinationPath >> undoneAt;
        if (undoneAt.isValid()) stateOverride.undoneAt = undoneAt;
        record.overrides.insert(id, std::move(stateOverride));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
    return record;
}

// The records in the order written, up to the first one that is cut short or does not open.
QList<Record> readRecords(const QByteArray &bytes, const SymmetricKey &key)
{
    QList<Record> records;
    qsizetype offset = 0;
    while (bytes.size() - offset >= lengthSize) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + offset);
        if (qsizetype(length) > bytes.size() - offset - lengthSize) break;
        const auto text = SealedBox::open(bytes.sliced(offset + lengthSize, length), key);
        if (!text) break;
        auto record = decodedRecord(*text);
        if (!record) break;
        records.append(std::move(*record));
        offset += lengthSize + length;
    }
    return records;
}

} // namespace

LogStateJournal::LogStateJournal(const QString &directory, ZavikSecureStorage secureStorage)
    : m_directory(directory), m_path(directory + QStringLiteral("/log-state-journal.zavik")),
      m_secureStorage(std::move(secureStorage))
{
}

StateResult<quint64> LogStateJournal::append(const QMap<QUuid, OperationLogStateOverride> &overrides)
{
    const auto key = m_secureStorage.encryptionKey(true);
    if (!key) return std::unexpected(AppStateStoreError{key.error()});
    const std::lock_guard guard(m_lock);
    const quint64 sequence = m_lastSequence + 1;
    const QByteArray sealed = SealedBox::seal(recordBytes(sequence, overrides), *key);
    QByteArray record(lengthSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(sealed.size()), record.data());
    record += sealed;
    if (!m_hasDirectory) { // made once: the appends after it find it there
        if (auto created = PrivateFiles::ensureDirectory(m_directory); !created)
            return std::unexpected(AppStateStoreError{created.error()});
        m_hasDirectory = true;
    }
    if (auto written = PrivateFiles::append(m_path, record); !written)
        return std::unexpected(AppStateStoreError{written.error()});
    m_lastSequence = sequence;
    return sequence;
}

quint64 LogStateJournal::replay(QMap<QUuid, OperationLogStateOverride> &overrides, quint64 savedSequence)
{
    const std::lock_guard guard(m_lock);
    m_lastSequence = savedSequence;
    if (!QFile::exists(m_path)) return savedSequence;
    const auto bytes = PrivateFiles::readAll(m_path);
    const auto key = m_secureStorage.encryptionKey(true);
    if (!bytes || !key) return savedSequence;
    quint64 applied = savedSequence;
    for (const Record &record : readRecords(*bytes, *key)) {
        m_lastSequence = std::max(m_lastSequence, record.sequence);
        if (record.sequence <= savedSequence) continue; // the state already holds it
        for (auto it = record.overrides.cbegin(); it != record.overrides.cend(); ++it)
            overrides.insert(it.key(), it.value());
        applied = std::max(applied, record.sequence);
    }
    return applied;
}

bool LogStateJournal::flush()
{
    const std::lock_guard guard(m_lock);
    const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT;
    const bool flushed = ::fdatasync(descriptor) == 0;
    return ::close(descriptor) == 0 && flushed;
}

void LogStateJournal::discardThrough(quint64 sequence)
{
    const std::lock_guard guard(m_lock);
    if (m_lastSequence <= sequence) QFile::remove(m_path);
}

void LogStateJournal::discardAll()
{
    const std::lock_guard guard(m_lock);
    QFile::remove(m_path);
}

} // namespace zavik

#include "engine/made_result_verdicts.h"

#include "model/path_components.h"
#include "platform/zip_package.h"

#include <algorithm>
#include <vector>

MadeResultVerdicts::MadeResultVerdicts() : MadeResultVerdicts(Readers()) {}

MadeResultVerdicts::MadeResultVerdicts(Readers readers, qsizetype capacity)
    : m_readers(std::move(readers)), m_capacity(std::max<qsizetype>(capacity, 0))
{
}

std::optional<bool> MadeResultVerdicts::holdsSameData(const Seen &source, const Seen &copy,
                                                      const zavik::CancellationToken &cancellation)
{
    return answer({Question::sameData, source.version, copy.version, {}}, source, copy,
                  [&] { return m_readers.sameData(source.path, copy.path, cancellation); });
}

std::optional<bool> MadeResultVerdicts::holdsOnly(const Seen &source, const Seen &archive,
                                                  const zavik::CancellationToken &cancellation,
                                                  const QString &memberName)
{
    const QString name = memberName.isEmpty() ? zavik::lastPathComponent(source.path) : memberName;
    return answer({Question::onlyMember, source.version, archive.version, name}, source, archive,
                  [&]() -> std::optional<bool> {
                      const auto package = zavik::ZipPackage::open(archive.path);
                      if (!package) return std::nullopt;
                      const QList<zavik::ZipMemberEntry> members = package->members();
                      if (members.size() != 1) return false;
                      const zavik::ZipMemberEntry &member = members.first();
                      // The source is read only where name and size agree.
                      if (member.name != name || member.byteSize != source.version.byteSize || !member.crc32)
                          return false;
                      const auto sum = m_readers.checksum(source.path, cancellation);
                      if (!sum) return std::nullopt;
                      return sum->byteSize == member.byteSize && sum->crc32 == *member.crc32;
                  });
}

bool MadeResultVerdicts::keepsChangeTime(const QString &path) const
{
    const QByteArray fileSystem = m_readers.fileSystemName(path);
    return !fileSystem.isEmpty() && !zavik::losesChangeTimes(fileSystem);
}

qsizetype MadeResultVerdicts::size() const
{
    const std::scoped_lock locked(m_lock);
    return m_verdicts.size();
}

MadeResultVerdicts &MadeResultVerdicts::forgetful()
{
    static MadeResultVerdicts none(Readers(), 0);
    return none;
}

std::optional<bool> MadeResultVerdicts::answer(Key key, const Seen &source, const Seen &destination,
                                               const std::function<std::optional<bool>()> &read)
{
    if (m_capacity > 0) {
        const std::scoped_lock locked(m_lock);
        if (const auto known = m_verdicts.find(key); known != m_verdicts.end()) {
            known->lastAsked = ++m_asked;
            return known->holds;
        }
    }
    // Read without the lock: other builds go on with their own files meanwhile.
    const qint64 readFrom = zavik::changeClockNanoseconds();
    const std::optional<bool> holds = read();
    if (!holds || m_capacity == 0) return holds;
    // A file changed in the clock step in which reading began may change again within that step, and its
    // version would not tell: such an answer is asked again at the next build.
    if (source.version.changedNanoseconds >= readFrom || destination.version.changedNanoseconds >= readFrom)
        return holds;
    // A file that changed while it was read may have been read half before and half after: the answer is
    // given, as the disk said it, but kept for neither version.
    if (zavik::regularFileVersion(source.path) != source.version ||
        zavik::regularFileVersion(destination.path) != destination.version)
        return holds;
    // Where an edit may leave a version as it was, the answer is given but never kept. Only keeping is
    // guarded: a kept answer names both files down to their change times' nanoseconds, which no file on
    // another file system mounted later in their place will match.
    if (!keepsChangeTime(source.path) || !keepsChangeTime(destination.path)) return holds;
    const std::scoped_lock locked(m_lock);
    if (m_verdicts.size() >= m_capacity) forgetOlderHalf();
    m_verdicts.insert(std::move(key), {*holds, ++m_asked});
    return holds;
}

// At a pass every half capacity, not per entry: the stamps are sorted once for thousands of insertions.
void MadeResultVerdicts::forgetOlderHalf()
{
    std::vector<quint64> stamps;
    stamps.reserve(size_t(m_verdicts.size()));
    for (const Verdict &verdict : std::as_const(m_verdicts))
        stamps.push_back(verdict.lastAsked);
    const auto middle = stamps.begin() + std::ptrdiff_t((stamps.size() - 1) / 2);
    std::ranges::nth_element(stamps, middle);
    const quint64 newestForgotten = *middle;
    m_verdicts.removeIf([newestForgotten](const QHash<Key, Verdict>::iterator &entry) {
        return entry.value().lastAsked <= newestForgotten;
    });
}

#include "platform/zip_package.h"

#include <QFile>

#include <fnmatch.h>
#include <zip.h>

namespace zavik {

struct ZipPackage::Archive {
    zip_t *handle = nullptr;
    ~Archive()
    {
        if (handle) zip_discard(handle); // read-only: never write anything back
    }
};

ZipPackage::ZipPackage(std::unique_ptr<Archive> archive) : m_archive(std::move(archive)) {}
ZipPackage::ZipPackage(ZipPackage &&) noexcept = default;
ZipPackage &ZipPackage::operator=(ZipPackage &&) noexcept = default;
ZipPackage::~ZipPackage() = default;

std::expected<ZipPackage, ZipPackageError> ZipPackage::open(const QString &path)
{
    int error = 0;
    zip_t *handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!handle) return std::unexpected(ZipPackageError::cannotOpen);
    auto archive = std::make_unique<Archive>();
    archive->handle = handle;
    return ZipPackage(std::move(archive));
}

QStringList ZipPackage::memberNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive->handle, 0);
    for (zip_int64_t index = 0; index < count; ++index)
        if (const char *name = zip_get_name(m_archive->handle, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS))
            names.append(QString::fromUtf8(name));
    return names;
}

QList<ZipMemberEntry> ZipPackage::members() const
{
    QList<ZipMemberEntry> entries;
    const zip_int64_t count = zip_get_num_entries(m_archive->handle, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        zip_stat_init(&status);
        if (zip_stat_index(m_archive->handle, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS, &status) != 0 ||
            !(status.valid & ZIP_STAT_NAME) || !(status.valid & ZIP_STAT_SIZE))
            continue;
        entries.append({QString::fromUtf8(status.name), qint64(status.size)});
        if (status.valid & ZIP_STAT_CRC) entries.last().crc32 = quint32(status.crc);
    }
    return entries;
}

std::optional<ZipMemberText> ZipPackage::readMatching(const QString &pattern, qint64 maximumBytes) const
{
    ZipMemberText result;
    bool matched = false;
    const zip_int64_t count = zip_get_num_entries(m_archive->handle, 0);
    for (zip_int64_t index = 0; index < count && !result.truncated; ++index) {
        const char *rawName = zip_get_name(m_archive->handle, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!rawName || !matchesMemberPattern(QString::fromUtf8(rawName), pattern)) continue;
        matched = true;
        zip_file_t *member = zip_fopen_index(m_archive->handle, static_cast<zip_uint64_t>(index), 0);
        if (!member) return std::nullopt;
        // The sizes a package declares are not trusted: inflate in chunks and stop at the limit.
        char buffer[16384];
        while (true) {
            const qint64 room = maximumBytes - result.bytes.size();
            if (room <= 0) {
                char probe = 0;
                result.truncated = zip_fread(member, &probe, 1) > 0;
                break;
            }
            const zip_int64_t read =
                zip_fread(member, buffer, static_cast<zip_uint64_t>(std::min<qint64>(room, sizeof buffer)));
            if (read < 0) {
                zip_fclose(member);
                return std::nullopt;
            }
            if (read == 0) break;
            result.bytes.append(buffer, static_cast<qsizetype>(read));
        }
        zip_fclose(member);
        if (result.bytes.size() >= maximumBytes && !result.truncated) {
            // Later matching members would not fit either.
            for (zip_int64_t later = index + 1; later < count; ++later) {
                const char *laterName =
                    zip_get_name(m_archive->handle, static_cast<zip_uint64_t>(later), ZIP_FL_ENC_GUESS);
                if (laterName && matchesMemberPattern(QString::fromUtf8(laterName), pattern)) {
                    result.truncated = true;
                    break;
                }
            }
        }
    }
    if (!matched) return std::nullopt;
    return result;
}

bool matchesMemberPattern(const QString &name, const QString &pattern)
{
    // No FNM_PATHNAME: '*' also crosses '/', as unzip's default does.
    return fnmatch(pattern.toUtf8().constData(), name.toUtf8().constData(), 0) == 0;
}

} // namespace zavik

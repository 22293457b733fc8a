#include "platform/zip_archive.h"

#include "model/path_components.h"
#include "platform/file_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>

namespace zavik {

namespace {

QString systemMessage(const QByteArray &path, int code)
{
    return QStringLiteral("%1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(code)));
}

QString zipMessage(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

class ArchiveWriter {
public:
    explicit ArchiveWriter(zip_t *archive) : m_archive(archive) {}

    // Adds `path` under `entry` (its name inside the archive), folders recursively.
    std::expected<void, QString> add(const QByteArray &path, const QByteArray &entry)
    {
        struct stat info {};
        if (lstat(path.constData(), &info) != 0) return std::unexpected(systemMessage(path, errno));
        zip_int64_t index = -1;
        if (S_ISDIR(info.st_mode)) {
            index = zip_dir_add(m_archive, (entry + '/').constData(), ZIP_FL_ENC_GUESS);
        } else if (S_ISREG(info.st_mode)) {
            zip_source_t *source = zip_source_file(m_archive, path.constData(), 0, -1);
            if (source) {
                index = zip_file_add(m_archive, entry.constData(), source, ZIP_FL_ENC_GUESS);
                if (index < 0) zip_source_free(source);
            }
        } else if (S_ISLNK(info.st_mode)) {
            index = addLink(path, entry, info);
        } else {
            return std::unexpected(systemMessage(path, EOPNOTSUPP));
        }
        if (index < 0) return std::unexpected(zipMessage(m_archive));
        zip_file_set_external_attributes(m_archive, index, 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(info.st_mode & 0xffff) << 16);
        zip_file_set_mtime(m_archive, index, info.st_mtim.tv_sec, 0);
        if (S_ISDIR(info.st_mode)) return addChildren(path, entry);
        return {};
    }

private:
    zip_int64_t addLink(const QByteArray &path, const QByteArray &entry, const struct stat &info)
    {
        const size_t capacity = info.st_size > 0 ? size_t(info.st_size) + 1 : 4096;
        char *target = static_cast<char *>(std::malloc(capacity));
        const ssize_t length = target ? readlink(path.constData(), target, capacity) : -1;
        if (length < 0) {
            std::free(target);
            return -1;
        }
        zip_source_t *source = zip_source_buffer(m_archive, target, zip_uint64_t(length), 1); // frees target
        if (!source) {
            std::free(target);
            return -1;
        }
        const zip_int64_t index = zip_file_add(m_archive, entry.constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) zip_source_free(source);
        return index;
    }

    std::expected<void, QString> addChildren(const QByteArray &path, const QByteArray &entry)
    {
        std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(path.constData()), closedir);
        if (!dir) return std::unexpected(systemMessage(path, errno));
        QList<QByteArray> names;
        while (const dirent *child = readdir(dir.get())) {
            if (qstrcmp(child->d_name, ".") != 0 && qstrcmp(child->d_name, "..") != 0)
                names.append(QByteArray(child->d_name));
        }
        std::sort(names.begin(), names.end());
        for (const QByteArray &name : names) {
            if (auto added = add(path + '/' + name, entry + '/' + name); !added) return added;
        }
        return {};
    }

    zip_t *m_archive;
};

} // namespace

std::expected<void, QString> createZipArchive(const QString &sourcePath, const QString &destinationPath)
{
    const QByteArray source = QFile::encodeName(QDir::cleanPath(sourcePath));
    const QByteArray destination = QFile::encodeName(QDir::cleanPath(destinationPath));
    struct stat info {};
    if (lstat(source.constData(), &info) != 0) return std::unexpected(systemMessage(source, errno));
    if (lstat(destination.constData(), &info) == 0) return std::unexpected(systemMessage(destination, EEXIST));

    const QByteArray partial = filetree::partialName(parentPath(destination), ".zip");
    int openError = 0;
    zip_t *archive = zip_open(partial.constData(), ZIP_CREATE | ZIP_EXCL, &openError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString message = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::unexpected(message);
    }

    const QByteArray topEntry = QFile::encodeName(QFileInfo(QFile::decodeName(source)).fileName());
    if (auto added = ArchiveWriter(archive).add(source, topEntry); !added) {
        zip_discard(archive);
        return added;
    }
    if (zip_close(archive) != 0) { // the files are read here
        const QString message = zipMessage(archive);
        zip_discard(archive);
        unlink(partial.constData());
        return std::unexpected(message);
    }
    if (const int error = filetree::renameWithoutReplacing(partial, destination)) {
        unlink(partial.constData());
        return std::unexpected(systemMessage(destination, error));
    }
    return {};
}

} // namespace zavik

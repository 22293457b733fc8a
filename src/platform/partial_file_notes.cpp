#include "platform/partial_file_notes.h"

#include "model/path_components.h"
#include "platform/file_tree.h"
#include "platform/owned_descriptor.h"
#include "platform/partial_file_name.h"
#include "platform/private_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zavik {

namespace {

// A note is the folder's path, its device and inode, and the partial file's name.
constexpr quint32 noteMagic = 0x5a504e31; // "ZPN1"
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;
constexpr char noteSuffix[] = ".note";

struct NotedFile {
    QByteArray folder;
    filetree::FolderIdentity folderIdentity;
    QByteArray name;
};

QByteArray noteBytes(const NotedFile &noted)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << noteMagic << noted.folder << quint64(noted.folderIdentity.device) << quint64(noted.folderIdentity.inode)
        << noted.name;
    return bytes;
}

std::optional<NotedFile> notedFile(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    quint64 device = 0;
    quint64 inode = 0;
    NotedFile noted;
    in >> magic >> noted.folder >> device >> inode >> noted.name;
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != noteMagic) return std::nullopt;
    noted.folderIdentity = {dev_t(device), ino_t(inode)};
    return noted;
}

bool isPartialFileName(const QByteArray &name)
{
    return !name.contains('/') && filetree::isPartialName(QFile::decodeName(name));
}

// Written whole into a new file, or not at all.
bool writeNew(const QByteArray &path, const QByteArray &bytes)
{
    const OwnedDescriptor file{open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0) return false;
    if (write(file.fd, bytes.constData(), size_t(bytes.size())) == bytes.size()) return true;
    unlink(path.constData());
    return false;
}

} // namespace

PartialFileNotes::Note::~Note()
{
    if (!m_path.isEmpty()) unlink(m_path.constData());
}

PartialFileNotes::Note PartialFileNotes::note(const QByteArray &partialPath) const
{
    NotedFile noted{parentPath(partialPath), {}, lastPathComponent(partialPath)};
    const std::optional<filetree::FolderIdentity> identity = filetree::folderIdentity(noted.folder, true);
    if (!identity || !isPartialFileName(noted.name) || m_directory.isEmpty()) return {};
    noted.folderIdentity = *identity;
    const QByteArray bytes = noteBytes(noted);
    // Named after the partial file, which no other transfer shares; without its leading dot.
    const QByteArray path = QFile::encodeName(m_directory) + '/' + noted.name.mid(1) + noteSuffix;
    // The folder is made by the first note that finds it missing.
    if (writeNew(path, bytes) ||
        (errno == ENOENT && PrivateFiles::ensureDirectory(m_directory) && writeNew(path, bytes)))
        return Note(path);
    return {};
}

int PartialFileNotes::removeLeftovers() const
{
    int removed = 0;
    const QDir notes(m_directory);
    const QStringList names = notes.entryList({QStringLiteral("*") + QLatin1StringView(noteSuffix)},
                                              QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &noteName : names) {
        const QString notePath = notes.filePath(noteName);
        const auto bytes = PrivateFiles::readAll(notePath);
        const std::optional<NotedFile> noted = bytes ? notedFile(*bytes) : std::nullopt;
        if (noted && isPartialFileName(noted->name)) {
            // A link on the way to the folder is followed as it was when noted; the folder itself must be
            // the one noted, checked again on the descriptor the removal works from.
            const QByteArray folder = filetree::realLocation(noted->folder);
            if (folder.isEmpty() || filetree::folderIdentity(folder) != noted->folderIdentity) continue;
            const int error = filetree::removeTreeInCheckedFolder(folder, noted->folderIdentity, noted->name);
            if (error == 0)
                ++removed;
            else if (error != ENOENT)
                continue; // tried again at the next start
        }
        QFile::remove(notePath);
    }
    return removed;
}

} // namespace zavik

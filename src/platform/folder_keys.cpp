/*
 * Turns paths into keys that can be compared as plain strings. Lookups go through known(), which
 * resolves a folder once and keeps the answer under the spelling it was given. For an entry only
 * its folder is resolved, so a link and its target stay two entries.
 */
#include "platform/folder_keys.h"

#include "model/canonical_text.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/exact_path_bytes.h"
#include "platform/file_tree.h"

#include <QFile>

namespace zavik {

FolderKeys::FolderKeys(FileSystemNamer fileSystemName) : m_fileSystemName(std::move(fileSystemName))
{
    if (!m_fileSystemName) m_fileSystemName = &zavik::fileSystemName;
}

FolderKeys::Known FolderKeys::known(const QString &folder)
{
    if (!folder.startsWith(QLatin1Char('/'))) return {folder, false};
    if (const auto found = m_known.constFind(folder); found != m_known.cend()) return *found;
    QString real = folder;
    if (const std::optional<QByteArray> bytes = exactPathBytes(folder)) {
        const QByteArray resolved = filetree::realLocation(*bytes);
        if (!resolved.isEmpty()) real = canonicalText(standardizedPath(QFile::decodeName(resolved)));
    }
    // Asked of the resolved path, since a link may lead to another file system.
    const bool folds = ignoresCase(m_fileSystemName(real));
    return *m_known.insert(folder, {folds ? real.toCaseFolded() : real, folds});
}

QString FolderKeys::key(const QString &path)
{
    return known(path).key;
}

QString FolderKeys::entryKey(const QString &path)
{
    const QString name = lastPathComponent(path);
    if (name.isEmpty()) return key(path);
    const Known folder = known(parentPath(path));
    const QString entry = folder.ignoresCase ? canonicalText(name).toCaseFolded() : canonicalText(name);
    // A folder key already ending in a slash gets no second one: "/" and "etc" give "/etc",
    // "/home" and "a" give "/home/a".
    return folder.key.endsWith(QLatin1Char('/')) ? folder.key + entry : folder.key + QLatin1Char('/') + entry;
}

bool FolderKeys::isSameEntry(const QString &first, const QString &second)
{
    return first == second || entryKey(first) == entryKey(second);
}

} // namespace zavik

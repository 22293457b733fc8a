#pragma once

#include "platform/mount_table.h"
#include "platform/private_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// Where the shared document lives: "Zavik/Zavik Rules.zavikrules" inside the sync folder the user chose.
// Synchronous; the sync pass calls it on its own executor. It never deletes the file or its folder.
class ICloudRuleSyncFileStore {
public:
    static inline const QString folderName = QStringLiteral("Zavik");
    static inline const QString documentName = QStringLiteral("Zavik Rules.zavikrules");
    // A rule document is a few megabytes at most; more is not ours.
    static constexpr qint64 maximumDocumentSize = 16 * 1024 * 1024;

    using MountTableReader = std::function<QList<zavik::MountEntry>()>;

    // `mountPoint` is where the folder's file system was mounted when it was chosen.
    ICloudRuleSyncFileStore(QString syncFolder, QByteArray mountPoint,
                            MountTableReader readMountTable = &zavik::readMountTable);

    // The folder is a directory on the file system it was chosen on: an unmounted drive's empty mount
    // point must not receive a fresh document as if nothing had been shared yet.
    bool isAvailable() const;
    QString directoryPath() const;
    QString documentPath() const;
    // Nothing when no document is there.
    std::expected<std::optional<QByteArray>, zavik::FileError> read() const;
    // Creates the folder when needed and replaces the document atomically.
    std::expected<void, zavik::FileError> write(const QByteArray &bytes) const;

private:
    // Fails when "Zavik" is a link: it could lead the document anywhere.
    std::expected<void, zavik::FileError> refuseLinkedFolder(const QString &operation) const;

    QString m_syncFolder;
    QByteArray m_mountPoint;
    MountTableReader m_readMountTable;
};

#pragma once

#include "updates/update_error.h"
#include "updates/update_transfer.h"
#include "updates/zavik_appcast_update_parser.h"

#include <QFile>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Streams one update file into a private cache folder (0700; the file created exclusively, 0600), cut off as soon
// as it grows past its declared length or `sizeLimit`. The result is the path of a complete file that is not yet
// verified, or an error, and then no file is left behind.
class UpdateDownload : public QObject {
    Q_OBJECT

public:
    using Result = std::expected<QString, UpdateError>;

    UpdateDownload(QNetworkAccessManager &network, const AppcastEnclosure &enclosure, const QString &folder,
                   qint64 sizeLimit, const UpdateTransferSettings &settings, std::function<void(Result)> done,
                   QObject *parent = nullptr);
    ~UpdateDownload() override;

private:
    void received();
    void finished();
    void fail(const UpdateError &error);

    AppcastEnclosure m_enclosure;
    qint64 m_sizeLimit;
    UpdateTransferSettings m_settings;
    std::function<void(Result)> m_done;
    QString m_path;
    QFile m_file;
    qint64 m_written = 0;
    QPointer<QNetworkReply> m_reply;
};

// The cache folder downloads go to, created 0700 when missing.
std::expected<QString, UpdateError> updateCacheFolder(const QString &path);

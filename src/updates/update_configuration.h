#pragma once

#include "updates/update_transfer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the updater is told when the program is built: where the feed is, the key updates are signed with,
// and this build's numbers. Without a feed or a key the program cannot check for updates.
struct UpdateConfiguration {
    QUrl feedUrl;
    QByteArray publicKey; // raw Ed25519 public key
    qint64 currentBuildNumber = 0;
    QString shortVersion;
    UpdateTransferSettings transfer;

    bool canCheck() const;

    static UpdateConfiguration fromBuildInfo();
};

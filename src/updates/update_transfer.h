#pragma once

#include "updates/update_error.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

// How the updater talks to its server: a transfer that delivers no data within `timeout` fails.
struct UpdateTransferSettings {
    std::chrono::milliseconds timeout{12'000};
    // Plain http to 127.0.0.1 / ::1, for a test's local server; never set by the program itself.
    bool allowsLoopbackHttp = false;
};

// https, or loopback http where the settings allow it.
bool isPermittedUpdateAddress(const QUrl &url, const UpdateTransferSettings &settings);

// No cache either way, the time-out set; redirects keep Qt's default, which refuses a step down from https.
QNetworkRequest updateRequest(const QUrl &url, const UpdateTransferSettings &settings);

// What a finished reply failed with, or nothing when it brought a 2xx answer.
std::optional<UpdateError> updateTransferError(QNetworkReply &reply, const UpdateTransferSettings &settings);

// Loads the feed's bytes; `done` runs on `context`'s thread, never when `context` is gone.
void fetchUpdateFeed(QNetworkAccessManager &network, const QUrl &feed, const UpdateTransferSettings &settings,
                     QObject *context, std::function<void(std::expected<QByteArray, UpdateError>)> done);

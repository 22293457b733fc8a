/*
 * Decides which addresses an update transfer may use, builds its requests and sorts a finished
 * reply into an error kind or success. fetchUpdateFeed ties these together: it checks the address
 * before sending, then has updateTransferError judge the reply, final address included, before any
 * bytes are handed on.
 */
#include "updates/update_transfer.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

bool isPermittedUpdateAddress(const QUrl &url, const UpdateTransferSettings &settings)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    return settings.allowsLoopbackHttp && url.scheme() == u"http" && QHostAddress(url.host()).isLoopback();
}

QNetworkRequest updateRequest(const QUrl &url, const UpdateTransferSettings &settings)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(int(settings.timeout.count()));
    return request;
}

std::optional<UpdateError> updateTransferError(QNetworkReply &reply, const UpdateTransferSettings &settings)
{
    using Kind = UpdateError::Kind;
    const QString address = reply.url().toDisplayString();
    // A redirect may only lead to an address the first one would have been allowed to be.
    if (!isPermittedUpdateAddress(reply.url(), settings)) return UpdateError{Kind::insecureAddress, address};
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before reply.error(), so a 404 is always a bad server response. A reply that never
    // got a status is judged by its network error alone.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return UpdateError{Kind::badServerResponse, address};
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return std::nullopt;
    // The transfer time-out aborts the reply.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return UpdateError{Kind::timedOut, address};
    case QNetworkReply::InsecureRedirectError:
        return UpdateError{Kind::insecureAddress, address};
    default:
        break;
    }
    // A connection lost midway through a 200 answer counts as a bad response, a refused connection
    // as a failed transport.
    return status.isValid() ? UpdateError{Kind::badServerResponse, address}
                            : UpdateError{Kind::transportFailed, address};
}

void fetchUpdateFeed(QNetworkAccessManager &network, const QUrl &feed, const UpdateTransferSettings &settings,
                     QObject *context, std::function<void(std::expected<QByteArray, UpdateError>)> done)
{
    if (!isPermittedUpdateAddress(feed, settings)) {
        // Here done runs before the function returns; otherwise it runs later, from finished.
        done(std::unexpected(UpdateError{UpdateError::Kind::insecureAddress, feed.toDisplayString()}));
        return;
    }
    QNetworkReply *reply = network.get(updateRequest(feed, settings));
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, settings, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply can still be read below and is not
        // destroyed inside its own signal.
        reply->deleteLater();
        if (const std::optional<UpdateError> error = updateTransferError(*reply, settings))
            done(std::unexpected(*error));
        else
            done(reply->readAll());
    });
}

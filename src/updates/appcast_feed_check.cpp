#include "updates/appcast_feed_check.h"

void fetchNewestAppcastUpdate(QNetworkAccessManager &network, const UpdateConfiguration &configuration,
                              QObject *context, std::function<void(AppcastFeedResult)> done)
{
    // A build that could not install what it finds does not advertise it either.
    if (!configuration.canCheck()) {
        done(std::nullopt);
        return;
    }
    fetchUpdateFeed(network, configuration.feedUrl, configuration.transfer, context,
                    [done = std::move(done)](std::expected<QByteArray, UpdateError> body) {
                        if (!body) return done(std::unexpected(body.error()));
                        done(ZavikAppcastUpdateParser::parse(*body));
                    });
}

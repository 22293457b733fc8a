#pragma once

#include "updates/update_configuration.h"
#include "updates/zavik_appcast_update_parser.h"

#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

using AppcastFeedResult = std::expected<std::optional<ZavikAppcastUpdateCandidate>, UpdateError>;

// The newest release the configured feed offers, for the update badge. No feed or key: no candidate, no error.
void fetchNewestAppcastUpdate(QNetworkAccessManager &network, const UpdateConfiguration &configuration,
                              QObject *context, std::function<void(AppcastFeedResult)> done);

/*
 * Turns the values built into the program into the updater's settings, and decides whether they
 * suffice for checking.
 */
#include "updates/update_configuration.h"

#include "updates/build_info.h"
#include "updates/zavik_appcast_update_parser.h"

#include <sodium.h>

bool UpdateConfiguration::canCheck() const
{
    // Only the key's length is tested, not whether it is the right key.
    return !feedUrl.isEmpty() && feedUrl.isValid() && publicKey.size() == crypto_sign_PUBLICKEYBYTES;
}

UpdateConfiguration UpdateConfiguration::fromBuildInfo()
{
    UpdateConfiguration configuration;
    configuration.feedUrl = QUrl(QString::fromUtf8(zavik::buildInfo::updateFeedUrl), QUrl::StrictMode);
    // One bad character gives an empty key instead of a partly decoded one, so canCheck then says
    // no.
    configuration.publicKey =
        QByteArray::fromBase64(QByteArray(zavik::buildInfo::updatePublicKey), QByteArray::AbortOnBase64DecodingErrors);
    // An unreadable build number counts as 0, so any released build is newer.
    configuration.currentBuildNumber = appcastInteger(QString::fromUtf8(zavik::buildInfo::buildNumber)).value_or(0);
    configuration.shortVersion = QString::fromUtf8(zavik::buildInfo::shortVersion);
    return configuration;
}

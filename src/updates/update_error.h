#pragma once

#include "model/zavik_language.h"

#include <QString>

// Why an update check, download or installation failed. The shown text is a phrase of the table;
// `subject` is the file or address it concerns, where the phrase names one.
struct UpdateError {
    enum class Kind {
        transportFailed,     // no connection, refused, name not found
        timedOut,            // no data within the time-out
        badServerResponse,   // an HTTP status outside 200–299
        cannotParseResponse, // the feed is no well-formed XML
        insecureAddress,     // an update address that is not https
        lengthMismatch,      // the download is not as long as the feed says
        tooLarge,            // the download grew past its limit
        badSignature,        // the file is not signed with the built-in key
        cannotStore,         // the download or the new executable could not be written
        notPermitted,        // the user may not replace the installed executable
        cannotStart,         // the installed executable did not start
    };

    Kind kind = Kind::transportFailed;
    QString subject;

    bool operator==(const UpdateError &) const = default;

    QString localizedDescription(ZavikLanguage language) const;
};

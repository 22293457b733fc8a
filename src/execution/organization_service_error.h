#pragma once

#include "platform/platform_error.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <variant>

// The errors the file-operation service raises itself.
struct OrganizationServiceError {
    enum class Kind {
        sourceFileMissing,
        organizedFileMissing,
        archiveCreationFailed,
        automationScriptFailed,
        inexactPath,              // the path's text names no item exactly (U+0000, unencodable text)
        destinationEscapesFolder, // once links are followed, the destination leaves the file's folder
        tagNameContainsComma,     // the tag list on disk has no way to hold a comma inside a name
        organizedFileChanged,     // undo: another file, or an edited one, stands where the log's file went
        sourceFileChanged,        // redo: the same at the file's first place
        madeResultChanged,        // the copy or archive a Trash or delete step rests on no longer holds the file
        changedSinceMade,         // the same for one made in this run: the file changed after it was read
        originalGone,             // undo: the copy or archive is all that is left of a file gone from its place
    };

    Kind kind = Kind::sourceFileMissing;
    QUrl url;                                // the missing or refused item, the archive, or the made copy
    QString message;                         // archiveCreationFailed; tagNameContainsComma: the tag name
    QString displayName;                     // automationScriptFailed: the run's display name
    std::optional<qint32> terminationStatus; // automationScriptFailed
    QString output;                          // automationScriptFailed

    auto fields() const { return std::tie(kind, url, message, displayName, terminationStatus, output); }

    static OrganizationServiceError sourceFileMissing(const QUrl &url);
    static OrganizationServiceError organizedFileMissing(const QUrl &url);
    static OrganizationServiceError archiveCreationFailed(const QUrl &archive, const QString &message);
    static OrganizationServiceError automationScriptFailed(const QString &displayName, std::optional<qint32> status,
                                                           const QString &output);
    static OrganizationServiceError inexactPath(const QUrl &url);
    static OrganizationServiceError destinationEscapesFolder(const QUrl &destination);
    static OrganizationServiceError tagNameContainsComma(const QString &tagName);
    static OrganizationServiceError fileChanged(const QUrl &url, bool isUndo);
    static OrganizationServiceError madeResultChanged(const QUrl &madeResult, bool isMadeInRun = false);
    static OrganizationServiceError originalGone(const QUrl &madeResult);

    // Built when asked, in `language`: the system's for what the service records itself, the user's for what
    // the store shows.
    QString localizedDescription(ZavikLanguage language) const;
};

// What a service operation fails with: its own error, or the system's, passed on unchanged.
struct OrganizationFailure {
    std::variant<PlatformError, OrganizationServiceError> error;

    OrganizationFailure(PlatformError platform) : error(std::move(platform)) {}
    OrganizationFailure(OrganizationServiceError service) : error(std::move(service)) {}

    auto fields() const { return std::tie(error); }

    QString localizedDescription(ZavikLanguage language) const;
    const PlatformError *platformError() const { return std::get_if<PlatformError>(&error); }
    const OrganizationServiceError *serviceError() const { return std::get_if<OrganizationServiceError>(&error); }
    // A copy given up half-way because it was asked to stop: its file is where it was, nothing half-written.
    bool isAbandoned() const;
};

// A system failure handed on as the service's; success as success.
template <typename T> std::expected<void, OrganizationFailure> passOn(const std::expected<T, PlatformError> &result)
{
    if (!result) return std::unexpected(OrganizationFailure(result.error()));
    return {};
}

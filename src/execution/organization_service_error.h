#pragma once

#include "platform/platform_error.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The errors the file-operation service raises itself.
struct OrganizationServiceError {
    enum class Kind { sourceFileMissing, organizedFileMissing, archiveCreationFailed, automationScriptFailed };

    Kind kind = Kind::sourceFileMissing;
    QUrl url;                                // the missing item, or the archive
    QString message;                         // archiveCreationFailed
    QString displayName;                     // automationScriptFailed: the run's display name
    std::optional<qint32> terminationStatus; // automationScriptFailed
    QString output;                          // automationScriptFailed

    auto fields() const { return std::tie(kind, url, message, displayName, terminationStatus, output); }

    static OrganizationServiceError sourceFileMissing(const QUrl &url);
    static OrganizationServiceError organizedFileMissing(const QUrl &url);
    static OrganizationServiceError archiveCreationFailed(const QUrl &archive, const QString &message);
    static OrganizationServiceError automationScriptFailed(const QString &displayName, std::optional<qint32> status,
                                                           const QString &output);

    // In the system's language, built when asked.
    QString localizedDescription() const;
};

// What a service operation fails with: its own error, or the system's, passed on unchanged.
struct OrganizationFailure {
    std::variant<PlatformError, OrganizationServiceError> error;

    OrganizationFailure(PlatformError platform) : error(std::move(platform)) {}
    OrganizationFailure(OrganizationServiceError service) : error(std::move(service)) {}

    auto fields() const { return std::tie(error); }

    QString localizedDescription() const;
    const PlatformError *platformError() const { return std::get_if<PlatformError>(&error); }
    const OrganizationServiceError *serviceError() const { return std::get_if<OrganizationServiceError>(&error); }
};

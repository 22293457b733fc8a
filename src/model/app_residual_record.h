#pragma once

#include "model/canonical_text.h"
#include "model/case_set.h"
#include "model/record_coding.h"

#include <QDateTime>
#include <QUrl>

#include <optional>

// How sure the sweep is that a leftover belongs to the removed application.
enum class AppResidualMatchConfidence { high, low };

// Why a leftover was attributed to the application.
enum class AppResidualMatchReason { exactBundleIdentifier, groupContainer, nameToken };

template <> struct zavik::CaseTable<AppResidualMatchConfidence> {
    static constexpr const char *typeName = "AppResidualMatchConfidence";
    static constexpr std::array rawValues{"high", "low"};
};

template <> struct zavik::CaseTable<AppResidualMatchReason> {
    static constexpr const char *typeName = "AppResidualMatchReason";
    static constexpr std::array rawValues{"exactBundleIdentifier", "groupContainer", "nameToken"};
};

// One leftover file or folder of a removed application.
struct AppResidualItem {
    // The kind of folder the leftover was found in; the last three are searched only for specific removals.
    enum class LocationKind {
        applicationSupport,
        caches,
        preferences,
        logs,
        containers,
        groupContainers,
        savedState,
        launchAgents,
        services,
        temporaryItems,
        transientCaches,
    };

    QUrl url;
    LocationKind locationKind = LocationKind::applicationSupport;
    qint64 byteSize = 0;
    qint64 fileCount = 0;
    std::optional<QDateTime> modifiedAt;
    AppResidualMatchConfidence matchConfidence = AppResidualMatchConfidence::high;
    AppResidualMatchReason matchReason = AppResidualMatchReason::exactBundleIdentifier;

    auto fields() const
    {
        return std::tie(url, locationKind, byteSize, fileCount, modifiedAt, matchConfidence, matchReason);
    }

    QString id() const; // the standardized path of `url`

    QJsonObject toJson() const;
    static zavik::Decoded<AppResidualItem> fromJson(const QJsonObject &object);
};

template <> struct zavik::CaseTable<AppResidualItem::LocationKind> {
    static constexpr const char *typeName = "LocationKind";
    static constexpr std::array rawValues{
        "Application Support",
        "Caches",
        "Preferences",
        "Logs",
        "Containers",
        "Group Containers",
        "Saved Application State",
        "LaunchAgents",
        "Services",
        "Temporary Items",
        "Transient Caches",
    };
};

// All leftovers of one removed application.
struct AppResidualRecord {
    QString bundleIdentifier;
    QString displayName;
    QList<AppResidualItem> items;

    auto fields() const { return std::tie(bundleIdentifier, displayName, items); }

    QString id() const { return bundleIdentifier; }
    qint64 totalByteSize() const;

    QJsonObject toJson() const;
    static zavik::Decoded<AppResidualRecord> fromJson(const QJsonObject &object);
};

// A removed application whose leftovers are looked for.
struct AppResidualScanTarget {
    QString bundleIdentifier;
    QString displayName; // the name of the record built for it
    std::optional<QString> executableName;

    auto fields() const { return std::tie(bundleIdentifier, displayName, executableName); }
};

// The scanner's attribution of one entry to an application; never leaves the scanner.
struct AppResidualMatch {
    QString bundleIdentifier;
    AppResidualMatchConfidence confidence = AppResidualMatchConfidence::high;
    AppResidualMatchReason reason = AppResidualMatchReason::exactBundleIdentifier;

    auto fields() const { return std::tie(bundleIdentifier, confidence, reason); }
};

namespace zavik {

// By path in file-browser order; items of equal paths keep their order.
void sortInItemOrder(QList<AppResidualItem> &items);
// Larger total first, then by bundle identifier in file-browser order; equal records keep their order.
void sortInRecordOrder(QList<AppResidualRecord> &records);

} // namespace zavik

#pragma once

#include "updates/update_error.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QXmlStreamAttributes;

// The newest release a feed offers, as the update badge shows it.
struct ZavikAppcastUpdateCandidate {
    QString displayVersion;
    qint64 buildNumber = 0;

    bool operator==(const ZavikAppcastUpdateCandidate &) const = default;
};

// Where a release's file lies, how long it is and its base64 Ed25519 signature: the feed item's
// `enclosure` element with the attributes `url`, `length` and `signature`.
struct AppcastEnclosure {
    QUrl url;
    qint64 length = 0;
    QByteArray signature; // decoded

    bool operator==(const AppcastEnclosure &) const = default;
};

struct AppcastRelease {
    ZavikAppcastUpdateCandidate candidate;
    AppcastEnclosure enclosure;

    bool operator==(const AppcastRelease &) const = default;
};

// Reads an update feed: the items with an integer `version`, the greatest build winning (the first of equals).
class ZavikAppcastUpdateParser {
public:
    // The badge's reading: elements only, attributes ignored.
    static std::expected<std::optional<ZavikAppcastUpdateCandidate>, UpdateError> parse(const QByteArray &data);
    // The updater's reading: only items with a complete enclosure count.
    static std::expected<std::optional<AppcastRelease>, UpdateError> parseReleases(const QByteArray &data);

    static QString normalizedElementName(QStringView elementName, QStringView qualifiedName);

private:
    explicit ZavikAppcastUpdateParser(bool readsEnclosures) : m_readsEnclosures(readsEnclosures) {}
    std::expected<std::optional<AppcastRelease>, UpdateError> run(const QByteArray &data);
    void elementStarted(const QString &name, const QXmlStreamAttributes &attributes);
    void elementEnded(const QString &name);
    void finishCurrentItem();

    const bool m_readsEnclosures;
    std::optional<QString> m_currentElementName;
    QString m_currentText;
    bool m_isInsideItem = false;
    std::optional<QString> m_itemTitle;
    std::optional<QString> m_itemShortVersion;
    std::optional<qint64> m_itemBuildNumber;
    std::optional<AppcastEnclosure> m_itemEnclosure;
    std::optional<AppcastRelease> m_newest;
};

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<qint64> appcastInteger(QStringView text);

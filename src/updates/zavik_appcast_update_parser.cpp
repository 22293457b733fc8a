/*
 * Walks an update feed as a stream of XML tokens and keeps the release with the greatest build
 * number. run() passes each start tag to elementStarted, gathers text, and lets elementEnded file
 * that text under the current item. At an item's end finishCurrentItem decides whether it counts
 * and whether it replaces m_newest. Both static entry points build a fresh parser, so nothing
 * carries over between feeds; they differ in whether an item needs an enclosure.
 */
#include "updates/zavik_appcast_update_parser.h"

#include <QXmlStreamReader>

std::optional<qint64> appcastInteger(QStringView text)
{
    // toLongLong alone would also take surrounding spaces.
    const QStringView digits = (text.startsWith(u'+') || text.startsWith(u'-')) ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    // A minus stays in the converted text, so the lowest 64-bit value still fits. Out-of-range
    // numbers clear ok and give nothing.
    const qint64 value = text.startsWith(u'+') ? digits.toLongLong(&ok) : text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString ZavikAppcastUpdateParser::normalizedElementName(QStringView elementName, QStringView qualifiedName)
{
    const QStringView taken = qualifiedName.isEmpty() ? elementName : qualifiedName;
    // The last non-empty piece counts, so a:version and version are treated alike; a name of
    // colons only is returned unchanged.
    const QList<QStringView> pieces = taken.split(u':', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? taken.toString() : pieces.last().toString();
}

std::expected<std::optional<ZavikAppcastUpdateCandidate>, UpdateError>
ZavikAppcastUpdateParser::parse(const QByteArray &data)
{
    const std::expected<std::optional<AppcastRelease>, UpdateError> release = ZavikAppcastUpdateParser(false).run(data);
    if (!release) return std::unexpected(release.error());
    // An empty optional means the feed was readable but held no item that counts; broken XML is an
    // error instead.
    return *release ? std::optional((*release)->candidate) : std::nullopt;
}

std::expected<std::optional<AppcastRelease>, UpdateError>
ZavikAppcastUpdateParser::parseReleases(const QByteArray &data)
{
    return ZavikAppcastUpdateParser(true).run(data);
}

std::expected<std::optional<AppcastRelease>, UpdateError> ZavikAppcastUpdateParser::run(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false); // prefixes arrive as written; normalizedElementName drops them
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            elementStarted(normalizedElementName(reader.name(), reader.qualifiedName()), reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several tokens, so it is appended. CDATA sections are left out,
            // as is text while no element name is held.
            if (m_currentElementName && !reader.isCDATA()) m_currentText += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            elementEnded(normalizedElementName(reader.name(), reader.qualifiedName()));
            break;
        default:
            break;
        }
    }
    // An XML error also ends the loop, and items read before it are discarded with the rest.
    if (reader.hasError()) return std::unexpected(UpdateError{UpdateError::Kind::cannotParseResponse, {}});
    return m_newest;
}

void ZavikAppcastUpdateParser::elementStarted(const QString &name, const QXmlStreamAttributes &attributes)
{
    if (name == u"item") {
        m_isInsideItem = true;
        // Cleared for each item, so one that lacks a field cannot inherit it from the item before.
        m_itemTitle.reset();
        m_itemShortVersion.reset();
        m_itemBuildNumber.reset();
        m_itemEnclosure.reset();
    } else if (m_readsEnclosures && m_isInsideItem && name == u"enclosure") {
        const QUrl url(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
        const std::optional<qint64> length = appcastInteger(attributes.value(QLatin1String("length")).trimmed());
        // Decoding gives an empty array for malformed base64, so the isEmpty test below covers
        // both a missing and a damaged signature. Attribute names are matched as written, prefix
        // included, unlike element names.
        const QByteArray signature = QByteArray::fromBase64(
            attributes.value(QLatin1String("signature")).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (url.isValid() && length && *length > 0 && !signature.isEmpty())
            m_itemEnclosure = AppcastEnclosure{url, *length, signature};
    }
    m_currentElementName = m_isInsideItem ? std::optional(name) : std::nullopt;
    // A child's start drops its parent's text so far, and the child's end leaves no name held, so
    // a title with an element inside it ends up empty.
    m_currentText.clear();
}

void ZavikAppcastUpdateParser::elementEnded(const QString &name)
{
    const QString text = m_currentText.trimmed();
    if (m_isInsideItem) {
        if (name == u"title") {
            m_itemTitle = text;
        } else if (name == u"version") {
            // The last version element decides: one that is not an integer clears an earlier
            // number, and the item is then skipped.
            m_itemBuildNumber = appcastInteger(text);
        } else if (name == u"shortVersionString") {
            m_itemShortVersion = text;
        } else if (name == u"item") {
            finishCurrentItem();
            m_isInsideItem = false;
        }
    }
    m_currentElementName.reset();
    m_currentText.clear();
}

void ZavikAppcastUpdateParser::finishCurrentItem()
{
    if (!m_itemBuildNumber) return;
    if (m_readsEnclosures && !m_itemEnclosure) return;
    QString displayVersion;
    // The short version comes first, then the title, then the build number, so an item with only
    // version 42 is shown as 42.
    if (m_itemShortVersion && !m_itemShortVersion->isEmpty())
        displayVersion = *m_itemShortVersion;
    else if (m_itemTitle)
        displayVersion = *m_itemTitle;
    else
        displayVersion = QString::number(*m_itemBuildNumber);
    // Builds 7, 9, 8, 9 leave the first 9 in place.
    if (m_newest && *m_itemBuildNumber <= m_newest->candidate.buildNumber) return;
    // The empty enclosure is filled in only for the badge's reading; the updater's reading has
    // already returned above without one.
    m_newest = AppcastRelease{{displayVersion, *m_itemBuildNumber}, m_itemEnclosure.value_or(AppcastEnclosure{})};
}

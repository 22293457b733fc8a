/*
 * Supplies the texts, version and links of a panel and opens those links through a replaceable
 * function. The store matters only for its language: a change of it is passed on as changed, so
 * that texts and version are read again, and without a store the system language is used.
 * Addresses go through linkFor, and openLink compares what it is given with the same results.
 */
#include "ui/shell/about_presentation.h"

#include "model/zavik_localizer.h"
#include "ui/shell/app_version_text.h"
#include "updates/build_info.h"

#include <QDesktopServices>

AboutPresentation::AboutPresentation(QObject *parent)
    : QObject(parent)
    , m_website(QString::fromUtf8(zavik::buildInfo::websiteUrl))
    , m_developer(QString::fromUtf8(zavik::buildInfo::developerUrl))
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void AboutPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Without this, a language change in the old store would still emit changed here.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) connect(m_store, &ZavikStore::appLanguageChanged, this, &AboutPresentation::changed);
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void AboutPresentation::setAddresses(QString website, QString developer)
{
    // No signal is emitted and the link properties are CONSTANT, so bindings that have already
    // read them keep the old values.
    m_website = std::move(website);
    m_developer = std::move(developer);
}

QVariantMap AboutPresentation::texts() const
{
    const ZavikLanguage language = m_store ? m_store->appLanguage() : ZavikLanguage::system;
    const auto phrase = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    return {{QStringLiteral("title"), QStringLiteral("Zavik")},
            {QStringLiteral("subtitle"), phrase(u"文件有条理，夜晚更安宁。")},
            {QStringLiteral("closeHelp"), ZavikLocalizer::text(ZavikLocalizationKey::close, language)},
            {QStringLiteral("websiteTitle"), phrase(u"官网")},
            {QStringLiteral("developerTitle"), phrase(u"开发者")},
            {QStringLiteral("developerName"), QStringLiteral("Halvenor")},
            {QStringLiteral("versionTitle"), phrase(u"版本")}};
}

QString AboutPresentation::versionText() const
{
    return currentAppVersionText(m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

QString AboutPresentation::linkFor(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An http address, or an https one without a host, gives an empty string.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) return {};
    return url.toString();
}

// Only the panel's own two addresses are ever opened, whatever a caller hands in.
void AboutPresentation::openLink(const QString &link)
{
    // The empty test comes first because an unusable address makes websiteLink or developerLink
    // empty too, and an empty link would then match it.
    if (link.isEmpty() || (link != websiteLink() && link != developerLink())) return;
    m_openUrl(QUrl(link));
}

/*
 * Presents one app sweep review to the view: rows split by confidence, totals, localised texts and
 * the user's ticks. setStore() takes a snapshot of the store's review and ticks its
 * high-confidence items; the getters then compute from that snapshot and m_selected on each call.
 * Whatever alters the visible state emits changed() so the view reads again. clean() hands the
 * records and ticked identifiers to a cleaner, and closeRequested() follows when it finishes or
 * when the panel is dismissed.
 */
#include "ui/cleanup/app_sweep_panel_presentation.h"

#include "cleanup/app_sweep_matcher.h"
#include "model/decimal_byte_count.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/continue_in.h"

#include <QBuffer>
#include <QIcon>

#include <algorithm>

using namespace zavik;

namespace {

// Returns the untranslated phrase, which rows() passes through the localizer. The switch has no
// default label, so a compiler can warn when a new kind is left out; a value outside the
// enumeration yields an empty string.
QString kindPhrase(AppResidualItem::LocationKind kind)
{
    using Kind = AppResidualItem::LocationKind;
    switch (kind) {
    case Kind::applicationSupport:
        return QStringLiteral("应用支持文件");
    case Kind::caches:
        return QStringLiteral("缓存");
    case Kind::preferences:
        return QStringLiteral("偏好设置");
    case Kind::logs:
        return QStringLiteral("日志");
    case Kind::containers:
        return QStringLiteral("容器");
    case Kind::groupContainers:
        return QStringLiteral("群组容器");
    case Kind::savedState:
        return QStringLiteral("保存状态");
    case Kind::launchAgents:
        return QStringLiteral("启动代理");
    case Kind::services:
        return QStringLiteral("服务工作流");
    case Kind::temporaryItems:
        return QStringLiteral("临时文件");
    case Kind::transientCaches:
        return QStringLiteral("系统临时缓存");
    }
    return {};
}

// The themed icon as a PNG address the view's image element reads without a provider of its own.
QString themedIconSource(const QString &name)
{
    // An empty result means there is no icon to show; an unnamed icon, one the theme lacks and one
    // that renders to nothing all end that way.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) return {};
    const QPixmap pixmap = QIcon::fromTheme(name).pixmap(76, 76);
    if (pixmap.isNull()) return {};
    QByteArray png;
    // The buffer writes straight into `png`, so the bytes are there as soon as save() returns.
    // Base64 is plain ASCII, which makes the Latin-1 conversion below lossless.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Why a low-confidence item is not ticked: its name only resembles the app's, or its ID is the app's
// exactly but of a place or a shortness that other apps may share.
QString lowConfidenceReason(AppResidualMatchReason reason)
{
    // Every reason other than a name match gets the second phrase, so a newly added reason would
    // read as an exact ID match until it is handled here.
    return reason == AppResidualMatchReason::nameToken ? QStringLiteral("因为名称相似而非精确匹配")
                                                       : QStringLiteral("ID 精确匹配，但可能与其他应用共用");
}

} // namespace

AppSweepPanelPresentation::AppSweepPanelPresentation(QObject *parent) : QObject(parent) {}

void AppSweepPanelPresentation::setStore(ZavikStore *store)
{
    // Setting the same store again keeps the user's ticks, but it also means that a new review in
    // that store is not picked up by this call.
    if (m_store == store) return;
    // Without this, language changes in the previous store would go on refreshing the panel.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // No store, or a store without a review, gives an empty review, so the getters need no null
    // checks for it.
    m_review = store && store->appSweepReview() ? *store->appSweepReview() : AppSweepReviewState();
    m_selected.clear();
    for (const AppResidualItem &item : m_review.items())
        if (item.matchConfidence == AppResidualMatchConfidence::high) m_selected.insert(item.id());
    // Cleared first, so that a review without an application address does not keep the icon of the
    // one before.
    m_iconSource.clear();
    if (store && m_review.appIconURL)
        m_iconSource = themedIconSource(
            AppSweepMatcher::readTrashedApplication(urlPath(*m_review.appIconURL), store->appSweepReading()).iconName);
    // A language change affects only computed texts, so passing it on as changed() is enough;
    // snapshot and ticks stay as they are.
    if (store) connect(store, &ZavikStore::appLanguageChanged, this, &AppSweepPanelPresentation::changed);
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

ZavikLanguage AppSweepPanelPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString AppSweepPanelPresentation::byteText(qint64 bytes) const
{
    // Formats with the locale of the app's language, so the numbers match the surrounding text
    // even when the system uses another language.
    return formatDecimalByteCount(bytes, QLocale(localeIdentifier(language())));
}

QVariantList AppSweepPanelPresentation::rows(AppResidualMatchConfidence confidence) const
{
    QVariantList rows;
    for (const AppResidualItem &item : m_review.items()) {
        if (item.matchConfidence != confidence) continue;
        const QString path = urlPath(standardizedFileURL(item.url));
        const bool isLow = confidence == AppResidualMatchConfidence::low;
        // The two parts of the warning are translated first and then joined by the pattern. In
        // Chinese, a low-confidence cache matched by name reads "缓存 · 因为名称相似而非精确匹配".
        // High-confidence rows get an empty warning.
        rows.append(QVariantMap{
            {QStringLiteral("id"), item.id()},
            {QStringLiteral("name"), lastPathComponent(path)},
            {QStringLiteral("path"), path},
            {QStringLiteral("sizeText"), byteText(item.byteSize)},
            {QStringLiteral("isLow"), isLow},
            {QStringLiteral("warning"),
             isLow
                 ? ZavikLocalizer::phrase(QStringLiteral("%@ · %@"), language(),
                                          {ZavikLocalizer::phrase(kindPhrase(item.locationKind), language()),
                                           ZavikLocalizer::phrase(lowConfidenceReason(item.matchReason), language())})
                 : QString()},
        });
    }
    return rows;
}

QStringList AppSweepPanelPresentation::selectedItemIDList() const
{
    // Walks the items rather than the set, which gives the review's order and leaves out ticked
    // identifiers that match no item. selectedBytes() filters the same way, so count and size
    // describe the same items.
    QStringList ids;
    for (const AppResidualItem &item : m_review.items())
        if (m_selected.contains(item.id())) ids.append(item.id());
    return ids;
}

qint64 AppSweepPanelPresentation::selectedBytes() const
{
    qint64 total = 0;
    for (const AppResidualItem &item : m_review.items())
        if (m_selected.contains(item.id())) total += item.byteSize;
    return total;
}

QString AppSweepPanelPresentation::title() const
{
    // Falls back in steps: the review's app name, then the name of its only record, then the
    // general title. With several records no single name would fit, so they get the general one.
    if (m_review.appName && !m_review.appName->isEmpty()) return *m_review.appName;
    if (m_review.records.size() == 1) return m_review.records.first().displayName;
    // The sweep's own name, shown as written in every language.
    return QStringLiteral("应用清扫");
}

QString AppSweepPanelPresentation::subtitle() const
{
    if (m_review.items().isEmpty())
        return ZavikLocalizer::phrase(QStringLiteral("未发现可清理的支持文件残留"), language());
    // The arguments fill the placeholders in order, the count for %d and the formatted size for
    // %@.
    return ZavikLocalizer::phrase(QStringLiteral("发现 %d 项残留 · 共 %@"), language(),
                                  {qlonglong(itemCount()), byteText(m_review.totalBytes())});
}

QString AppSweepPanelPresentation::selectionText() const
{
    return ZavikLocalizer::phrase(QStringLiteral("已选 %d 项 · %@"), language(),
                                  {qlonglong(selectedItemIDList().size()), byteText(selectedBytes())});
}

QString AppSweepPanelPresentation::reviewCountText() const
{
    return ZavikLocalizer::phrase(QStringLiteral("需要确认 %d 项"), language(), {qlonglong(itemCount())});
}

QString AppSweepPanelPresentation::cleanTitle() const
{
    return ZavikLocalizer::phrase(m_isCleaning ? QStringLiteral("清理中") : QStringLiteral("清理"), language());
}

QVariantMap AppSweepPanelPresentation::texts() const
{
    const ZavikLanguage lang = language();
    const auto phrase = [lang](const QString &source) { return ZavikLocalizer::phrase(source, lang); };
    const QList<AppResidualItem> items = m_review.items();
    // True also when there are no low-confidence items. One low item matched by ID among several
    // matched by name is enough to switch lowDetail to the broader wording.
    const bool lowOnlyByName = std::ranges::all_of(items, [](const AppResidualItem &item) {
        return item.matchConfidence != AppResidualMatchConfidence::low ||
               item.matchReason == AppResidualMatchReason::nameToken;
    });
    return {
        {QStringLiteral("closeHelp"), ZavikLocalizer::text(ZavikLocalizationKey::close, lang)},
        {QStringLiteral("selectHigh"), phrase(QStringLiteral("全选高置信度"))},
        {QStringLiteral("highTitle"), phrase(QStringLiteral("高置信度"))},
        {QStringLiteral("highDetail"), phrase(QStringLiteral("Bundle ID 精确匹配，默认选中。"))},
        {QStringLiteral("lowTitle"), phrase(QStringLiteral("低置信度"))},
        {QStringLiteral("lowDetail"), phrase(lowOnlyByName ? QStringLiteral("仅因名称相似命中，默认不选。")
                                                           : QStringLiteral("不能确定只属于此应用，默认不选。"))},
        {QStringLiteral("emptyTitle"), phrase(QStringLiteral("没有找到需要清理的应用支持文件"))},
        {QStringLiteral("emptyMessage"),
         phrase(QStringLiteral("这个应用可能没有留下支持文件，或者仍有同一应用的其他副本正在安装。"))},
        {QStringLiteral("ignore"), phrase(QStringLiteral("忽略此应用"))},
        {QStringLiteral("skip"), phrase(QStringLiteral("跳过"))},
    };
}

void AppSweepPanelPresentation::toggle(const QString &itemID)
{
    // remove() reports whether the identifier was ticked, so it is inserted only when it was not.
    // The identifier is not checked against the review's items.
    if (!m_selected.remove(itemID)) m_selected.insert(itemID);
    Q_EMIT changed();
}

void AppSweepPanelPresentation::selectHighConfidence()
{
    // Replaces the selection instead of adding to it, so low-confidence items ticked by hand lose
    // their tick.
    m_selected.clear();
    for (const AppResidualItem &item : m_review.items())
        if (item.matchConfidence == AppResidualMatchConfidence::high) m_selected.insert(item.id());
    Q_EMIT changed();
}

void AppSweepPanelPresentation::dismiss()
{
    // Clears the review in the store; the panel's own snapshot stays until another store is set.
    // The close request goes out even without a store.
    if (m_store) m_store->setAppSweepReview(std::nullopt);
    Q_EMIT closeRequested();
}

void AppSweepPanelPresentation::clean()
{
    if (!canClean()) return;
    // A cleaner set on the panel takes precedence, and the store's own is used only when there is
    // none. With neither, the method returns before the busy flag is raised, so the panel cannot
    // get stuck in that state.
    Cleaner cleaner = m_cleaner;
    if (!cleaner && m_store)
        cleaner = [store = m_store](const QList<AppResidualRecord> &records, const QSet<QString> &ids) {
            return store->cleanAppSweepItems(records, ids);
        };
    if (!cleaner) return;
    // Raised before the cleaner is called, so cleanTitle() already shows the busy text while the
    // work starts.
    m_isCleaning = true;
    Q_EMIT changed();
    // This panel's content is the continuation's context: a panel replaced meanwhile hides nothing.
    continueIn(this, cleaner(m_review.records, m_selected), [this](bool) {
        // The reported result is ignored: the panel leaves the busy state and asks to be closed
        // whether the cleaner returns true or false.
        m_isCleaning = false;
        Q_EMIT changed();
        Q_EMIT closeRequested();
    });
}

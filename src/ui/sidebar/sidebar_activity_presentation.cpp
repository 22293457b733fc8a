/*
 * Feeds the activity card from two sources: the sidebar's state gives a feed with a file count and
 * a row count, and the store gives the logs, the dock side and the language. takeFeed() copies the
 * feed's two figures, refreshItems() picks the logs to list, and the getters work out geometry and
 * text from these on each read. QML reads again only when a signal tells it to, so whatever alters
 * a getter's result has to emit that getter's signal. Presses leave through the calls.
 */
#include "ui/sidebar/sidebar_activity_presentation.h"

#include "app/edge_geometry.h"
#include "model/single_line_text.h"
#include "model/zavik_localizer.h"

#include <QLocale>

SidebarActivityPresentation::SidebarActivityPresentation(QObject *parent) : QObject(parent) {}

void SidebarActivityPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::logsChanged, this, &SidebarActivityPresentation::refreshItems);
        connect(m_store, &ZavikStore::sidebarDockSideChanged, this, &SidebarActivityPresentation::rowsChanged);
        // The title and the texts are translated when read, so a new language must be announced
        // for them even though no figure has moved; the title listens to countChanged().
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            refreshItems();
            Q_EMIT countChanged();
            Q_EMIT textsChanged();
        });
    }
    refreshItems();
    Q_EMIT storeChanged();
    Q_EMIT countChanged();
    Q_EMIT textsChanged();
}

void SidebarActivityPresentation::setUi(ZavikSidebarUIState *ui)
{
    if (m_ui == ui) return;
    if (m_ui) disconnect(m_ui, nullptr, this, nullptr);
    m_ui = ui;
    if (m_ui) connect(m_ui, &ZavikSidebarUIState::activityChanged, this, &SidebarActivityPresentation::takeFeed);
    takeFeed();
    Q_EMIT storeChanged();
}

void SidebarActivityPresentation::takeFeed()
{
    const std::optional<SidebarActivityFeed> feed = m_ui ? m_ui->activity() : std::nullopt;
    if (!feed) return;
    // Count and rows are compared separately: a feed going from 5 files in 2 rows to 9 files in 2
    // rows changes the title and leaves the card's frame alone.
    if (m_count != feed->count) {
        m_count = feed->count;
        Q_EMIT countChanged();
    }
    if (m_rows != feed->rows) {
        // Set before refreshItems(), which passes m_rows on when it picks the logs; the list then
        // fits the new row count by the time rowsChanged() goes out.
        m_rows = feed->rows;
        refreshItems();
        Q_EMIT rowsChanged();
    }
}

SidebarDockSide SidebarActivityPresentation::dockSide() const
{
    return m_store ? m_store->sidebarDockSide() : SidebarDockSide::right;
}

bool SidebarActivityPresentation::leftEdge() const
{
    return dockSide() == SidebarDockSide::left;
}

QRectF SidebarActivityPresentation::cardRect() const
{
    return EdgeGeometry::activityRect(dockSide(), m_rows);
}

double SidebarActivityPresentation::tailOffset() const
{
    return EdgeGeometry::activityTailOffset(dockSide(), m_rows);
}

QPointF SidebarActivityPresentation::tailAnchor() const
{
    // The x comes from a one-row card whatever m_rows holds, and the y is the middle of the
    // collapsed notch. Dividing by the panel's size gives fractions: a notch 100 high in a panel
    // 400 high would give 100 / 2 / 400 = 0.125.
    const QRectF oneRow = EdgeGeometry::activityRect(dockSide(), 1);
    const double x = leftEdge() ? oneRow.left() : oneRow.right();
    return {x / EdgeGeometry::panelSize.width(),
            EdgeGeometry::collapsedNotch.height() / 2 / EdgeGeometry::panelSize.height()};
}

ZavikLanguage SidebarActivityPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString SidebarActivityPresentation::title() const
{
    return ZavikLocalizer::phrase(QStringLiteral("后台已整理 %d 个文件"), language(), {m_count});
}

void SidebarActivityPresentation::refreshItems()
{
    QList<SidebarActivityItem> items;
    if (m_store) items = SidebarActivityItem::recent(m_store->logs(), m_store->appLanguage(), m_rows);
    // QML rebuilds the rows of a list like this as a whole when notified, so a log change that
    // leaves the listed items equal stops here.
    if (items == m_items) return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

QVariantList SidebarActivityPresentation::items() const
{
    // The locale follows the app's language, so that the times match the translated text around
    // them.
    const QLocale locale(localeIdentifier(language()));
    QVariantList shown;
    for (const SidebarActivityItem &item : m_items)
        shown.append(QVariantMap{
            {QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("ruleName"), item.ruleName},
            {QStringLiteral("detail"), item.actionName + QStringLiteral(" · ") + zavik::singleLineText(item.fileName)},
            {QStringLiteral("canUndo"), item.canUndo},
            {QStringLiteral("timeText"), locale.toString(item.createdAt.toLocalTime().time(), QLocale::ShortFormat)}});
    return shown;
}

QVariantMap SidebarActivityPresentation::texts() const
{
    const ZavikLanguage shown = language();
    return {{QStringLiteral("undoHelp"), ZavikLocalizer::phrase(QStringLiteral("撤销本次整理"), shown)},
            {QStringLiteral("footer"), ZavikLocalizer::phrase(QStringLiteral("日志面板"), shown)}};
}

void SidebarActivityPresentation::undo(const QString &logID)
{
    // Takes the form without braces that items() hands out. Text that is no valid id gives a null
    // QUuid, and the press then does nothing.
    const QUuid id(logID);
    if (m_store && !id.isNull()) calls().undoLatestTransaction(*m_store, id);
}

void SidebarActivityPresentation::openLogs()
{
    // Both calls may be empty, and invoking an empty std::function throws, hence the tests.
    if (calls().dismissActivity) calls().dismissActivity();
    if (calls().showHistoryPanel) calls().showHistoryPanel(OperationHistoryFilter::background);
}

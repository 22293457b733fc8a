/*
 * Keeps the state of one detail card: the cell it shows, the language, and the body built for
 * them. Signals from the sidebar and its store lead to regroup() or refresh(); regroup() recounts
 * the waiting plans and ends in refresh(), which builds a body, compares it with the cached one
 * and signals only a difference. The rows and the meter are read from that cache, while titles are
 * translated on each read. Presses go to SidebarCardActions or straight to the main window call.
 */
#include "ui/sidebar/sidebar_card_presentation.h"

#include "app/edge_geometry.h"
#include "model/zavik_localizer.h"
#include "ui/sidebar/sidebar_card_actions.h"
#include "ui/sidebar/sidebar_readout.h"

#include <algorithm>

SidebarCardPresentation::SidebarCardPresentation(QObject *parent) : QObject(parent) {}

void SidebarCardPresentation::setSidebar(SidebarPresentation *sidebar)
{
    if (m_sidebar == sidebar) return;
    // Without this the former sidebar would go on refreshing the card.
    if (m_sidebar) disconnect(m_sidebar, nullptr, this, nullptr);
    m_sidebar = sidebar;
    if (m_sidebar) {
        connect(m_sidebar, &SidebarPresentation::changed, this, &SidebarCardPresentation::refresh);
        connect(m_sidebar, &SidebarPresentation::storeChanged, this, &SidebarCardPresentation::regroup);
    }
    // Ends in refresh(), so the groups and the body both fit the new sidebar before
    // sidebarChanged() goes out.
    regroup();
    Q_EMIT sidebarChanged();
}

// The groups are counted once per change of the plans, not at every redraw: the queue may hold thousands.
void SidebarCardPresentation::regroup()
{
    // This method is also the slot for the store's signals, so it connects only when the store is
    // another one. Connecting on every run would add a connection each time, and one change of the
    // plans would then recount many times over.
    if (m_observedStore != store()) {
        if (m_observedStore) disconnect(m_observedStore, nullptr, this, nullptr);
        m_observedStore = store();
        if (m_observedStore) {
            connect(m_observedStore, &ZavikStore::plansChanged, this, &SidebarCardPresentation::regroup);
            connect(m_observedStore, &ZavikStore::appLanguageChanged, this, &SidebarCardPresentation::regroup);
        }
    }
    // The group of plans without a rule carries a translated name, which is why a language change
    // recounts as well.
    m_pendingGroups =
        m_observedStore ? pendingRuleGroups(m_observedStore->plans(), language()) : QList<PendingRuleGroup>();
    refresh();
}

// The sidebar tells of every change of the store and its state, most of which leave this card as it was; the
// body formats sizes and counts, so it is built here once and not by each getter.
void SidebarCardPresentation::refresh()
{
    SidebarCardBody body = makeBody();
    const ZavikLanguage shownLanguage = language();
    // Cell and language are compared beside the body because different cells can have equal
    // bodies: the overview and no cell at all both give an empty one, yet their titles differ.
    if (m_cell == m_shownCell && shownLanguage == m_shownLanguage && body == m_body) return;
    // Must be worked out before m_body is overwritten, as the old fraction is gone afterwards.
    const bool meterMoved = body.meterFraction != m_body.meterFraction;
    m_shownCell = m_cell;
    m_shownLanguage = shownLanguage;
    m_body = std::move(body);
    // Emitted once the cache is complete, since a binding may call the getters while the signal is
    // being delivered.
    Q_EMIT changed();
    if (meterMoved) Q_EMIT meterChanged();
}

void SidebarCardPresentation::setCellNumber(int number)
{
    // QML hands over a plain number; one outside the range, such as -1, clears the cell. The test
    // relies on disk having the highest value and on the values running from 0 without gaps.
    const std::optional<ZavikSidebarDetailCell> cell = number >= 0 && number <= int(ZavikSidebarDetailCell::disk)
                                                           ? std::optional(ZavikSidebarDetailCell(number))
                                                           : std::nullopt;
    if (cell == m_cell) return;
    m_cell = cell;
    refresh();
}

QString SidebarCardPresentation::symbol(ZavikSidebarDetailCell cell)
{
    switch (cell) {
    case ZavikSidebarDetailCell::overview:
        return QStringLiteral("chart.bar");
    case ZavikSidebarDetailCell::review:
        return QStringLiteral("square.stack.3d.up");
    case ZavikSidebarDetailCell::trash:
        return QStringLiteral("trash");
    case ZavikSidebarDetailCell::disk:
        return QStringLiteral("internaldrive");
    }
    return {};
}

// Gives the source phrase, which title() passes to the localizer; it is not meant to be shown as
// it stands.
QString SidebarCardPresentation::titleSource(ZavikSidebarDetailCell cell)
{
    switch (cell) {
    case ZavikSidebarDetailCell::overview:
        return QStringLiteral("总览");
    case ZavikSidebarDetailCell::review:
        return QStringLiteral("待确认整理");
    case ZavikSidebarDetailCell::trash:
        return QStringLiteral("废纸篓");
    case ZavikSidebarDetailCell::disk:
        return QStringLiteral("磁盘");
    }
    return {};
}

double SidebarCardPresentation::tailOffset(ZavikSidebarDetailCell cell)
{
    return EdgeGeometry::detailCardTailOffset(cell);
}

ZavikLanguage SidebarCardPresentation::language() const
{
    return store() ? store()->appLanguage() : ZavikLanguage::system;
}

QString SidebarCardPresentation::title() const
{
    return m_cell ? ZavikLocalizer::phrase(titleSource(*m_cell), language()) : QString();
}

QString SidebarCardPresentation::openText() const
{
    return ZavikLocalizer::text(ZavikLocalizationKey::openZavik, language());
}

bool SidebarCardPresentation::hasActionRow() const
{
    // An empty optional equals no cell, so a card without a cell has no action row either.
    return m_cell == ZavikSidebarDetailCell::review || m_cell == ZavikSidebarDetailCell::trash;
}

QString SidebarCardPresentation::actionTitle() const
{
    if (m_cell == ZavikSidebarDetailCell::review) return ZavikLocalizer::phrase(QStringLiteral("打开复查"), language());
    if (m_cell == ZavikSidebarDetailCell::trash) return ZavikLocalizer::phrase(QStringLiteral("倒垃圾"), language());
    return openText();
}

SidebarCardBody SidebarCardPresentation::makeBody() const
{
    ZavikStore *s = store();
    // Nothing to list for the overview, nor without a cell or a store. The lines below use
    // m_sidebar unchecked and so rely on store() being null when there is no sidebar.
    if (!m_cell || !s || *m_cell == ZavikSidebarDetailCell::overview) return {};
    const ZavikSidebarUIState *ui = m_sidebar->ui();
    switch (*m_cell) {
    case ZavikSidebarDetailCell::review:
        // Uses the groups regroup() counted last, so a refresh does not walk the plans again.
        return reviewCardBody(m_pendingGroups, language());
    case ZavikSidebarDetailCell::trash: {
        const CleanupPolicy &policy = s->cleanupPolicy();
        return trashCardBody({s->isTrashAccessBlocked(), s->trashRecords().size(), m_sidebar->trashTotalBytes(),
                              policy.trashSizeLimitEnabled, policy.trashSizeLimitBytes(), m_sidebar->trashFraction()},
                             language());
    }
    case ZavikSidebarDetailCell::disk:
        // Without the sidebar's state both sizes are 0, which diskCardBody() takes as a volume not
        // read and answers with its single line.
        return diskCardBody(ui ? ui->volumeTotalBytes() : 0, ui ? ui->volumeAvailableBytes() : 0,
                            m_sidebar->diskFraction(), language());
    case ZavikSidebarDetailCell::overview:
        break;
    }
    return {};
}

QVariantList SidebarCardPresentation::valueRows() const
{
    QVariantList rows;
    for (const SidebarCardValueRow &row : m_body.rows)
        rows.append(QVariantMap{{QStringLiteral("name"), row.name}, {QStringLiteral("value"), row.value}});
    return rows;
}

QColor SidebarCardPresentation::meterColor() const
{
    return SidebarReadouts::ringColor(meterFraction());
}

void SidebarCardPresentation::setMeterTrackWidth(double width)
{
    // The comparison is relative, so tiny rounding differences from the layout are dropped, while
    // a step from 0 to a real width passes.
    if (qFuzzyCompare(m_meterTrackWidth, width)) return;
    m_meterTrackWidth = width;
    Q_EMIT meterChanged();
}

double SidebarCardPresentation::meterFillWidth() const
{
    // The leading :: picks the free function; the bare name would find this method, which takes no
    // arguments.
    return ::meterFillWidth(meterFraction(), m_meterTrackWidth);
}

void SidebarCardPresentation::perform()
{
    // A press before a cell and a store are set does nothing.
    if (m_cell && store()) SidebarCardActions::perform(*m_cell, *store(), calls());
}

void SidebarCardPresentation::openZavik()
{
    // Needs neither a cell nor a store, unlike perform(), and leads to the dashboard whichever
    // card is open.
    if (calls().showMainWindow) calls().showMainWindow(AppSection::dashboard);
}

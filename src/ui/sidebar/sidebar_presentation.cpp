/*
 * Works out what the sidebar shows from two sources, the store and the UI state, either of which
 * may be missing. Both setters lead to observe(), which rewires the signals of both sources into
 * the single changed() that makes the view read everything again. Getters then compute on demand,
 * handing the thresholds and number formats to SidebarReadouts and the geometry to EdgeGeometry.
 * Only the Trash total is stored, so it has to be summed before changed() is emitted.
 */
#include "ui/sidebar/sidebar_presentation.h"

#include "app/edge_geometry.h"
#include "model/zavik_localizer.h"
#include "ui/kit/palette_table.h"
#include "ui/sidebar/edge_palette.h"

namespace {

struct RingCell {
    ZavikSidebarDetailCell cell;
    const char *glyph;
    const char *label;
};

// The order here is the order of the cells in ringCells(). Labels are Chinese source texts,
// translated on each read so that they follow a change of language; they need fromUtf8, while the
// glyph names are plain ASCII.
constexpr RingCell ringCellTable[] = {
    {ZavikSidebarDetailCell::overview, "square.stack.3d.up", "已整理"},
    {ZavikSidebarDetailCell::review, "tray.full", "待确认整理"},
    {ZavikSidebarDetailCell::trash, "trash", "废纸篓"},
    {ZavikSidebarDetailCell::disk, "internaldrive", "磁盘"},
};

} // namespace

SidebarPresentation::SidebarPresentation(QObject *parent) : QObject(parent) {}

void SidebarPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    m_store = store;
    observe();
}

void SidebarPresentation::setUi(ZavikSidebarUIState *ui)
{
    if (m_ui == ui) return;
    m_ui = ui;
    observe();
}

// Rebuilds the connections of both sources even when only one was replaced. Clearing the old ones
// first keeps the source that stayed from being connected twice, and keeps a replaced one from
// still reaching the view.
void SidebarPresentation::observe()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_store) {
        ZavikStore *s = m_store;
        // Nothing here reads the logs themselves: the organised counts come from the historical metrics, which
        // the store announces with every change of the logs.
        for (const auto signal :
             {&ZavikStore::plansChanged, &ZavikStore::cleanupPolicyChanged, &ZavikStore::appLanguageChanged,
              &ZavikStore::isBackgroundAutomationRunningChanged, &ZavikStore::historicalOrganizationMetricsChanged,
              &ZavikStore::sidebarDockSideChanged})
            m_connections.append(connect(s, signal, this, &SidebarPresentation::changed));
        // Summed once per change of the list, not per evaluation: the Trash may hold many thousands of items.
        m_connections.append(connect(s, &ZavikStore::trashRecordsChanged, this, [this] {
            // The sum comes before the signal, since views read the Trash fraction as soon as
            // changed() arrives.
            sumTrash();
            Q_EMIT changed();
        }));
    }
    if (m_ui) {
        ZavikSidebarUIState *u = m_ui;
        // A braced list needs one element type, so a signal with a different signature has to be
        // connected on its own.
        for (const auto signal :
             {&ZavikSidebarUIState::isOpenChanged, &ZavikSidebarUIState::detailCellChanged,
              &ZavikSidebarUIState::isDropTargetedChanged, &ZavikSidebarUIState::feedbackMessageChanged,
              &ZavikSidebarUIState::volumeTotalBytesChanged, &ZavikSidebarUIState::volumeAvailableBytesChanged,
              &ZavikSidebarUIState::activityChanged})
            m_connections.append(connect(u, signal, this, &SidebarPresentation::changed));
    }
    // A new store has not announced its Trash yet, so its total is taken here, before the view is
    // told to read.
    sumTrash();
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void SidebarPresentation::sumTrash()
{
    // Reset before the null check, so that losing the store leaves a total of 0 and not the old
    // one.
    m_trashTotalBytes = 0;
    if (!m_store) return;
    for (const TrashRecord &record : m_store->trashRecords())
        m_trashTotalBytes += record.byteSize;
}

ZavikLanguage SidebarPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString SidebarPresentation::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, language());
}

bool SidebarPresentation::leftEdge() const
{
    // Without a store the sidebar counts as being on the right edge.
    return m_store && m_store->sidebarDockSide() == SidebarDockSide::left;
}

static SidebarDockSide sideOf(bool left)
{
    return left ? SidebarDockSide::left : SidebarDockSide::right;
}

QRectF SidebarPresentation::notchRect() const
{
    return EdgeGeometry::notchRect(sideOf(leftEdge()), m_ui && m_ui->isOpen());
}

QPointF SidebarPresentation::orbCenter() const
{
    return EdgeGeometry::orbCenter(sideOf(leftEdge()), m_ui && m_ui->isOpen());
}

QRectF SidebarPresentation::cardRect() const
{
    // The order matters: the cell may be dereferenced below only once the UI state and its cell
    // are known to exist.
    if (!m_ui || !m_ui->isOpen() || !m_ui->detailCell()) return {};
    return EdgeGeometry::detailCardRect(sideOf(leftEdge()), *m_ui->detailCell());
}

bool SidebarPresentation::isActivityShowing() const
{
    // An open sidebar hides the activity, though restReadout() still counts it.
    return m_ui && m_ui->activity() && !m_ui->isOpen();
}

std::optional<double> SidebarPresentation::trashFraction() const
{
    if (!m_store) return std::nullopt;
    const CleanupPolicy &policy = m_store->cleanupPolicy();
    // The policy's limit counts only while it is switched on. Otherwise the Trash is measured
    // against the whole volume, and with no UI state that size is 0, which yields no fraction.
    const std::optional<qint64> limit =
        policy.trashSizeLimitEnabled ? std::optional(policy.trashSizeLimitBytes()) : std::nullopt;
    return SidebarReadouts::trashFraction(m_trashTotalBytes, limit, m_ui ? m_ui->volumeTotalBytes() : 0);
}

std::optional<double> SidebarPresentation::diskFraction() const
{
    return m_ui ? SidebarReadouts::diskFraction(m_ui->volumeTotalBytes(), m_ui->volumeAvailableBytes()) : std::nullopt;
}

SidebarRestReadout SidebarPresentation::restReadout() const
{
    // A missing source leaves its inputs at their defaults, and restReadout() in SidebarReadouts
    // picks the one to show.
    SidebarReadoutInputs inputs;
    if (m_ui && m_ui->activity()) inputs.activityCount = m_ui->activity()->count;
    if (m_store) {
        inputs.planCount = m_store->plans().size();
        inputs.todayItems = m_store->historicalOrganizationMetrics().todayItems;
    }
    inputs.trashFraction = trashFraction();
    inputs.diskFraction = diskFraction();
    return SidebarReadouts::restReadout(inputs);
}

QString SidebarPresentation::restLabel() const
{
    return phrase(SidebarReadouts::restLabelSource(restReadout().kind));
}

QString SidebarPresentation::restAccessibleLabel() const
{
    // U+FF0C is the fullwidth comma; it is used in every language. The result reads as status,
    // comma, label, space, value.
    return statusText() + QChar(0xFF0C) + restLabel() + u' ' + restValue();
}

bool SidebarPresentation::isRunning() const
{
    return m_store && m_store->isBackgroundAutomationRunning();
}

QString SidebarPresentation::statusText() const
{
    return ZavikLocalizer::text(isRunning() ? ZavikLocalizationKey::running : ZavikLocalizationKey::stopped,
                                language());
}

QString SidebarPresentation::trashPercentText(std::optional<double> fraction) const
{
    // A fraction of 0.42 gives "42%". Without one the text falls back to the number of items, so 7
    // records give "7".
    if (fraction) return SidebarReadouts::percentText(*fraction);
    return QString::number(m_store ? m_store->trashRecords().size() : 0);
}

QVariantList SidebarPresentation::ringCells() const
{
    // Both fractions are taken once, so a cell's value, ring and colour agree.
    const std::optional<double> trash = trashFraction();
    const std::optional<double> disk = diskFraction();
    QVariantList cells;
    for (const RingCell &each : ringCellTable) {
        // Stays empty for the overview and review cells, which are plain counts; they then get -1
        // and a transparent ring.
        std::optional<double> fraction;
        QString value;
        switch (each.cell) {
        case ZavikSidebarDetailCell::overview:
            value = QString::number(m_store ? m_store->historicalOrganizationMetrics().totalItems : 0);
            break;
        case ZavikSidebarDetailCell::review:
            value = QString::number(m_store ? m_store->plans().size() : 0);
            break;
        case ZavikSidebarDetailCell::trash:
            fraction = trash;
            value = trashPercentText(trash);
            break;
        case ZavikSidebarDetailCell::disk:
            fraction = disk;
            // An em dash stands for a disk whose size is not known, where 0% would look like a
            // real reading.
            value = disk ? SidebarReadouts::percentText(*disk) : QString(QChar(0x2014));
            break;
        }
        const QString label = phrase(QString::fromUtf8(each.label));
        cells.append(QVariantMap{
            {QStringLiteral("cell"), int(each.cell)},
            {QStringLiteral("glyph"), QString::fromLatin1(each.glyph)},
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("fraction"), fraction.value_or(-1)},
            {QStringLiteral("ringColor"), fraction ? SidebarReadouts::ringColor(*fraction) : QColor(Qt::transparent)},
            {QStringLiteral("accessibleLabel"), label + u' ' + value},
        });
    }
    return cells;
}

QString SidebarPresentation::hintText() const
{
    // Feedback wins over the drop prompt, and both win over the standing invitation. The message
    // is shown as it is, without a translation here. hintBackground() follows the same order, so
    // the text and its backing match.
    if (m_ui && m_ui->feedbackMessage()) return *m_ui->feedbackMessage();
    if (m_ui && m_ui->isDropTargeted()) return phrase(QStringLiteral("松开加入白名单"));
    return phrase(QStringLiteral("把文件夹拖进来"));
}

QColor SidebarPresentation::hintColor() const
{
    // Feedback and a hovering drop share the accent ink; only their backgrounds differ in
    // strength.
    const bool lit = m_ui && (m_ui->feedbackMessage() || m_ui->isDropTargeted());
    return lit ? EdgePalette::accent() : EdgePalette::inkMuted();
}

QColor SidebarPresentation::hintBackground() const
{
    if (m_ui && m_ui->feedbackMessage()) return faded(EdgePalette::accent(), 0.16);
    if (m_ui && m_ui->isDropTargeted()) return faded(EdgePalette::accent(), 0.22);
    // With neither feedback nor a drop, a white at 5% opacity barely lifts the hint off what lies
    // behind it.
    return QColor::fromRgbF(1, 1, 1, 0.05f);
}

QVariantMap SidebarPresentation::texts() const
{
    return {
        {QStringLiteral("sidebar"), phrase(QStringLiteral("侧边栏"))},
        {QStringLiteral("gripHint"),
         phrase(QStringLiteral("拖动侧边栏顶部的握把或底部的圆环；越过屏幕中线会换到另一侧。"))},
        {QStringLiteral("orbHelp"), phrase(QStringLiteral("点按打开设置，拖动移动侧边栏"))},
        {QStringLiteral("settings"), ZavikLocalizer::text(ZavikLocalizationKey::settings, language())},
    };
}

void SidebarPresentation::toggleAutomation()
{
    // Emits nothing itself: the view follows the store's running signal, which observe() connects
    // to changed().
    if (!m_store) return;
    if (m_store->isBackgroundAutomationRunning())
        m_store->stopBackgroundAutomation();
    else
        m_store->startBackgroundAutomation();
}

/*
 * Edits the store's Trash clean-up policy and names the folder when the Trash cannot be read. An
 * edit copies the policy, changes it and hands it back; the store's signal then refreshes the
 * panel and, if the policy differs from the last one reported, runs the policy-changed function.
 * An amount being typed is held in m_typed, and a lowered one reaches the store only when the
 * typing ends. When access is blocked, a probe scan finds the folder to name, and a generation
 * number drops outdated answers.
 */
#include "ui/cleanup/trash_cleanup_presentation.h"

#include "cleanup/trash_scanner.h"
#include "model/zavik_localizer.h"
#include "platform/freedesktop_trash.h"
#include "store/when_finished.h"
#include "ui/kit/compact_number_edit.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Positions follow the order of allCases. One outside it, such as -1, gives nullopt, and the
// setters then leave the policy as it is.
template <typename Enum> std::optional<Enum> caseAt(int position)
{
    const auto cases = zavik::allCases<Enum>();
    if (position < 0 || position >= int(cases.size())) return std::nullopt;
    return cases[position];
}

} // namespace

// The three functions are defaults for telling the store, opening a folder and probing the Trash.
// The probe runs on a pool thread, so a slow scan does not hold up the panel.
TrashCleanupPresentation::TrashCleanupPresentation(QObject *parent)
    : QObject(parent),
      m_policyChanged([](ZavikStore &store) { store.cleanupPolicyDidChange(); }),
      m_openFolder([](const QUrl &folder) { QDesktopServices::openUrl(folder); }),
      m_probeTrash([] { return QtConcurrent::run([] { return zavik::TrashScanner().scanWithDiagnostics({}); }); })
{
}

TrashCleanupPresentation::~TrashCleanupPresentation()
{
    // An amount that was typed but not committed is still handed to the store.
    finishTyping();
}

// Finds the first folder that counts as blocked when judged alone. The path is empty when access
// is not blocked, or when no single diagnostic is enough to call it so; the message and the button
// then fall back to the home Trash.
QString TrashCleanupPresentation::blockedTrashFolder(const TrashScanResult &result)
{
    if (!ZavikStore::trashScanAccessBlocked(result)) return {};
    // The store's own rule, asked of one folder at a time.
    for (const TrashScanDiagnostic &diagnostic : result.diagnostics)
        if (ZavikStore::trashScanAccessBlocked({{}, {diagnostic}})) return diagnostic.rootURL.toLocalFile();
    return {};
}

void TrashCleanupPresentation::followAccess()
{
    Q_EMIT accessChanged();
    // Raised even when no probe follows. Otherwise a probe started earlier could still finish and
    // put back a folder name after access has returned.
    const quint64 generation = ++m_probeGeneration;
    if (!isAccessBlocked() || !m_probeTrash) {
        m_blockedFolderPath.clear();
        Q_EMIT textsChanged();
        return;
    }
    zavik::whenFinished(this, m_probeTrash(), [this, generation](const TrashScanResult &result) {
        // If access changes again while probe 1 runs, the member is already 2 and the answer of
        // probe 1 is dropped.
        if (generation != m_probeGeneration) return;
        m_blockedFolderPath = blockedTrashFolder(result);
        Q_EMIT textsChanged();
    });
}

void TrashCleanupPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Must come before m_store is replaced: finishTyping writes through m_store, so an amount
    // typed for the old store would otherwise land in the new one.
    finishTyping();
    m_store = store;
    // Shown now: what the store holds is the starting point, not a change.
    m_reportedPolicy = store ? std::optional(store->cleanupPolicy()) : std::nullopt;
    if (store) {
        m_connections = {
            connect(store, &ZavikStore::cleanupPolicyChanged, this, &TrashCleanupPresentation::storePolicyChanged),
            connect(store, &ZavikStore::isTrashAccessBlockedChanged, this, &TrashCleanupPresentation::followAccess),
            connect(store, &ZavikStore::appLanguageChanged, this, &TrashCleanupPresentation::textsChanged),
            // However the panel closes (its button, the backdrop, Escape, another window), typing ends there.
            connect(store, &ZavikStore::isTrashPanelPresentedChanged, this,
                    &TrashCleanupPresentation::presentedChanged),
        };
    }
    Q_EMIT storeChanged();
    Q_EMIT policyChanged();
    Q_EMIT textsChanged();
    // The new store may be blocked already and never signal it as a change, so its access is
    // looked at once here.
    followAccess();
}

const CleanupPolicy &TrashCleanupPresentation::policy() const
{
    return m_store ? m_store->cleanupPolicy() : CleanupPolicy::defaultPolicy();
}

QString TrashCleanupPresentation::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void TrashCleanupPresentation::storePolicyChanged()
{
    Q_EMIT policyChanged();
    Q_EMIT textsChanged();
    // A signal that brings no difference from the last reported policy refreshes the panel but
    // does not run the function.
    if (!m_store || m_reportedPolicy == m_store->cleanupPolicy()) return;
    // Recorded before the function runs, so that a policy signal raised from inside it is compared
    // with the policy being reported now and not with the one before.
    m_reportedPolicy = m_store->cleanupPolicy();
    if (m_policyChanged) m_policyChanged(*m_store);
}

void TrashCleanupPresentation::edit(const std::function<void(CleanupPolicy &)> &change)
{
    if (!m_store) return;
    // The change is made on a copy, because the store can only notice a difference when its own
    // policy is still the old one.
    CleanupPolicy changed = m_store->cleanupPolicy();
    change(changed);
    // The store tells only of a real change, and the watcher reports it from there.
    m_store->setCleanupPolicy(std::move(changed));
}

void TrashCleanupPresentation::setRetentionEnabled(bool on)
{
    edit([on](CleanupPolicy &p) { p.trashDeleteOlderThanEnabled = on; });
}

void TrashCleanupPresentation::setRetentionUnit(int unit)
{
    if (const auto chosen = caseAt<TrashRetentionUnit>(unit))
        edit([chosen](CleanupPolicy &p) { p.trashMinimumAgeUnit = *chosen; });
}

void TrashCleanupPresentation::setSizeLimitEnabled(bool on)
{
    edit([on](CleanupPolicy &p) { p.trashSizeLimitEnabled = on; });
}

void TrashCleanupPresentation::setSizeUnit(int unit)
{
    if (const auto chosen = caseAt<TrashSizeLimitUnit>(unit))
        edit([chosen](CleanupPolicy &p) { p.trashMaximumSizeUnit = *chosen; });
}

void TrashCleanupPresentation::setOversizedBehavior(int behavior)
{
    if (const auto chosen = caseAt<TrashOversizedItemBehavior>(behavior))
        edit([chosen](CleanupPolicy &p) { p.trashOversizedItemBehavior = *chosen; });
}

void TrashCleanupPresentation::setAppSweepEnabled(bool on)
{
    edit([on](CleanupPolicy &p) { p.appSweepEnabled = on; });
}

void TrashCleanupPresentation::setDiskImageAutoEjectEnabled(bool on)
{
    edit([on](CleanupPolicy &p) { p.diskImageAutoEjectEnabled = on; });
}

void TrashCleanupPresentation::presentedChanged()
{
    // The signal comes for opening as well as for closing, and only closing ends the typing.
    if (m_store && !m_store->isTrashPanelPresented()) finishTyping();
}

// Takes the text while it is being typed. A raised amount is stored at once, but a lowered one
// waits, since a small number passed on the way could let the clean-up remove items that the final
// amount would keep. With 30 in force, typing 4 and then 45 keeps the 4 back and stores 45. Text
// that gives no number returns false and changes nothing.
bool TrashCleanupPresentation::typeAmount(const QString &text, qint64 CleanupPolicy::*field)
{
    const std::optional<qint64> amount = committedCompactNumber(text);
    if (!amount || !m_store) return false;
    // One amount is held at a time, so going over to the other field first stores the one left
    // behind.
    if (m_typed && m_typed->field != field) finishTyping();
    // The amount in force is noted at the first accepted text and stays fixed until the typing
    // ends. Amounts stored on the way do not move the bar: from 30, typing 45 and then 35 stores
    // both.
    if (!m_typed) m_typed = TypedAmount{field, policy().*field, *amount};
    m_typed->typed = *amount;
    // A larger amount keeps more in the Trash than the one in force, so the store may act on it now.
    if (*amount >= m_typed->inForce) edit([&](CleanupPolicy &p) { p.*field = *amount; });
    return true;
}

void TrashCleanupPresentation::finishTyping()
{
    if (!m_typed) return;
    // Copied and cleared before the edit. Storing makes the store signal, and a handler that leads
    // back here must find nothing left to finish.
    const TypedAmount typed = *m_typed;
    m_typed.reset();
    edit([&](CleanupPolicy &p) { p.*typed.field = typed.typed; });
}

bool TrashCleanupPresentation::typeRetentionAmount(const QString &text)
{
    return typeAmount(text, &CleanupPolicy::trashMinimumAgeValue);
}

bool TrashCleanupPresentation::typeSizeAmount(const QString &text)
{
    return typeAmount(text, &CleanupPolicy::trashMaximumSizeValue);
}

bool TrashCleanupPresentation::commitAmount(const QString &text, qint64 CleanupPolicy::*field)
{
    // The committed text takes the place of the typed amount; if that were kept, a later
    // finishTyping would write it over the committed one.
    m_typed.reset();
    const std::optional<qint64> amount = committedCompactNumber(text);
    if (amount) edit([&](CleanupPolicy &p) { p.*field = *amount; });
    // The field shows the stored amount either way: a dropped text goes, a clamped one shows its clamp.
    Q_EMIT policyChanged();
    return amount.has_value();
}

bool TrashCleanupPresentation::commitRetentionAmount(const QString &text)
{
    return commitAmount(text, &CleanupPolicy::trashMinimumAgeValue);
}

bool TrashCleanupPresentation::commitSizeAmount(const QString &text)
{
    return commitAmount(text, &CleanupPolicy::trashMaximumSizeValue);
}

QString TrashCleanupPresentation::retentionUnitTitle() const
{
    // An index outside the list gives an empty title here instead of failing.
    return retentionUnitTitles().value(retentionUnit());
}

QStringList TrashCleanupPresentation::retentionUnitTitles() const
{
    // A title's position is the unit's number, so this order must match the positions that
    // setRetentionUnit accepts.
    return {phrase(u"小时"_s), phrase(u"天"_s), phrase(u"周"_s), phrase(u"月"_s), phrase(u"年"_s)};
}

QStringList TrashCleanupPresentation::oversizedTitles() const
{
    return {phrase(u"保留"_s), phrase(u"立即清理"_s)};
}

QString TrashCleanupPresentation::accessWarningMessage() const
{
    if (!m_store) return {};
    // Until the folder is named (or when it cannot be), the home Trash is the one meant.
    const QString folder = m_blockedFolderPath.isEmpty() ? zavik::FreedesktopTrash::defaultHomeTrash() : m_blockedFolderPath;
    // The folder is passed as an argument, so each translation can place it where its sentence
    // needs it.
    return ZavikLocalizer::phrase(u"无法读取废纸篓文件夹 %@；倒垃圾后台策略需要读取它的权限。"_s, m_store->appLanguage(),
                                  {folder});
}

void TrashCleanupPresentation::openBlockedTrashFolder()
{
    if (!m_store || !m_openFolder) return;
    // The same choice as in accessWarningMessage, so the button opens the place the warning speaks
    // of.
    const QString folder = m_blockedFolderPath.isEmpty() ? zavik::FreedesktopTrash::defaultHomeTrash() : m_blockedFolderPath;
    // The parent is opened because the Trash folder itself cannot be read: for
    // /media/disk/.Trash-1000 that is /media/disk. path works on the text alone and needs no
    // access to the folder.
    m_openFolder(QUrl::fromLocalFile(QFileInfo(folder).path()));
}

QVariantMap TrashCleanupPresentation::texts() const
{
    return {
        {u"title"_s, phrase(u"倒垃圾"_s)},
        {u"closeHelp"_s, phrase(u"关闭"_s)},
        {u"accessTitle"_s, phrase(u"无法读取废纸篓"_s)},
        {u"accessButton"_s, phrase(u"打开所在文件夹"_s)},
        {u"retentionTitle"_s, phrase(u"超过保留期"_s)},
        {u"retentionDetail"_s, phrase(u"删除在废纸篓中停留超过指定时间的项目。"_s)},
        {u"sizeTitle"_s, phrase(u"保持废纸篓低于"_s)},
        {u"sizeDetail"_s, phrase(u"当废纸篓超过上限时，优先清理更早放入的项目。"_s)},
        {u"oversizedTitle"_s, phrase(u"超大项目"_s)},
        {u"oversizedDetail"_s, phrase(u"大于废纸篓上限的单个项目可以保留，也可以立即纳入清理。"_s)},
        {u"appSweepTitle"_s, phrase(u"启用应用清扫"_s)},
        {u"appSweepDetail"_s, phrase(u"当应用被丢进废纸篓后，应用清扫会提示你一并清理该应用的支持文件。"_s)},
        {u"diskImageTitle"_s, phrase(u"自动推出磁盘映像"_s)},
        {u"diskImageDetail"_s,
         phrase(u"挂载 5 分钟后自动安全推出未被占用的只读 DMG 和 ISO；不会处理移动硬盘、U 盘或可写映像。"_s)},
        {u"emptyFolderTitle"_s, phrase(u"空文件夹清理"_s)},
        {u"emptyFolderDetail"_s, phrase(u"手动选择范围，扫描后确认需要移到废纸篓的空文件夹。"_s)},
        {u"scan"_s, phrase(u"扫描…"_s)},
    };
}

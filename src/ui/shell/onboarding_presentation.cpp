/*
 * Drives a setup of four steps and supplies its folder list and texts. Steps change through
 * setStep, which keeps them in range, while goForward also holds the user on the permission step
 * until the store reports access. Store signals are relayed so that bindings read access, folders
 * and texts again. Folders from the chooser go one by one through addChosenFolder to the store,
 * and appear in the list once the store reports a change. The texts depend on language, cleanup
 * policy and whether there is a tray.
 */
#include "ui/shell/onboarding_presentation.h"

#include "model/path_components.h"
#include "model/zavik_localizer.h"
#include "store/when_finished.h"
#include "ui/shell/desktop_tray.h"
#include "ui/shell/system_dialogs_singleton.h"

#include <algorithm>

namespace {

// The last step's lines that would point at a tray: where the quick actions are and how to come back instead.
void sayWhereZavikStaysWithoutATray(QVariantMap &texts, ZavikLanguage language)
{
    // insert replaces the value under an existing key, so this must run after the general texts
    // are in the map.
    texts.insert(QStringLiteral("readyDetail"),
                 ZavikLocalizer::phrase(
                     QStringLiteral("今后可以用窗口左上角的按钮快速暂停整理、撤销操作或退出 Zavik。"), language));
    texts.insert(QStringLiteral("menuBarPill"),
                 ZavikLocalizer::phrase(QStringLiteral("关闭窗口后，可从应用启动器再次打开 Zavik"), language));
}

// Gives the untranslated phrase, which the localizer takes as its source; the %d stands for the
// number passed along with it.
QString retentionPhrase(TrashRetentionUnit unit)
{
    switch (unit) {
    case TrashRetentionUnit::hour:
        return QStringLiteral("%d 小时");
    case TrashRetentionUnit::day:
        return QStringLiteral("%d 天");
    case TrashRetentionUnit::week:
        return QStringLiteral("%d 周");
    case TrashRetentionUnit::month:
        return QStringLiteral("%d 个月");
    case TrashRetentionUnit::year:
        return QStringLiteral("%d 年");
    }
    // Reached only by a value outside the enumerators, which is then counted in days.
    return QStringLiteral("%d 天");
}

// The automatic Trash clean-up starts once the onboarding is through: its last step says what will go and
// where the policy is changed. Nothing while the age rule is off.
QString trashRetentionNotice(const CleanupPolicy &policy, ZavikLanguage language)
{
    if (!policy.trashDeleteOlderThanEnabled) return {};
    // A negative age is shown as 0. An age of 30 with the unit day passes "%d 天" with the argument
    // 30.
    const QString period = ZavikLocalizer::phrase(retentionPhrase(policy.trashMinimumAgeUnit), language,
                                                  {std::max<qint64>(0, policy.trashMinimumAgeValue)});
    const QString place = ZavikLocalizer::menuPath({ZavikLocalizer::text(ZavikLocalizationKey::rules, language),
                                                    ZavikLocalizer::phrase(QStringLiteral("更多操作"), language),
                                                    ZavikLocalizer::phrase(QStringLiteral("倒垃圾"), language)});
    // The arguments follow the order of the placeholders: the period first, then the menu path.
    return ZavikLocalizer::phrase(QStringLiteral("在废纸篓中停留超过 %@ 的项目会被自动永久删除。可在“%@”中更改。"),
                                  language, {period, place});
}

} // namespace

OnboardingPresentation::OnboardingPresentation(QObject *parent)
    : QObject(parent)
{
}

void OnboardingPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::hasFullDiskAccessChanged, this, &OnboardingPresentation::accessChanged);
        connect(m_store, &ZavikStore::foldersChanged, this, &OnboardingPresentation::foldersChanged);
        connect(m_store, &ZavikStore::appLanguageChanged, this, &OnboardingPresentation::textsChanged);
        // The retention notice is part of the texts, so a new policy means reading them again.
        connect(m_store, &ZavikStore::cleanupPolicyChanged, this, &OnboardingPresentation::textsChanged);
    }
    Q_EMIT storeChanged();
    Q_EMIT accessChanged();
    Q_EMIT foldersChanged();
    Q_EMIT textsChanged();
}

void OnboardingPresentation::setStep(int step)
{
    // Clamping comes before the comparison: 7 becomes 3, and on the last step that changes nothing
    // and emits nothing.
    step = std::clamp(step, int(Welcome), int(Completion));
    if (m_step == step) return;
    m_step = step;
    Q_EMIT stepChanged();
}

QVariantList OnboardingPresentation::folders() const
{
    QVariantList listed;
    if (!m_store) return listed;
    for (const MonitoredFolder &folder : m_store->folders()) {
        // Skipped before the count, so a disabled folder does not use up one of the four places.
        if (!folder.isEnabled) continue;
        const QString path = folder.url.isLocalFile() ? folder.url.toLocalFile() : folder.url.toString();
        listed.append(QVariantMap{{QStringLiteral("id"), folder.id.toString(QUuid::WithoutBraces)},
                                  {QStringLiteral("name"), zavik::displayedName(path)},
                                  {QStringLiteral("isLast"), false}});
        if (listed.size() == 4) break;
    }
    if (!listed.isEmpty()) {
        // The last entry is known only after the loop, which can end early at four or run out of
        // folders. The map taken from the list is a copy, so it has to be written back.
        QVariantMap last = listed.last().toMap();
        last[QStringLiteral("isLast")] = true;
        listed.last() = last;
    }
    return listed;
}

QVariantMap OnboardingPresentation::texts() const
{
    const ZavikLanguage language = m_store ? m_store->appLanguage() : ZavikLanguage::system;
    QVariantMap texts;
    // Each row pairs the key under which the text is looked up with the source phrase to
    // translate.
    const std::pair<const char *, const char16_t *> rows[] = {
        {"tagline", u"让文件整理在后台安静发生。"},
        {"monitoringTitle", u"持续监控"},
        {"monitoringDetail", u"自动发现桌面、下载与文稿中的变化"},
        {"rulesTitle", u"规则整理"},
        {"rulesDetail", u"按你的规则归档、重命名并保持整洁"},
        {"undoTitle", u"随时可撤销"},
        {"undoDetail", u"重要操作留下记录，需要时可以恢复"},
        {"startSetup", u"开始设置"},
        {"permissionTitle", u"授予文件访问权限"},
        {"permissionDetail", u"Zavik 需要完全磁盘访问权限，才能可靠地读取并整理你选择的文件夹。"},
        {"cardTitle", u"完全磁盘访问"},
        {"cardDetail", u"仅在本机处理文件，不会上传文件内容。"},
        {"checkPermission", u"检查权限"},
        {"continue", u"继续"},
        {"permissionHint", u"授权后回到这里，Zavik 会自动检查状态。"},
        {"foldersTitle", u"选择要照看的文件夹"},
        {"foldersDetail", u"你可以从常用位置开始，之后随时在 Zavik 中增减。"},
        {"addFolder", u"添加其他文件夹…"},
        {"addPrompt", u"添加"},
        {"readyTitle", u"Zavik 已准备好"},
        {"readyDetail", u"今后可以从菜单栏中的 Zavik 图标快速暂停整理、撤销操作或打开完整窗口。"},
        {"menuBarPill", u"Zavik 会在菜单栏中保持可用"},
        {"enter", u"进入 Zavik"},
    };
    for (const auto &[role, source] : rows)
        texts.insert(QString::fromLatin1(role), ZavikLocalizer::phrase(QString::fromUtf16(source), language));
    // Has to follow the loop, which would otherwise put the tray wording back.
    if (!DesktopTray::isShown()) sayWhereZavikStaysWithoutATray(texts, language);
    // The key is always present, with an empty text while the age rule is off. Without a store the
    // default policy decides.
    texts.insert(QStringLiteral("trashRetention"),
                 trashRetentionNotice(m_store ? m_store->cleanupPolicy() : CleanupPolicy::defaultPolicy(), language));
    return texts;
}

QString OnboardingPresentation::completionPillSymbol() const
{
    return DesktopTray::isShown() ? QStringLiteral("MenuBarIconOpen") : QStringLiteral("app");
}

void OnboardingPresentation::goForward()
{
    if (m_step == Completion) return;
    // Without access the step stays at Permission; with it, step 1 becomes 2.
    if (m_step == Permission && !hasFullDiskAccess()) return;
    setStep(m_step + 1);
}

void OnboardingPresentation::goBack()
{
    if (canGoBack()) setStep(m_step - 1);
}

void OnboardingPresentation::refreshAccess()
{
    if (m_store) m_store->refreshFullDiskAccessStatus();
}

void OnboardingPresentation::noteWindowActive(bool active)
{
    const std::optional<bool> before = std::exchange(m_windowActive, active);
    // The first report only sets the starting state. Access is checked again when a window known
    // to be inactive becomes active.
    if (before && !*before && active) refreshAccess();
}

void OnboardingPresentation::addChosenFolder(const QUrl &url)
{
    // The store is tested here as well because it can go away while the chooser is open; m_store
    // is then null and the pick is dropped.
    if (m_store && url.isValid() && !url.isEmpty()) m_calls.addFolder(*m_store, url);
}

void OnboardingPresentation::chooseFolders()
{
    SystemDialogs *dialogs = SystemDialogsSingleton::instance();
    if (!m_store || !dialogs) return;
    SystemDialogRequest request;
    // Taken from texts so that the button follows the store's language.
    request.acceptLabel = texts().value(QStringLiteral("addPrompt")).toString();
    zavik::whenFinished(this, dialogs->chooseFolders(request), [this](const std::optional<QStringList> &paths) {
        // A cancelled chooser gives no list; the empty one used instead makes the loop do nothing.
        for (const QString &path : paths.value_or(QStringList()))
            addChosenFolder(QUrl::fromLocalFile(path));
    });
}

// The layers over the rules page: which panel is open, and the folder choosers that feed them.

#include "ui/rules_page_controller.h"

#include "model/record_coding.h"
#include "model/zavik_localizer.h"
#include "ui/guarded_continuation.h"

// Opens and closes the panels laid over the rules page and turns the user's folder picks into
// store calls. The controller keeps its own flags for the rule health and folder panels and an
// optional scan root for the empty-folder panel, and emits layersChanged when one of them changes;
// whether the Trash panel is open is kept in the store. The folder choosers share chooseFolder,
// which runs their callback once an answer with a path arrives.
void RulesPageController::inspectRuleHealth()
{
    if (!m_store || m_isRuleHealthPresented) return;
    m_isRuleHealthPresented = true;
    Q_EMIT layersChanged();
}

void RulesPageController::closeRuleHealthPresentation()
{
    if (!m_isRuleHealthPresented) return;
    m_isRuleHealthPresented = false;
    Q_EMIT layersChanged();
}

void RulesPageController::pickMonitoredFolder()
{
    if (!m_store) return;
    // With no folder to list, the chooser opens at once and the panel flag stays false.
    if (m_store->folders().isEmpty()) return chooseMonitoredFolders();
    if (m_isFolderPanelPresented) return;
    m_isFolderPanelPresented = true;
    Q_EMIT layersChanged();
}

void RulesPageController::closeFolderPanel()
{
    if (!m_isFolderPanelPresented) return;
    m_isFolderPanelPresented = false;
    Q_EMIT layersChanged();
}

void RulesPageController::chooseFolder(const QString &title, const QString &acceptLabel,
                                       std::function<void(const QUrl &)> onChosen)
{
    SystemDialogs *shownBy = dialogs();
    if (!m_store || !shownBy) return;
    SystemDialogRequest request;
    request.title = title;
    request.acceptLabel = acceptLabel;
    whenAnswered(shownBy->chooseFolder(request), this, [this, onChosen = std::move(onChosen)](const std::optional<QString> &path) {
        // An answer without a path changes nothing. The store is tested again because the answer
        // comes later, and the callbacks use m_store without a test of their own.
        if (path && m_store) onChosen(QUrl::fromLocalFile(*path));
    });
}

void RulesPageController::chooseMonitoredFolders()
{
    // This prompt has no translations: it reads as written in every language.
    chooseFolder(QStringLiteral("选择需要自动监控和执行规则的文件夹。支持下载、桌面以及任意子目录。"),
                 phrase(QStringLiteral("选择文件夹")), [this](const QUrl &folder) { m_store->addFolder(folder); });
}

void RulesPageController::chooseFolderWhitelist()
{
    chooseFolder(phrase(QStringLiteral("选择不参与任何规则、Dry Run 或后台自动整理的文件夹。")),
                 phrase(QStringLiteral("添加白名单")), [this](const QUrl &folder) { m_store->addFolderWhitelist({folder}); });
}

void RulesPageController::chooseEmptyFolderScanRoots()
{
    chooseFolder(phrase(QStringLiteral("选择需要检查的文件夹。Zavik 只会列出其内部完全为空的子文件夹。")),
                 phrase(QStringLiteral("扫描空文件夹")), [this](const QUrl &root) {
                     // One step: the empty-folder panel takes the Trash panel's place.
                     m_store->setIsTrashPanelPresented(false);
                     // Holding a value is what marks this panel as open; closeEmptyFolderPanel
                     // resets it. A new pick replaces the earlier root.
                     m_emptyFolderScanRoots = QList<QUrl>{root};
                     Q_EMIT layersChanged();
                 });
}

void RulesPageController::closeEmptyFolderPanel()
{
    if (!m_emptyFolderScanRoots) return;
    m_emptyFolderScanRoots.reset();
    Q_EMIT layersChanged();
}

void RulesPageController::showTrashPanel()
{
    if (!m_store) return;
    // The panel is marked open before the refresh starts, so it need not wait for the records.
    m_store->setIsTrashPanelPresented(true);
    refreshTrashRecordsForPanel();
}

void RulesPageController::refreshTrashRecordsForPanel()
{
    if (!m_store) return;
    // Raised before the call and lowered in its continuation, with a signal each time.
    m_isTrashScanRefreshing = true;
    Q_EMIT layersChanged();
    whenAnswered(m_calls.refreshTrashRecordsForPanel(*m_store), this, [this] {
        m_isTrashScanRefreshing = false;
        Q_EMIT layersChanged();
    });
}

void RulesPageController::closeTrashPanel()
{
    if (m_store) m_store->setIsTrashPanelPresented(false);
}

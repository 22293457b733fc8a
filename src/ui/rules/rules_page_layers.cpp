// The layers over the rules page: which panel is open, and the folder choosers that feed them.

#include "ui/rules/rules_page_controller.h"

#include "model/record_coding.h"
#include "model/zavik_localizer.h"
#include "store/when_finished.h"

// The one place that changes the panel's state, so that the signals match it. Opening or closing
// sends both; moving from checking to results while open sends ruleHealthChanged alone, and an
// equal value sends nothing.
void RulesPageController::setRuleHealthPresentation(std::optional<RuleHealthPresentation> presentation)
{
    if (m_ruleHealthPresentation == presentation) return;
    // Read before the assignment below, which would otherwise hide whether the panel had just
    // opened or closed.
    const bool wasPresented = m_ruleHealthPresentation.has_value();
    m_ruleHealthPresentation = std::move(presentation);
    if (wasPresented != m_ruleHealthPresentation.has_value()) Q_EMIT layersChanged();
    Q_EMIT ruleHealthChanged();
}

void RulesPageController::inspectRuleHealth()
{
    if (!m_store) return;
    // A fresh id marks each check. If check A is followed by B, A's reports arrive while the panel
    // holds B's id and are dropped.
    const QUuid check = QUuid::createUuid();
    // No reports yet means the checking state, which also clears the results of an earlier check
    // from the panel.
    setRuleHealthPresentation(RuleHealthPresentation{check, std::nullopt});
    zavik::whenFinished(this, m_calls.inspectRuleHealth(*m_store), [this, check](QList<RuleHealthReport> reports) {
        // Closed meanwhile, or a newer check took over: that one fills the panel.
        if (!m_ruleHealthPresentation || m_ruleHealthPresentation->id != check) return;
        setRuleHealthPresentation(RuleHealthPresentation{check, std::move(reports)});
    });
}

void RulesPageController::closeRuleHealthPresentation()
{
    setRuleHealthPresentation(std::nullopt);
}

QVariantMap RulesPageController::ruleHealth() const
{
    if (!m_ruleHealthPresentation) return {};
    // Built in the current language at each read; setStore ties the language signal to
    // ruleHealthChanged, so an open panel is read again after a switch.
    return m_ruleHealthPresentation->values(m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void RulesPageController::pickMonitoredFolder()
{
    if (!m_store) return;
    if (m_store->folders().isEmpty()) return chooseMonitoredFolders();
    // Already open: return without signalling, as nothing has changed.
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

// The shared path of the three choosers. It returns at once; onChosen runs later, and then with at
// least one folder and a live store, which lets the callbacks use m_store straight away.
void RulesPageController::chooseFolders(const QString &title, const QString &acceptLabel,
                                        std::function<void(const QList<QUrl> &)> onChosen)
{
    SystemDialogs *shownBy = dialogs();
    if (!m_store || !shownBy) return;
    SystemDialogRequest request;
    request.title = title;
    request.acceptLabel = acceptLabel;
    zavik::whenFinished(this, shownBy->chooseFolders(request),
                        [this, onChosen = std::move(onChosen)](const std::optional<QStringList> &paths) {
                            // No paths or an empty list ends it here. The store is tested again
                            // because it may have gone while the chooser was open.
                            if (!paths || paths->isEmpty() || !m_store) return;
                            QList<QUrl> folders;
                            for (const QString &path : *paths)
                                folders.append(QUrl::fromLocalFile(path));
                            onChosen(folders);
                        });
}

void RulesPageController::chooseMonitoredFolders()
{
    chooseFolders(phrase(QStringLiteral("选择需要自动监控和执行规则的文件夹。支持下载、桌面以及任意子目录。")),
                  phrase(QStringLiteral("选择文件夹")), [this](const QList<QUrl> &folders) {
                      // Each on its own, in the chooser's order; the status line keeps the last one's text.
                      for (const QUrl &folder : folders)
                          if (m_store) m_store->addFolder(folder);
                  });
}

void RulesPageController::chooseFolderWhitelist()
{
    // Hands over the whole selection in one call, unlike the watched folders, which are added one
    // by one.
    chooseFolders(phrase(QStringLiteral("选择不参与任何规则、Dry Run 或后台自动整理的文件夹。")),
                  phrase(QStringLiteral("添加白名单")),
                  [this](const QList<QUrl> &folders) { m_store->addFolderWhitelist(folders); });
}

void RulesPageController::chooseEmptyFolderScanRoots()
{
    chooseFolders(phrase(QStringLiteral("选择需要检查的文件夹。Zavik 只会列出其内部完全为空的子文件夹。")),
                  phrase(QStringLiteral("扫描空文件夹")), [this](const QList<QUrl> &roots) {
                      // One step: the empty-folder panel takes the Trash panel's place.
                      m_store->setIsTrashPanelPresented(false);
                      // Holding a value is what marks this panel as open; there is no separate
                      // flag. The Trash panel's flag lives in the store, so the two are switched
                      // separately.
                      m_emptyFolderScanRoots = roots;
                      Q_EMIT layersChanged();
                  });
}

void RulesPageController::closeEmptyFolderPanel()
{
    if (!m_emptyFolderScanRoots) return;
    // Closes the panel and forgets its roots together, so a later opening needs a new choice.
    m_emptyFolderScanRoots.reset();
    Q_EMIT layersChanged();
}

void RulesPageController::showTrashPanel()
{
    if (!m_store) return;
    m_store->setIsTrashPanelPresented(true);
    // Runs after the panel is marked open. If a page-started refresh is still going, this opens
    // the panel and leaves that one to finish.
    refreshTrashRecordsForPanel();
}

void RulesPageController::refreshTrashRecordsForPanel()
{
    // One page-started refresh at a time; refreshes started elsewhere are the store's to supersede.
    if (!m_store || m_isTrashScanRefreshing) return;
    // Set before the refresh starts, so a second request meanwhile returns at the test above; the
    // callback clears it.
    m_isTrashScanRefreshing = true;
    Q_EMIT layersChanged();
    zavik::whenFinished(this, m_calls.refreshTrashRecordsForPanel(*m_store), [this] {
        m_isTrashScanRefreshing = false;
        Q_EMIT layersChanged();
    });
}

// Does not stop a running refresh; m_isTrashScanRefreshing stays set until that finishes.
void RulesPageController::closeTrashPanel()
{
    if (m_store) m_store->setIsTrashPanelPresented(false);
}

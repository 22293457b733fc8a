/*
 * Lets the user pick the shared folder and show, copy or enter the sync code. The store holds the
 * folder, the code and the refusal; this class holds only the view's state: the code on show,
 * whether the entry is open, and the draft with its edited mark. The getters work out their text
 * from both at each read, so changes to that state end in a signal that makes QML read again.
 */
#include "model/zavik_localizer.h"
#include "store/when_finished.h"
#include "ui/shell/settings_presentation.h"
#include "ui/shell/system_dialogs_singleton.h"

#include <QClipboard>
#include <QGuiApplication>

// The rows under the rule-sync switch: where the rules are shared, and the code that lets another
// computer share them.

QString SettingsPresentation::ruleSyncFolderDetail() const
{
    if (!m_store) return {};
    const QString path = m_store->ruleSyncFolderPath();
    return path.isEmpty() ? phrase(u"选择一个由同步软件保持一致的文件夹。") : path;
}

bool SettingsPresentation::ruleSyncCodeCanShow() const
{
    return m_store && m_store->ruleSyncConfiguration().hasCompletedInitialMerge;
}

QString SettingsPresentation::ruleSyncCodeDetail() const
{
    // A code on show is a copy held here, so it wins over both hints until it is toggled away or
    // closed.
    if (m_shownRuleSyncCode) return *m_shownRuleSyncCode;
    return ruleSyncCodeCanShow() ? phrase(u"在其他电脑上输入此同步码，即可共享规则。")
                                 : phrase(u"首次上传后才会有同步码。");
}

QString SettingsPresentation::ruleSyncCodeError() const
{
    // A refusal speaks of the code that was used: once the user edits it, it no longer applies.
    return m_store && m_isEnteringRuleSyncCode && !m_ruleSyncCodeEditedSinceUse ? m_store->ruleSyncCodeError()
                                                                                 : QString();
}

void SettingsPresentation::chooseRuleSyncFolder()
{
    SystemDialogs *dialogs = SystemDialogsSingleton::instance();
    if (!m_store || !dialogs) return;
    SystemDialogRequest request;
    request.title = phrase(u"选择一个由同步软件保持一致的文件夹。");
    request.acceptLabel = phrase(u"选择");
    const QString current = m_store->ruleSyncFolderPath();
    if (!current.isEmpty()) request.startFolder = QUrl::fromLocalFile(current);
    // The answer arrives after this method has returned, so m_store is tested again: the QPointer
    // turns null if the store is destroyed while the dialog is open. A cancel gives no path and
    // leaves the folder as it was.
    zavik::whenFinished(this, dialogs->chooseFolder(request), [this](const std::optional<QString> &path) {
        if (path && m_store) m_store->chooseRuleSyncFolder(*path);
    });
}

void SettingsPresentation::toggleRuleSyncCode()
{
    if (!m_store) return;
    if (m_shownRuleSyncCode)
        m_shownRuleSyncCode.reset();
    else if (ruleSyncCodeCanShow())
        m_shownRuleSyncCode = m_store->ruleSyncCode();
    Q_EMIT changed();
}

void SettingsPresentation::copyRuleSyncCode()
{
    // Copies the code on show without asking the store again, so the clipboard and the row agree.
    if (!m_store || !m_shownRuleSyncCode) return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(*m_shownRuleSyncCode);
    m_store->setStatusMessage(phrase(u"已拷贝同步码"));
}

void SettingsPresentation::setRuleSyncCodeEntryVisible(bool visible)
{
    if (m_isEnteringRuleSyncCode == visible) return;
    m_isEnteringRuleSyncCode = visible;
    // The flag is already false, so ruleSyncCodeError() is empty and the setter leaves sending
    // changed to the line below. Dropping a typed draft also marks it edited, which keeps an old
    // refusal from showing when the entry opens again.
    if (!visible) setRuleSyncCodeDraft(QString());
    Q_EMIT changed();
}

void SettingsPresentation::closeRuleSyncCode()
{
    m_shownRuleSyncCode.reset();
    m_isEnteringRuleSyncCode = false;
    setRuleSyncCodeDraft(QString());
    Q_EMIT changed();
}

void SettingsPresentation::setRuleSyncCodeDraft(const QString &code)
{
    if (m_ruleSyncCodeDraft == code) return;
    // Read before the mark is set, since setting it empties ruleSyncCodeError(). After a refusal
    // of "AB", typing "ABC" finds the refusal shown and sends changed to clear it; going on to
    // "ABCD" sends only ruleSyncCodeDraftChanged.
    const bool refusalShown = !ruleSyncCodeError().isEmpty();
    m_ruleSyncCodeDraft = code;
    m_ruleSyncCodeEditedSinceUse = true;
    Q_EMIT ruleSyncCodeDraftChanged();
    if (refusalShown) Q_EMIT changed();
}

void SettingsPresentation::useRuleSyncCode()
{
    if (!m_store || !ruleSyncCodeCanUse()) return;
    // The same refusal again leaves the store's error as it was: shown again all the same.
    m_ruleSyncCodeEditedSinceUse = false;
    // This method leaves the draft as typed, so a refused code can be corrected.
    m_store->enterRuleSyncCode(m_ruleSyncCodeDraft);
    Q_EMIT changed();
}

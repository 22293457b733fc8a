/*
 * Turns the text of a URL into a command, sorts its paths into those inside the watched folders
 * and those outside, and either runs it at once or parks it as a request. The first request in the
 * queue is the question on show, and the change signal goes out only when that first entry
 * changes. An answer takes it off and, if allowed, runs the command with both groups of paths.
 */
#include "store/zavik_store.h"

#include "model/navigation_types.h"
#include "model/zavik_localizer.h"

// A command from another program. It changes nothing outside the watched folders until the user has
// allowed exactly the paths it will use: the confirmation waits in the store for the views to answer,
// without a nested event loop, and later confirmations queue behind it in arrival order.

void ZavikStore::handleExternalURL(const QString &urlText)
{
    verifyStoreThread("handleExternalURL");
    const std::optional<FinderCommandBridge::Command> command = FinderCommandBridge::command(urlText);
    // Text that yields no command is dropped without a status message.
    if (!command) return;
    // Opening uses no paths, so it is done before they are sorted and never waits for an answer.
    // Without a section it falls back to the rules.
    if (command->action == FinderCommandBridge::Action::open) {
        setSelectedSection(visibleNavigationSection(command->section.value_or(AppSection::rules)));
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已通过 Finder 打开 Zavik"), m_appLanguage));
        return;
    }
    // The 0 is a placeholder: only a request that has to wait gets a number of its own.
    ExternalCommandRequest request{0, *command, classifyExternalPaths(command->urls, m_folders)};
    if (request.paths.outside.isEmpty()) {
        runExternalCommand(request.command, request.paths.inside);
        return;
    }
    request.id = ++m_lastExternalCommandRequestID;
    // Asked once, when the command comes: the question stays the same while it waits for an answer.
    request.outsideKinds = externalItemKinds(request.paths.outside);
    confirmExternalPaths(std::move(request));
}

void ZavikStore::confirmExternalPaths(ExternalCommandRequest request)
{
    verifyStoreThread("confirmExternalPaths");
    m_externalPathConfirmations.append(std::move(request));
    // A request that joins behind another leaves the question on show as it is, so there is
    // nothing to announce.
    if (m_externalPathConfirmations.size() == 1) Q_EMIT pendingExternalPathConfirmationChanged();
}

void ZavikStore::answerExternalPathConfirmation(int id, bool allowed)
{
    verifyStoreThread("answerExternalPathConfirmation");
    // Only the first request can be answered. With 4 and 5 waiting, a second answer to 4 finds 5
    // in front and does nothing, instead of settling a question the user has not seen.
    if (m_externalPathConfirmations.isEmpty() || m_externalPathConfirmations.first().id != id) return;
    // Taken off before the signal, so that views reading the pending question again get the next
    // one or none.
    const ExternalCommandRequest request = m_externalPathConfirmations.takeFirst();
    Q_EMIT pendingExternalPathConfirmationChanged();
    // A refusal drops the whole command, its paths inside the watched folders included.
    if (!allowed) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已取消处理外部传入的目录"), m_appLanguage));
        return;
    }
    runExternalCommand(request.command, request.paths.inside + request.paths.outside);
}

std::optional<ExternalPathConfirmation> ZavikStore::pendingExternalPathConfirmation() const
{
    if (m_externalPathConfirmations.isEmpty()) return std::nullopt;
    const ExternalCommandRequest &request = m_externalPathConfirmations.first();
    // Built anew on each call, so the wording follows the current language while the item kinds
    // stay those noted on arrival.
    return ExternalPathConfirmation::make(request.id, request.paths.outside, m_appLanguage, request.outsideKinds);
}

QVariant ZavikStore::pendingExternalPathConfirmationValue() const
{
    const std::optional<ExternalPathConfirmation> confirmation = pendingExternalPathConfirmation();
    // An invalid QVariant tells the views that there is nothing to ask.
    return confirmation ? QVariant(confirmation->toVariant()) : QVariant();
}

// Works on confirmedURLs alone. The command's own list may hold paths nobody has allowed, so it
// must not be read here.
void ZavikStore::runExternalCommand(const FinderCommandBridge::Command &command, const QList<QUrl> &confirmedURLs)
{
    verifyStoreThread("runExternalCommand");
    switch (command.action) {
    case FinderCommandBridge::Action::organize:
        stageFinderSelectionPlans(confirmedURLs);
        return;
    case FinderCommandBridge::Action::monitor: {
        // Counts only folders newly added: three passed in with two already watched gives 1, and 0
        // selects the other message.
        const int added = monitorDirectories(confirmedURLs);
        setSelectedSection(AppSection::rules);
        setStatusMessage(added != 0 ? ZavikLocalizer::phrase(QStringLiteral("已从 Finder 添加 %d 个监控目录"),
                                                             m_appLanguage, {added})
                                    : ZavikLocalizer::phrase(QStringLiteral("Finder 没有传入新的可监控目录"),
                                                             m_appLanguage));
        return;
    }
    case FinderCommandBridge::Action::scan:
        // Added before the scan starts, so that new folders are already in the list. The count
        // does not matter, as the scan runs even when nothing was added.
        monitorDirectories(confirmedURLs);
        setSelectedSection(AppSection::rules);
        scanAll(ScanTrigger::finder);
        return;
    // Already dealt with in handleExternalURL, which returns before it gets here.
    case FinderCommandBridge::Action::open:
        return;
    }
}

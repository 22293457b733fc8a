#pragma once

#include <QList>
#include <QString>

#include <optional>

class ZavikStore;

// The nine actions other programs and the desktop's launcher run on the running Zavik
// (`zavik --action NAME`). Each changes the store as its table row says and answers with one line in
// the store's language; none waits for the work it starts. Seven of them then bring Zavik forward.
namespace ZavikShortcutActions {

enum class Action {
    scanFolders,
    openReview,
    openRules,
    openHistory,
    openBackgroundLogs,
    startBackground,
    stopBackground,
    undoLatest,
    redoLatest,
};

const QList<Action> &allActions();
// The name given on the command line and in the desktop entry ("scan-folders").
QString name(Action action);
std::optional<Action> named(const QString &name);
// The title the launcher shows, as a source phrase.
QString titleSourcePhrase(Action action);
// Whether running the action opens Zavik (its main window at the page the action chose); starting and
// stopping background work stay windowless.
bool opensApplication(Action action);

// Runs the action on the store's thread and returns its reply.
QString perform(ZavikStore &store, Action action);

} // namespace ZavikShortcutActions

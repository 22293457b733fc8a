/*
 * Defines the named actions that can be run from outside the window, and runs them against the
 * store. One table holds each action's name, title and whether it opens the application, and the
 * lookups all read from it. A caller resolves a name to an action, performs it to get a localized
 * reply, and then asks whether the main window should follow.
 */
#include "app/zavik_shortcut_actions.h"

#include "model/undoable_logs.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <algorithm>

namespace ZavikShortcutActions {

namespace {

// One action's fixed data. The name is the ASCII word matched on the command line, while the title
// is a source phrase still to be localized.
struct ActionRow {
    Action action;
    const char *name;
    const char16_t *title;
    // Brings Zavik forward when run, as a launcher entry opens its program.
    bool opensApplication;
};

// The rows must stand in the order of the Action values, because row() uses the value as an index.
// A new action needs its row at the matching place, or names and titles shift to the wrong action.
constexpr ActionRow rows[] = {
    {Action::scanFolders, "scan-folders", u"扫描 Zavik 文件夹", true},
    {Action::openReview, "open-review", u"打开 Zavik 整理复查", true},
    {Action::openRules, "open-rules", u"打开 Zavik 整理规则", true},
    {Action::openHistory, "open-history", u"打开 Zavik 整理历史", true},
    {Action::openBackgroundLogs, "open-background-logs", u"打开 Zavik 后台日志", true},
    {Action::startBackground, "start-background", u"启动 Zavik 后台运行", false},
    {Action::stopBackground, "stop-background", u"停止 Zavik 后台运行", false},
    {Action::undoLatest, "undo-latest", u"撤销 Zavik 最近整理", true},
    {Action::redoLatest, "redo-latest", u"重做 Zavik 最近整理", true},
};

// Does no range check: the value must be one that has a row in the table.
const ActionRow &row(Action action)
{
    return rows[static_cast<int>(action)];
}

// The effect of the action; the source phrase of its reply.
QString carryOut(ZavikStore &store, Action action)
{
    switch (action) {
    case Action::scanFolders:
        store.setSelectedSection(AppSection::rules);
        // The page is chosen before the scan starts, so the window opened afterwards shows the
        // rules.
        store.scanAll(ScanTrigger::shortcuts);
        return QStringLiteral("Zavik 已开始扫描已启用的文件夹。");
    case Action::openReview:
        store.setSelectedSection(AppSection::organize);
        return QStringLiteral("已打开 Zavik 整理复查。");
    case Action::openRules:
        store.setSelectedSection(AppSection::rules);
        return QStringLiteral("已打开 Zavik 整理规则。");
    case Action::openHistory:
        store.setSelectedSection(AppSection::history);
        // The history filter is left as it was, unlike in the background logs action, which sets
        // it.
        store.setStatusDashboardTab(StatusDashboardTab::history);
        return QStringLiteral("已打开 Zavik 整理历史。");
    case Action::openBackgroundLogs:
        store.setSelectedSection(AppSection::history);
        store.setStatusDashboardTab(StatusDashboardTab::history);
        store.setHistoryFilter(OperationHistoryFilter::background);
        return QStringLiteral("已打开 Zavik 后台日志。");
    case Action::startBackground: {
        // Read before the call, which may change the state; the reply depends on whether there was
        // anything to start.
        const bool wasRunning = store.isBackgroundAutomationRunning();
        store.startBackgroundAutomation();
        return wasRunning ? QStringLiteral("Zavik 后台运行已经处于启动状态。") : QStringLiteral("Zavik 后台运行已启动。");
    }
    case Action::stopBackground: {
        const bool wasRunning = store.isBackgroundAutomationRunning();
        store.stopBackgroundAutomation();
        return wasRunning ? QStringLiteral("Zavik 后台运行已停止。") : QStringLiteral("Zavik 后台运行已经处于停止状态。");
    }
    case Action::undoLatest: {
        const QList<OperationLog> &logs = store.logs();
        // With nothing to undo the store is left alone and the reply says so. The action still
        // counts as one that opens the application.
        if (!hasUndoableLog(logs)) return QStringLiteral("Zavik 当前没有可撤销的整理。");
        store.undoLast();
        return QStringLiteral("Zavik 已开始撤销最近整理。");
    }
    case Action::redoLatest: {
        const QList<OperationLog> &logs = store.logs();
        // One log that can be redone is enough, wherever it stands in the list; an empty list
        // gives the same reply as one without any.
        if (std::none_of(logs.cbegin(), logs.cend(), [](const OperationLog &log) { return log.canRedo; }))
            return QStringLiteral("Zavik 当前没有可重做的整理。");
        store.redoLast();
        return QStringLiteral("Zavik 已开始重做最近整理。");
    }
    }
    // Reached only by a value outside the cases above, which gives an empty phrase.
    return {};
}

} // namespace

const QList<Action> &allActions()
{
    // Built once, on the first call, in table order, so the returned reference stays valid for
    // later callers.
    static const QList<Action> actions = [] {
        QList<Action> list;
        for (const ActionRow &entry : rows)
            list.append(entry.action);
        return list;
    }();
    return actions;
}

QString name(Action action)
{
    return QString::fromLatin1(row(action).name);
}

// The match is exact and case-sensitive: `undo-latest` is found, `Undo-Latest` and an empty name
// give none.
std::optional<Action> named(const QString &name)
{
    for (const ActionRow &entry : rows)
        if (name == QLatin1String(entry.name)) return entry.action;
    return std::nullopt;
}

QString titleSourcePhrase(Action action)
{
    return QString::fromUtf16(row(action).title);
}

bool opensApplication(Action action)
{
    return row(action).opensApplication;
}

QString perform(ZavikStore &store, Action action)
{
    const QString reply = carryOut(store, action);
    // Read after the effect: the language is the store's at the moment of answering.
    return ZavikLocalizer::phrase(reply, store.appLanguage());
}

} // namespace ZavikShortcutActions

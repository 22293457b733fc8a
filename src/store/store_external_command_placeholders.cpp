#include "store/store_external_command_placeholders.h"
#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <QLoggingCategory>

// Stand-ins for operations that other features own. Each does nothing but note its call, so that the
// external commands and actions can be wired and tested now; the real operations replace this file.

Q_LOGGING_CATEGORY(lcExternalCommandPlaceholders, "cc.vessam.zavik.ExternalCommands")

namespace {

QStringList &placeholderCalls()
{
    static QStringList calls;
    return calls;
}

void note(const char *operation, const QStringList &arguments = {})
{
    const QString call = QString::fromLatin1(operation) + QLatin1Char('(') + arguments.join(QLatin1Char(',')) +
                         QLatin1Char(')');
    qCInfo(lcExternalCommandPlaceholders) << "not built yet:" << operation;
    placeholderCalls().append(call);
}

} // namespace

QStringList takeExternalCommandPlaceholderCalls()
{
    return std::exchange(placeholderCalls(), {});
}

void ZavikStore::startBackgroundAutomation()
{
    verifyStoreThread("startBackgroundAutomation");
    note("startBackgroundAutomation");
}

void ZavikStore::stopBackgroundAutomation()
{
    verifyStoreThread("stopBackgroundAutomation");
    note("stopBackgroundAutomation");
}

void ZavikStore::undoLast()
{
    verifyStoreThread("undoLast");
    note("undoLast");
}

void ZavikStore::redoLast()
{
    verifyStoreThread("redoLast");
    note("redoLast");
}

/*
 * Works out what the arguments of a `zavik` process ask for and carries that request to the
 * running instance. The arguments become one InstanceRequest, which forward sends over the
 * instance channel, turning the outcome into printed text and an exit status. The text for an
 * unknown action is built here too, and the application delegate sends it back as its reply.
 */
#include "app/zavik_command_line.h"

#include "app/zavik_shortcut_actions.h"
#include "model/zavik_localizer.h"

namespace ZavikCommandLine {

InstanceRequest request(const QStringList &arguments, const QString &startupToken)
{
    static const QString actionOption = QStringLiteral("--action");
    InstanceRequest result;
    result.startupToken = startupToken;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The `=` belongs to the prefix, so an option such as `--actions` does not match.
        if (argument == actionOption || argument.startsWith(actionOption + QLatin1Char('='))) {
            result.kind = InstanceRequest::Kind::action;
            // A trailing `--action` gives an empty name, as value() returns an empty string past
            // the end. For `--action=undo-latest` the first 9 characters are skipped, leaving
            // `undo-latest`.
            result.value = argument == actionOption ? arguments.value(i + 1)
                                                     : argument.mid(actionOption.size() + 1);
            return result;
        }
    }
    // Reached only when no argument names an action, so an action wins over a URL even when the
    // URL comes first.
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-'))) continue;
        result.kind = InstanceRequest::Kind::url;
        result.value = argument;
        return result;
    }
    return result;
}

QString startupToken()
{
    return InstanceRequest::launcherStartupToken();
}

int forward(const InstanceRequest &request, const QString &directory, std::chrono::milliseconds wait,
            QTextStream &out, QTextStream &err)
{
    const std::expected<QString, InstanceChannelError> reply = InstanceChannel::send(request, directory, wait);
    if (!reply) {
        err << ZavikLocalizer::phrase(QStringLiteral("Zavik 没有回应，请稍后再试。"), ZavikLanguage::system) << '\n';
        return 1;
    }
    // An empty reply is still a success: nothing is printed, not even a line break.
    if (!reply->isEmpty()) out << *reply << '\n';
    return 0;
}

QString unknownActionText(const QString &name)
{
    QString text = ZavikLocalizer::phrase(QStringLiteral("未知的操作“%@”。可用的操作："), ZavikLanguage::system, {name});
    for (ZavikShortcutActions::Action action : ZavikShortcutActions::allActions())
        text += QLatin1Char('\n') + ZavikShortcutActions::name(action);
    return text;
}

} // namespace ZavikCommandLine

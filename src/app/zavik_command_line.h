#pragma once

#include "channel/instance_channel.h"
#include "channel/instance_request.h"

#include <QStringList>
#include <QTextStream>

#include <chrono>

// What the arguments of `zavik` ask of the running instance, and the second process's side of it.
namespace ZavikCommandLine {

// `--action NAME` (or `--action=NAME`), else the first argument that is no option (a URL), else a plain
// reopen. Launch flags (other "--" arguments) are not requests.
InstanceRequest request(const QStringList &arguments, const QString &startupToken);
// The activation token the launcher handed this process, if any.
QString startupToken();

// Hands the request to the instance and prints its reply; the process's exit status (0, or 1 when no
// instance answered).
int forward(const InstanceRequest &request, const QString &directory, std::chrono::milliseconds wait,
            QTextStream &out, QTextStream &err);

// The text for an action name that is none of the nine, listing them; exit status 2 goes with it.
QString unknownActionText(const QString &name);
constexpr int unknownActionStatus = 2;

} // namespace ZavikCommandLine

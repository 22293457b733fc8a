// `zavik-share`: file managers start it with the chosen items; it hands them to Zavik as one organise
// command and exits. No window, no state of its own.

#include "channel/instance_channel.h"
#include "channel/instance_request.h"
#include "share/share_request_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Started from the home folder: a Zavik that inherited the shared folder as its working directory would
// keep that folder's volume busy for as long as it runs.
bool startDetached(const QString &program, const QStringList &arguments)
{
    return !program.isEmpty() && QProcess::startDetached(program, arguments, QDir::homePath());
}

// The `zavik` installed beside this program, else the one on the search path. Looked up by full path, so
// nothing in the working directory (the shared folder) can stand in for it.
QString zavikProgram()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zavik"));
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStandardPaths::findExecutable(QStringLiteral("zavik"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Every argument is an item, read before the application object exists, which would take some that
    // look like its own options out of the list.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zavik"));
    const ShareRequestHandler handler({
        QDir::currentPath(),
        InstanceChannel::defaultDirectory(),
        InstanceRequest::launcherStartupToken(),
        [](const QString &url) {
            return startDetached(QStandardPaths::findExecutable(QStringLiteral("xdg-open")), {url});
        },
        [] { return startDetached(zavikProgram(), {}); },
    });
    const std::expected<void, ShareError> handedOver = handler.beginRequest(arguments);
    if (handedOver) return 0;
    QTextStream(stderr) << handler.errorText(handedOver.error()) << '\n';
    return 1;
}

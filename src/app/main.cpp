// The program's entry as far as it is built: one running Zavik per user that takes URLs and actions
// from other `zavik` processes, and the confirmation window for paths from outside. The windows, tray
// and launch sequence join here with their features.

#include "app/instance_channel.h"
#include "app/zavik_command_line.h"
#include "app/zavik_shortcut_actions.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"
#include "ui/store_singleton.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QTextStream>
#include <QTimer>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

using namespace std::chrono_literals;

// A running instance answers at once; one started for an action first loads its state.
constexpr std::chrono::milliseconds runningInstanceWait = 5s;
constexpr std::chrono::milliseconds startingInstanceWait = 30s;

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int forward(int argc, char **argv, const InstanceRequest &request, const QString &directory,
            std::chrono::milliseconds wait)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return ZavikCommandLine::forward(request, directory, wait, out, err);
}

void wireChannel(InstanceChannel &channel, ZavikStore &store)
{
    QObject::connect(&channel, &InstanceChannel::urlReceived, &store,
                     [&store](const QString &url) { store.handleExternalURL(url); });
    QObject::connect(&channel, &InstanceChannel::actionRequested, &store,
                     [&store](const QString &name, const InstanceChannel::Reply &reply) {
                         const std::optional<ZavikShortcutActions::Action> action = ZavikShortcutActions::named(name);
                         reply(action ? ZavikShortcutActions::perform(store, *action)
                                      : ZavikCommandLine::unknownActionText(name));
                     });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Zavik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAVIK_VERSION));
    const InstanceRequest request = ZavikCommandLine::request(argumentsOf(argc, argv), ZavikCommandLine::startupToken());
    if (request.kind == InstanceRequest::Kind::action && !ZavikShortcutActions::named(request.value)) {
        QCoreApplication app(argc, argv);
        QTextStream(stderr) << ZavikCommandLine::unknownActionText(request.value) << '\n';
        return ZavikCommandLine::unknownActionStatus;
    }

    const QString directory = InstanceChannel::defaultDirectory();
    InstanceChannel channel(directory);
    const std::expected<bool, InstanceChannelError> claimed = channel.claim();
    if (!claimed) {
        QCoreApplication app(argc, argv);
        QTextStream(stderr) << ZavikLocalizer::phrase(QStringLiteral("Zavik 无法使用运行目录 %@：它必须是只属于当前用户的文件夹。"),
                                                      ZavikLanguage::system, {directory})
                            << '\n';
        return 1;
    }
    if (!*claimed) return forward(argc, argv, request, directory, runningInstanceWait);
    if (request.kind == InstanceRequest::Kind::action) {
        // An action starts Zavik but does not become it: the caller gets its reply and its prompt back.
        channel.release();
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        return ZavikCommandLine::forward(request, directory, started ? startingInstanceWait : 0ms, out, err);
    }

    QGuiApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!channel.listen()) return 1;
    ZavikStore &store = ZavikStore::shared();
    wireChannel(channel, store);

    StoreSingleton::setInstance(&store);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/ExternalPathsDialog.qml")));
    if (engine.rootObjects().isEmpty()) return 1;

    // The URL this process was started with is handled like any later one, once the loop runs.
    if (request.kind == InstanceRequest::Kind::url)
        QTimer::singleShot(0, &store, [&store, url = request.value] { store.handleExternalURL(url); });
    return app.exec();
}

#include "app/zavik_command_line.h"
#include "channel/instance_channel.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

// The test binary is also the other processes of these cases, told apart by ZAVIK_CHANNEL_ROLE:
//   client    forwards its arguments as `zavik` does when an instance runs;
//   instance  becomes the instance, says "ready" and answers every action with "done NAME";
//   start     becomes the instance and answers one request ("instance"), or forwards ("client: REPLY").
namespace {

const QByteArray roleVariable = "ZAVIK_CHANNEL_ROLE";
const QByteArray directoryVariable = "ZAVIK_CHANNEL_DIR";
const QByteArray waitVariable = "ZAVIK_CHANNEL_WAIT_MS"; // how long a client waits; 10 s unless given
using Claim = std::expected<bool, InstanceChannelError>;

void answerActions(InstanceChannel &channel)
{
    QObject::connect(&channel, &InstanceChannel::actionRequested, &channel,
                     [](const QString &name, const InstanceChannel::Reply &reply) { reply("done " + name); });
}

int runRole(const QByteArray &role, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString directory = qEnvironmentVariable(directoryVariable);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    const std::chrono::milliseconds wait(qEnvironmentVariableIntValue(waitVariable) ?: 10000);
    const InstanceRequest request = ZavikCommandLine::request(arguments, QString());
    if (role == "client") return ZavikCommandLine::forward(request, directory, wait, out, err);

    InstanceChannel channel(directory);
    if (!channel.claim().value_or(false)) {
        if (role != "start") return 3;
        std::expected<QString, InstanceChannelError> reply = InstanceChannel::send(request, directory, wait);
        out << "client: " << reply.value_or(QStringLiteral("<none>")) << Qt::endl;
        return reply ? 0 : 1;
    }
    if (!channel.listen()) return 4;
    answerActions(channel);
    if (role == "start") {
        out << "instance" << Qt::endl;
        QObject::connect(&channel, &InstanceChannel::urlReceived, &app, [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    } else {
        out << "ready" << Qt::endl;
    }
    return app.exec();
}

} // namespace

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(InstanceRequest)

class TestInstanceChannel : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_directory;

    std::unique_ptr<QProcess> start(const QByteArray &role, const QStringList &arguments, int waitMilliseconds = 0)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(roleVariable), QString::fromLatin1(role));
        environment.insert(QString::fromLatin1(directoryVariable), m_directory);
        if (waitMilliseconds > 0)
            environment.insert(QString::fromLatin1(waitVariable), QString::number(waitMilliseconds));
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(), arguments);
        return process;
    }

    // Runs a client to its end while this process keeps serving.
    static bool finish(QProcess &process)
    {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 20000)
            QTest::qWait(10); // the event loop of this process serves the client meanwhile
        return process.state() == QProcess::NotRunning;
    }

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<InstanceRequest>("request");
        using Kind = InstanceRequest::Kind;
        QTest::newRow("nothing reopens") << QStringList{} << InstanceRequest{Kind::reopen, {}, "t"};
        QTest::newRow("launch flag only") << QStringList{"--background-agent"} << InstanceRequest{Kind::reopen, {}, "t"};
        QTest::newRow("url") << QStringList{"--background-agent", "zavik://open"}
                             << InstanceRequest{Kind::url, "zavik://open", "t"};
        QTest::newRow("action") << QStringList{"--action", "undo-latest"}
                                << InstanceRequest{Kind::action, "undo-latest", "t"};
        QTest::newRow("action with equals") << QStringList{"--action=redo-latest"}
                                            << InstanceRequest{Kind::action, "redo-latest", "t"};
        QTest::newRow("action without a name") << QStringList{"--action"} << InstanceRequest{Kind::action, {}, "t"};
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(InstanceRequest, request);
        QCOMPARE(ZavikCommandLine::request(arguments, QStringLiteral("t")), request);
        // An action without a name is refused before it is sent, and by the instance if it is sent anyway.
        const bool travels = request.kind == InstanceRequest::Kind::reopen || !request.value.isEmpty();
        QCOMPARE(InstanceRequest::decoded(request.encoded()), travels ? std::optional(request) : std::nullopt);
    }

    void unknownActionListsTheNine()
    {
        const QStringList lines = ZavikCommandLine::unknownActionText(QStringLiteral("undo")).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines.first().contains(QStringLiteral("undo")));
        QCOMPARE(lines.last(), QStringLiteral("redo-latest"));
    }

    void init()
    {
        m_directory = m_root.filePath(QStringLiteral("run-%1").arg(QTest::currentTestFunction()));
    }

    void forwardsAURLAndAnActionWithTheirReplies()
    {
        InstanceChannel channel(m_directory);
        QCOMPARE(channel.claim(), Claim(true));
        QVERIFY(channel.listen());
        answerActions(channel);
        QSignalSpy urls(&channel, &InstanceChannel::urlReceived);

        auto url = start("client", {QStringLiteral("zavik://scan?path=/tmp")});
        QVERIFY(finish(*url));
        QCOMPARE(url->exitCode(), 0);
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.first().first().toString(), QStringLiteral("zavik://scan?path=/tmp"));

        auto action = start("client", {QStringLiteral("--action"), QStringLiteral("undo-latest")});
        QVERIFY(finish(*action));
        QCOMPARE(action->exitCode(), 0);
        QCOMPARE(action->readAllStandardOutput(), QByteArray("done undo-latest\n"));
    }

    void runtimeFolderIsPrivate()
    {
        InstanceChannel channel(m_directory);
        QVERIFY(channel.claim().value_or(false));
        QCOMPARE(QFile::permissions(m_directory) & 0x0077, QFileDevice::Permissions());
        QVERIFY(channel.listen());
        QCOMPARE(QFile::permissions(channel.socketPath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());

        // A folder someone else could have prepared is not used.
        const QString shared = m_root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::link(shared, m_directory + QStringLiteral("-link")));
        InstanceChannel linked(m_directory + QStringLiteral("-link"));
        QCOMPARE(linked.claim(), Claim(std::unexpected(InstanceChannelError::unsafeDirectory)));
    }

    // A runtime folder deep enough that the socket beside the lock would not fit the kernel's address: the
    // instance still listens, on a short path in a folder as private, and a client finds it there.
    void listensWhereverTheRuntimeFolderIs_data()
    {
        QTest::addColumn<int>("besideLength"); // bytes of the path the socket would have beside the lock
        QTest::addColumn<bool>("staysBeside");
        QTest::newRow("short") << 0 << true;
        QTest::newRow("at the limit") << int(InstanceChannel::maximumSocketPathBytes) << true;
        QTest::newRow("one byte over") << int(InstanceChannel::maximumSocketPathBytes) + 1 << false;
        QTest::newRow("far over") << 200 << false;
    }

    void listensWhereverTheRuntimeFolderIs()
    {
        QFETCH(int, besideLength);
        QFETCH(bool, staysBeside);
        const qsizetype besideNow = QFile::encodeName(m_directory + QStringLiteral("/instance.socket")).size();
        if (besideLength > 0) m_directory += QString(besideLength - besideNow, u'x');
        const QString beside = m_directory + QStringLiteral("/instance.socket");
        QVERIFY(besideLength == 0 || QFile::encodeName(beside).size() == besideLength);
        const QString socket = InstanceChannel::socketPathFor(m_directory);
        // Gone after the channel closes, so no run leaves a folder behind in /tmp.
        const auto removeShortFolder = qScopeGuard([&] {
            if (socket != beside) QDir(QFileInfo(socket).path()).removeRecursively();
        });

        InstanceChannel channel(m_directory);
        QCOMPARE(channel.claim(), Claim(true));
        QVERIFY(channel.listen());
        QCOMPARE(channel.socketPath(), socket);
        QCOMPARE(socket == beside, staysBeside);
        QVERIFY(QFile::encodeName(socket).size() <= InstanceChannel::maximumSocketPathBytes);
        QCOMPARE(QFile::permissions(QFileInfo(socket).path()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(socket).path()).ownerId(), ::geteuid());

        answerActions(channel);
        auto client = start("client", {QStringLiteral("--action"), QStringLiteral("open-rules")});
        QVERIFY(finish(*client));
        QCOMPARE(client->readAllStandardOutput(), QByteArray("done open-rules\n"));
    }

    // The short folder lies in a place everyone writes to, under a name anyone can foresee: one that is not
    // ours alone (another user made it first, or left it open to others) is not used by either side, as
    // what a client sends there could be read by whoever made it. The instance says so in its log and
    // listens in a private folder of its own instead, which it records beside the lock, where a client
    // finds it. Before, the instance did not start at all.
    void aShortSocketFolderTakenByAnotherIsNotUsed_data()
    {
        QTest::addColumn<bool>("someoneElses"); // else ours but open to others
        QTest::newRow("another user's") << true;
        QTest::newRow("open to others") << false;
    }

    void aShortSocketFolderTakenByAnotherIsNotUsed()
    {
        QFETCH(bool, someoneElses);
        // A runtime folder of each row's own, which no earlier row recorded a socket in.
        m_directory +=
            (someoneElses ? u"-theirs-"_s : u"-open-"_s) + QString(InstanceChannel::maximumSocketPathBytes, u'x');
        const QString taken = QFileInfo(InstanceChannel::socketPathFor(m_directory)).path();
        QVERIFY(QDir().mkpath(taken));
        QString used;
        const auto removeFolders = qScopeGuard([&] {
            QDir(taken).removeRecursively();
            if (!used.isEmpty()) QDir(used).removeRecursively();
        });
        InstanceChannel::Trust trust;
        if (someoneElses)
            // The test may run as root, who can make a folder anybody's: the kernel's word on the owner is
            // stood in for instead.
            trust.isOurFolder = [taken](const QString &folder, uid_t owner) {
                return folder != taken && owner == ::geteuid();
            };
        else
            QVERIFY(QFile::setPermissions(taken, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                     QFileDevice::WriteOther | QFileDevice::ExeOther));
        // Before the instance has said where it listens, a client does not send there.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a socket folder")));
        const std::expected<QString, InstanceChannelError> early =
            InstanceChannel::send(InstanceRequest{InstanceRequest::Kind::url, QStringLiteral("zavik://open"), {}},
                                  m_directory, std::chrono::milliseconds(0), trust);
        QVERIFY(!early);
        QCOMPARE(early.error(), InstanceChannelError::unsafeDirectory);

        InstanceChannel channel(m_directory);
        QCOMPARE(channel.claim(), Claim(true));
        channel.setTrust(trust);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused the socket folder")));
        QVERIFY(channel.listen());
        used = QFileInfo(channel.socketPath()).path();
        QVERIFY(used != taken);
        QVERIFY(QDir(taken).isEmpty());
        QVERIFY(QFile::encodeName(channel.socketPath()).size() <= InstanceChannel::maximumSocketPathBytes);
        QCOMPARE(QFileInfo(used).ownerId(), ::geteuid());
        QCOMPARE(QFile::permissions(used) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(InstanceChannel::socketPathFor(m_directory), channel.socketPath());

        answerActions(channel);
        auto client = start("client", {QStringLiteral("--action"), QStringLiteral("open-rules")});
        QVERIFY(finish(*client));
        QCOMPARE(client->readAllStandardOutput(), QByteArray("done open-rules\n"));
    }

    // The instance would drop it unread: the sender learns why without reaching for one.
    void aRequestOverTheFrameLimitIsNotSent()
    {
        const InstanceRequest request{InstanceRequest::Kind::url, QString(InstanceChannel::maximumFrameBytes, u'a'), {}};
        QVERIFY(!InstanceChannel::fits(request));
        const std::expected<QString, InstanceChannelError> reply =
            InstanceChannel::send(request, m_directory, std::chrono::milliseconds(0));
        QVERIFY(!reply);
        QCOMPARE(reply.error(), InstanceChannelError::tooLarge);
    }

    void badRequestsAreDroppedAndServingGoesOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << InstanceFrames::framed("garbage");
        QTest::newRow("unknown kind") << InstanceFrames::framed(R"({"kind":"run","value":"rm"})");
        QTest::newRow("reopen with a value") << InstanceFrames::framed(R"({"kind":"reopen","value":"x"})");
        QByteArray oversized(4, '\0');
        qToBigEndian(quint32(InstanceChannel::maximumFrameBytes + 1), oversized.data());
        QTest::newRow("over the frame limit") << oversized;
    }

    void badRequestsAreDroppedAndServingGoesOn()
    {
        QFETCH(QByteArray, bytes);
        InstanceChannel channel(m_directory);
        QVERIFY(channel.claim().value_or(false));
        QVERIFY(channel.listen());
        answerActions(channel);
        QSignalSpy urls(&channel, &InstanceChannel::urlReceived);
        QSignalSpy actions(&channel, &InstanceChannel::actionRequested);
        QSignalSpy reopens(&channel, &InstanceChannel::reopenRequested);

        QLocalSocket socket;
        socket.connectToServer(channel.socketPath());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(urls.count() + actions.count() + reopens.count(), 0);

        auto next = start("client", {QStringLiteral("--action"), QStringLiteral("redo-latest")});
        QVERIFY(finish(*next));
        QCOMPARE(next->readAllStandardOutput(), QByteArray("done redo-latest\n"));
    }

    void takesOverFromAKilledInstance()
    {
        auto killed = start("instance", {});
        QVERIFY(killed->waitForReadyRead(20000));
        QCOMPARE(killed->readLine(), QByteArray("ready\n"));
        {
            InstanceChannel second(m_directory);
            QCOMPARE(second.claim(), Claim(false));
        }
        killed->kill();
        QVERIFY(killed->waitForFinished(10000));
        QVERIFY(QFile::exists(m_directory + QStringLiteral("/instance.socket"))); // left behind

        InstanceChannel channel(m_directory);
        QCOMPARE(channel.claim(), Claim(true));
        QVERIFY(channel.listen());
        answerActions(channel);
        auto client = start("client", {QStringLiteral("--action"), QStringLiteral("scan-folders")});
        QVERIFY(finish(*client));
        QCOMPARE(client->readAllStandardOutput(), QByteArray("done scan-folders\n"));
    }

    void twoStartsGiveOneInstance()
    {
        auto first = start("start", {QStringLiteral("zavik://open")});
        auto second = start("start", {QStringLiteral("zavik://open")});
        QVERIFY(first->waitForFinished(30000));
        QVERIFY(second->waitForFinished(30000));
        QStringList outputs{QString::fromUtf8(first->readAllStandardOutput()).trimmed(),
                            QString::fromUtf8(second->readAllStandardOutput()).trimmed()};
        outputs.sort();
        QCOMPARE(outputs, (QStringList{QStringLiteral("client:"), QStringLiteral("instance")}));
        QCOMPARE(first->exitCode() + second->exitCode(), 0);
    }

    void clientWithoutInstanceGivesUp()
    {
        QVERIFY(QDir().mkpath(m_directory));
        auto client = start("client", {QStringLiteral("zavik://open")}, 300);
        // Bounded: the client waits its own limit, then says so.
        QVERIFY(client->waitForFinished(30000));
        QCOMPARE(client->exitCode(), 1);
        QVERIFY(!client->readAllStandardError().isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (const QByteArray role = qgetenv(roleVariable); !role.isEmpty()) return runRole(role, argc, argv);
    QCoreApplication app(argc, argv);
    TestInstanceChannel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instance_channel.moc"

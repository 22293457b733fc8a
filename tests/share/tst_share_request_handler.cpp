/*
 * Checks the handler that turns a file manager's arguments into a command URL and delivers it to a
 * running instance, through an opener, or to a program it launches first. The early tests cover
 * url() and commandURL(), with FinderCommandBridge reading the result back. The later ones run
 * whole requests with callbacks that record into m_opened and m_launches, which show the way
 * taken. That way depends on whether an instance is listening and on the length of the URL.
 * Requests that need an answer go through handOver(), so that this thread can serve the channel
 * meanwhile.
 */
#include "channel/instance_channel.h"
#include "share/share_request_handler.h"
#include "store/finder_command_bridge.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

namespace {

using namespace std::chrono_literals;
using Result = std::expected<void, ShareError>;

// A selection whose command URL is about `bytes` long: each path escapes to 3 bytes a character.
QList<QUrl> selectionOfAbout(qsizetype bytes)
{
    // The name is 200 characters or 400 UTF-8 bytes, and each byte escapes to three characters, so
    // a path counts as 1200. For 200 KiB (204800) the loop stops after 171 paths. Prefixes and
    // separators are not counted, so the URL comes out longer than `bytes`; zero gives an empty
    // list.
    QList<QUrl> urls;
    const QString name(200, QChar(u'é'));
    for (qsizetype total = 0; total < bytes; total += 3 * name.toUtf8().size())
        urls.append(QUrl::fromLocalFile(QStringLiteral("/d/") + name));
    return urls;
}

} // namespace

// failuresAreReported_data() has a column of this type, and test columns are stored through the
// metatype system.
Q_DECLARE_METATYPE(ShareError)

class TestShareRequestHandler : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_runtime;
    // URLs given to the opener, including those it then reports as not opened.
    QStringList m_opened;
    int m_launches = 0;
    // Optional extra step for the launch callback. It may run on the thread of handOver(), so it
    // should reach objects of the test thread through queued calls only.
    std::function<void()> m_onLaunch;

    // The members are set by position: working folder, runtime folder, activation token, opener,
    // launcher and two waits. The last wait is how long a launched program may take to start
    // listening. The callbacks hold `this`, so a handler must not outlive the test object.
    ShareRequestHandler handler(std::chrono::milliseconds startingWait = 30s)
    {
        return ShareRequestHandler({
            QStringLiteral("/w"),
            m_runtime,
            QStringLiteral("token"),
            [this](const QString &url) {
                m_opened.append(url);
                return !url.isEmpty();
            },
            [this] {
                ++m_launches;
                if (m_onLaunch) m_onLaunch();
                return true;
            },
            5s,
            startingWait,
        });
    }

    // Runs the hand-over on a thread of its own, since it waits for the instance that this thread serves.
    static Result handOver(const ShareRequestHandler &handler, const QList<QUrl> &urls)
    {
        // The async policy is required. With the default one the task could be deferred,
        // wait_for() would never report it ready, and the loop below would not end. Capturing by
        // reference is fine because get() is reached only after the task has finished.
        std::future<Result> result = std::async(std::launch::async, [&] { return handler.openZavik(urls); });
        while (result.wait_for(0ms) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Waiting on the future also orders the threads: what the callbacks wrote to m_opened and
        // m_launches can be read after this.
        return result.get();
    }

private Q_SLOTS:
    void init()
    {
        // Only the name is set; the folder is not created here. It is chosen per test function, so
        // data rows of one function share it while different functions cannot meet each other's
        // lock.
        m_runtime = QDir(m_root.path()).filePath(QString::fromLatin1(QTest::currentTestFunction()));
        m_opened.clear();
        m_launches = 0;
        // The stored function may refer to local variables of the test that set it, so it must not
        // survive into the next one.
        m_onLaunch = nullptr;
    }

    void url_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path"); // empty: no item
        QTest::newRow("absolute path") << QStringLiteral("/d/a b.pdf") << "/d/a b.pdf";
        QTest::newRow("relative name") << QStringLiteral("notes.txt") << "/w/notes.txt";
        // Read as a URL this would have the scheme "notes"; it has to stay a plain name in the
        // working folder.
        QTest::newRow("name with a colon") << QStringLiteral("Notes: May.txt") << "/w/Notes: May.txt";
        QTest::newRow("name like an option") << QStringLiteral("--help") << "/w/--help";
        QTest::newRow("empty") << QString() << "";
        // Escapes are decoded once: %20 becomes a space, %25 a percent sign and %0A a newline that
        // stays part of the name.
        QTest::newRow("file URI") << QStringLiteral("file:///d/a%20b%25c%0A") << "/d/a b%c\n";
        QTest::newRow("file URI on localhost") << QStringLiteral("file://localhost/d/a") << "/d/a";
        // Only an empty host or localhost means a file on this machine, so another host yields no
        // item.
        QTest::newRow("file URI on another host") << QStringLiteral("file://elsewhere/d/a") << "";
        // An unescaped hash starts a fragment, which would leave "/d/a", a different file. The
        // argument is refused rather than shortened.
        QTest::newRow("file URI with an unescaped hash") << QStringLiteral("file:///d/a#b") << "";
        QTest::newRow("web link") << QStringLiteral("https://example.com/a") << "";
        QTest::newRow("other scheme") << QStringLiteral("trash:///a") << "";
    }

    void url()
    {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        const std::optional<QUrl> found = ShareRequestHandler::url(argument, QStringLiteral("/w"));
        QCOMPARE(found.has_value(), !path.isEmpty());
        if (found) QCOMPARE(found->toLocalFile(), path);
    }

    // A relative name names nothing without a folder to read it against (the working folder was removed).
    void relativeNamesNeedAWorkingDirectory()
    {
        QVERIFY(!ShareRequestHandler::url(QStringLiteral("notes.txt"), QString()));
    }

    // What the helper sends is what the main program reads: the same paths, in the same order.
    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("paths"); // none: Zavik is only opened
        QTest::newRow("space") << QStringList{"/d/a b.pdf"} << QStringList{"/d/a b.pdf"};
        QTest::newRow("query characters") << QStringList{"/d/a&b=c+d#e?f"} << QStringList{"/d/a&b=c+d#e?f"};
        // A percent sign in a name needs escaping of its own: sent unchanged, "/d/100%41" would be
        // read back as "/d/100A".
        QTest::newRow("percent signs") << QStringList{"/d/100%", "/d/100%41"} << QStringList{"/d/100%", "/d/100%41"};
        QTest::newRow("newline inside a name") << QStringList{"/d/line\nbreak"} << QStringList{"/d/line\nbreak"};
        QTest::newRow("trailing space") << QStringList{"/d/report "} << QStringList{"/d/report "};
        // The two names look alike but differ in their bytes and can exist side by side on Linux,
        // so neither may be normalized into the other.
        QTest::newRow("precomposed and decomposed")
            << QStringList{"/d/caf\u00e9", "/d/cafe\u0301"} << QStringList{"/d/caf\u00e9", "/d/cafe\u0301"};
        QTest::newRow("other scripts") << QStringList{"/d/报告 2024.pdf"} << QStringList{"/d/报告 2024.pdf"};
        QTest::newRow("order and duplicates kept")
            << QStringList{"/d/b", "/d/a", "/d/b"} << QStringList{"/d/b", "/d/a", "/d/b"};
        QTest::newRow("folder") << QStringList{"/d/folder/"} << QStringList{"/d/folder"};
        // One decoding turns %2541 into %41, which is the real name; a second one would make it
        // "A".
        QTest::newRow("file URI with escapes") << QStringList{"file:///d/a%20b%2541"} << QStringList{"/d/a b%41"};
        QTest::newRow("relative name") << QStringList{"notes.txt"} << QStringList{"/w/notes.txt"};
        QTest::newRow("web link dropped") << QStringList{"http://example.com/a", "/d/a"} << QStringList{"/d/a"};
        QTest::newRow("nothing usable") << QStringList{"", "https://example.com"} << QStringList{};
    }

    void roundTrip()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, paths);
        QList<QUrl> urls;
        for (const QString &argument : std::as_const(arguments))
            if (const std::optional<QUrl> found = ShareRequestHandler::url(argument, QStringLiteral("/w")))
                urls.append(*found);
        // With no usable argument the list is empty, and the command is then the plain open one.
        const QString commandURL = ShareRequestHandler::commandURL(urls);
        // Nothing in it that a shell or an argument splitter would read as anything but text.
        for (const QChar c : commandURL)
            QVERIFY2((c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringLiteral(":/?&=%-._~").contains(c),
                     qPrintable(commandURL));

        // Read back by the bridge rather than compared as text, so a change of the URL format has
        // to be made on both sides.
        const std::optional<FinderCommandBridge::Command> command = FinderCommandBridge::command(commandURL);
        QVERIFY(command);
        if (paths.isEmpty()) {
            QCOMPARE(commandURL, QStringLiteral("zavik://open"));
            QCOMPARE(command->action, FinderCommandBridge::Action::open);
        } else {
            QVERIFY(commandURL.startsWith(QStringLiteral("zavik://finder/organize?path=")));
            QCOMPARE(command->action, FinderCommandBridge::Action::organize);
        }
        QStringList received;
        for (const QUrl &url : command->urls)
            received.append(url.toLocalFile());
        QCOMPARE(received, paths);
    }

    // Only what is there is handed on; with nothing there, Zavik is only opened.
    void beginRequestPassesOnlyItemsThatAreThere_data()
    {
        QTest::addColumn<QStringList>("arguments"); // below the test's folder, which holds "here.pdf" and "Folder"
        QTest::addColumn<QStringList>("paths");     // none: zavik://open
        QTest::newRow("a missing file") << QStringList{"gone.pdf"} << QStringList{};
        QTest::newRow("a missing and a present file") << QStringList{"gone.pdf", "here.pdf"} << QStringList{"here.pdf"};
        QTest::newRow("a folder") << QStringList{"Folder"} << QStringList{"Folder"};
        QTest::newRow("a link to nothing") << QStringList{"dangling"} << QStringList{};
    }

    void beginRequestPassesOnlyItemsThatAreThere()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, paths);
        const QDir folder(m_root.filePath(QStringLiteral("items")));
        QVERIFY(folder.mkpath(QStringLiteral("Folder")));
        QFile here(folder.filePath(QStringLiteral("here.pdf")));
        QVERIFY(here.open(QIODevice::WriteOnly));
        // The target does not exist, so the link counts as missing although the link itself is
        // there. The result is not checked because later rows run in the same folder, where the
        // link is already present and making it again fails.
        QFile::link(folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("dangling")));
        QStringList given;
        for (const QString &argument : std::as_const(arguments))
            given.append(folder.filePath(argument));
        QList<QUrl> expected;
        for (const QString &path : std::as_const(paths))
            expected.append(QUrl::fromLocalFile(folder.filePath(path)));

        // Called directly on this thread: no instance is running here, so there is nothing to
        // serve while it works.
        QVERIFY(handler().beginRequest(given));
        QCOMPARE(m_opened, QStringList{ShareRequestHandler::commandURL(expected)});
    }

    void runningInstanceReceivesTheURL_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("one file") << qsizetype(0);
        // Far longer than an argument may be, so this row shows that the channel carries what the
        // opener could not.
        QTest::newRow("5 MiB of paths") << qsizetype(5 * 1024 * 1024);
    }

    void runningInstanceReceivesTheURL()
    {
        QFETCH(qsizetype, bytes);
        InstanceChannel instance(m_runtime);
        QVERIFY(instance.claim().value_or(false));
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &InstanceChannel::urlReceived);

        const QList<QUrl> urls = bytes > 0 ? selectionOfAbout(bytes) : QList{QUrl::fromLocalFile("/d/a b")};
        QVERIFY(handOver(handler(), urls));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), ShareRequestHandler::commandURL(urls));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("token"));
        // A listening instance is enough: neither the opener nor the launcher may be used as well,
        // or the request would arrive twice.
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_launches, 0);
    }

    void withoutAnInstanceTheURLIsOpened()
    {
        const QList<QUrl> urls{QUrl::fromLocalFile("/d/a"), QUrl::fromLocalFile("/d/b c")};
        // No instance holds the lock and the URL is short, so the opener gets it and nothing is
        // launched.
        QVERIFY(handOver(handler(), urls));
        QCOMPARE(m_opened, QStringList{ShareRequestHandler::commandURL(urls)});
        QCOMPARE(m_launches, 0);
        // The lock was given back for the Zavik the URL starts.
        InstanceChannel next(m_runtime);
        QVERIFY(next.claim().value_or(false));
    }

    void aURLTooLongForAnArgumentGoesOverTheChannel()
    {
        const QList<QUrl> urls = selectionOfAbout(200 * 1024);
        const QString commandURL = ShareRequestHandler::commandURL(urls);
        // Makes sure the selection really is over the limit; a shorter URL would go to the opener
        // and this test would not reach the launch.
        QVERIFY(commandURL.size() >= ShareRequestHandler::maximumArgumentBytes);
        // Created but not yet claimed, so the handler finds no running instance at first.
        InstanceChannel instance(m_runtime);
        QSignalSpy received(&instance, &InstanceChannel::urlReceived);
        // The started Zavik takes the lock and listens a moment later, on this thread.
        m_onLaunch = [&] {
            // The queued call runs only when handOver() processes events on this thread. The
            // launch callback has usually returned by then, so the handler has to wait for the
            // channel to open instead of expecting it at once.
            QMetaObject::invokeMethod(
                &instance, [&] { QVERIFY(instance.claim().value_or(false) && instance.listen()); },
                Qt::QueuedConnection);
        };
        QVERIFY(handOver(handler(), urls));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_launches, 1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), commandURL);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("openerStarts");
        QTest::addColumn<ShareError>("error");
        QTest::addColumn<int>("launches");
        // Zero bytes means an empty selection, whose short open URL goes to the opener; that one
        // refuses it.
        QTest::newRow("opener cannot start") << qsizetype(0) << false << ShareError::openerNotStarted << 0;
        // Too long for the opener, so the launcher is called once and reports success, but nothing
        // ever listens and the wait runs out.
        QTest::newRow("started Zavik never listens") << qsizetype(200 * 1024) << true << ShareError::noAnswer << 1;
        // Refused before the launcher is tried, hence no launches. The 5 MiB selection above still
        // gets through.
        QTest::newRow("over the frame limit") << qsizetype(9 * 1024 * 1024) << true << ShareError::tooLarge << 0;
    }

    void failuresAreReported()
    {
        QFETCH(qsizetype, bytes);
        QFETCH(bool, openerStarts);
        QFETCH(ShareError, error);
        QFETCH(int, launches);
        // Built by hand instead of with handler(), because the opener's answer comes from the row
        // and the last wait is cut to 200 ms, which keeps the row without an answer short.
        const ShareRequestHandler subject({QStringLiteral("/w"), m_runtime, QString(),
                                           [&](const QString &url) {
                                               m_opened.append(url);
                                               return openerStarts;
                                           },
                                           [&] { return ++m_launches > 0; }, 5s, 200ms});
        const Result result = handOver(subject, bytes > 0 ? selectionOfAbout(bytes) : QList<QUrl>{});
        QVERIFY(!result);
        QCOMPARE(result.error(), error);
        QCOMPARE(m_launches, launches);
        // The opener is reached only in the row where it fails, and it records the URL before
        // refusing it. The other two selections are too long for it, so nothing is recorded.
        QCOMPARE(m_opened.size(), openerStarts ? 0 : 1);
        const QString line = subject.errorText(error);
        // The text is meant to be shown as a single line, so it may be neither empty nor broken by
        // a newline.
        QVERIFY(!line.isEmpty() && !line.contains(QLatin1Char('\n')));
    }

    void aRuntimeFolderThatIsNotOursIsRefused()
    {
        // Works because init() only chose the path and left nothing there. The target is the
        // test's own folder, so it is the link itself that causes the refusal.
        QVERIFY(QFile::link(m_root.path(), m_runtime)); // a link could lead anywhere
        const ShareRequestHandler subject = handler();
        // Needs no second thread, since the folder is refused before any instance could be waited
        // for.
        const Result result = subject.openZavik({});
        QVERIFY(!result);
        QCOMPARE(result.error(), ShareError::unsafeDirectory);
        QVERIFY(m_opened.isEmpty());
        // The message has to name the folder, so that the user can tell which one to look at.
        QVERIFY(subject.errorText(ShareError::unsafeDirectory).contains(m_runtime));
    }
};

QTEST_GUILESS_MAIN(TestShareRequestHandler)
#include "tst_share_request_handler.moc"

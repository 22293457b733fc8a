// The folder chooser against a fake desktop portal on a private session bus (run under dbus-run-session).

#include "store/support_store_fixture.h"
#include "support/fake_file_chooser.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/shell/portal_folder_chooser.h"
#include "ui/support_rule_page_fixtures.h"

#include <QDBusConnection>
#include <QtTest>

namespace {

// The program's chooser: the portal first, a recorded fallback without one.
class PortalDialogs : public SystemDialogs {
public:
    // Counts the requests that ended in the plain dialog. Zero after an answer shows that the
    // portal gave it, and one shows that the fallback was asked once.
    int fallbacks = 0;

protected:
    QFuture<std::optional<QString>> present(Kind, const SystemDialogRequest &) override
    {
        // The fallback answers at once with a path that the fake portal is not told to send, so a
        // result of /fallback can only come from here.
        ++fallbacks;
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("/fallback")));
    }
    // The fallback names the base class outright, because a virtual call would come back into this
    // override and ask the portal again. The lambda holds this, so the dialogs object has to live
    // until the choice is answered.
    QFuture<std::optional<QStringList>> presentFolders(const SystemDialogRequest &request) override
    {
        return PortalFolderChooser().choose(
            request, [this](const SystemDialogRequest &asked) { return SystemDialogs::presentFolders(asked); });
    }
};

} // namespace

class TestPortalFolderChooser : public QObject {
    Q_OBJECT

    QDBusConnection m_portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    // Set only between startPortal and stopPortal. A test that leaves it serving would let the
    // next one find a portal it did not ask for.
    std::unique_ptr<FakeFileChooser> m_chooser;

    void startPortal()
    {
        m_chooser = std::make_unique<FakeFileChooser>(m_portalBus);
        QVERIFY(m_chooser->serve());
    }
    void stopPortal()
    {
        m_chooser->stop();
        m_chooser.reset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
        QVERIFY(m_portalBus.isConnected());
    }

    void twoChosenFoldersAreAddedInTheirOrder()
    {
        StoreFixture fixture;
        QDir home(fixture.root.filePath(QStringLiteral("home")));
        home.mkpath(QStringLiteral("Zeta"));
        home.mkpath(QStringLiteral("Alpha"));
        startPortal();
        // Zeta stands before Alpha on purpose: sorting by name anywhere on the way would swap the
        // two and fail the comparisons below.
        m_chooser->uris = {QUrl::fromLocalFile(home.filePath(QStringLiteral("Zeta"))).toString(),
                           QUrl::fromLocalFile(home.filePath(QStringLiteral("Alpha"))).toString()};

        PortalDialogs dialogs;
        RulesPageController page;
        page.setDialogs(&dialogs);
        page.setStore(fixture.store.get());
        // Starts from an empty list, so that the size of 2 awaited below counts just the chosen
        // folders.
        fixture.store->setFolders({});
        page.chooseMonitoredFolders();
        QTRY_COMPARE(fixture.store->folders().size(), 2);
        QCOMPARE(fixture.store->folders().at(0).url.toLocalFile(), home.filePath(QStringLiteral("Zeta")));
        QCOMPARE(fixture.store->folders().at(1).url.toLocalFile(), home.filePath(QStringLiteral("Alpha")));
        QCOMPARE(dialogs.fallbacks, 0);
        // Folders only, several at once, the prompt on the confirm button and the message as the title.
        const QVariantMap asked = m_chooser->options.value(0);
        QCOMPARE(asked.value(QStringLiteral("directory")).toBool(), true);
        QCOMPARE(asked.value(QStringLiteral("multiple")).toBool(), true);
        QCOMPARE(asked.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Choose Folder"));
        QCOMPARE(
            m_chooser->titles.value(0),
            QStringLiteral("Choose the folders to watch and run rules in. Downloads, Desktop and any subfolder work."));

        // The whitelist takes the whole choice at once.
        page.chooseFolderWhitelist();
        // The fake still holds the same two addresses, so this second request is answered with
        // both folders again.
        QTRY_COMPARE(fixture.store->folderWhitelist().size(), 2);
        // The scan has to end before the fixture, and the store with it, goes out of scope.
        QTRY_VERIFY(!fixture.store->isScanning());
        stopPortal();
    }

    void aCancelledChoiceChangesNothing()
    {
        startPortal();
        // In the portal's Response signal 0 means success and 1 means that the user cancelled.
        m_chooser->responseCode = 1;
        PortalDialogs dialogs;
        // The outer optional tells whether an answer came, the inner one whether folders were
        // chosen. A cancelled choice is therefore an outer value that holds nullopt.
        std::optional<std::optional<QStringList>> answer;
        SystemDialogRequest request;
        // The path has 20 characters, yet 21 bytes are expected below, because the portal takes
        // current_folder as a byte array with its terminating null.
        request.startFolder = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads"));
        dialogs.chooseFolders(request).then([&](const std::optional<QStringList> &chosen) { answer = chosen; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
        QCOMPARE(dialogs.fallbacks, 0);
        // The chooser opens where it was asked to, named as the portal reads it.
        QCOMPARE(m_chooser->options.value(0).value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray("/home/mira/Downloads", 21));
        stopPortal();
    }

    void withoutAPortalTheFolderDialogAsks()
    {
        // No fake is served here, so the request has to come round to present, whose single path
        // arrives as a list of one.
        PortalDialogs dialogs;
        std::optional<std::optional<QStringList>> answer;
        dialogs.chooseFolders({}).then([&](const std::optional<QStringList> &chosen) { answer = chosen; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional(QStringList{QStringLiteral("/fallback")}));
        QCOMPARE(dialogs.fallbacks, 1);
    }
};

QTEST_GUILESS_MAIN(TestPortalFolderChooser)
#include "portal_folder_chooser_check.moc"

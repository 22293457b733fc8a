/*
 * Tests how a system dialog request is read from QML values, where a dialog starts, and how its
 * answer comes back. The request tests need only plain functions or a fake; the later ones open
 * real dialogs, find the object that was created, set its choice, invoke accept or reject by name
 * and wait on the returned future. An answer is an optional path, with nullopt for cancelled. The
 * singleton's instance, the working folder and the toolkit language belong to the whole process,
 * so a test that changes one must set it back for those that run after it.
 */
#include "ui/kit/toolkit_translations.h"
#include "ui/shell/quick_system_dialogs.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_system_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestSystemDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestFromQml_data();
    void requestFromQml();
    void qmlCallbackRunsOnlyOnAccept();
    void quickDialogAnswers_data();
    void quickDialogAnswers();
    void startFolder_data();
    void startFolder();
    void quickDialogsOpenWhereTheLastAnswerWas();
    void savingTakesANewTypedName_data();
    void savingTakesANewTypedName();
    void savingShowsDatesInZaviksLanguage();
};

void TestSystemDialogs::requestFromQml_data()
{
    // Three spellings of one local folder must give the same file URL. A relative path, a remote
    // URL and a missing key all give an empty URL, so a relative path is not resolved against the
    // working folder.
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QUrl>("startFolder");
    QTest::newRow("absolute path") << QVariantMap{{"startFolder", "/a/b"}} << QUrl::fromLocalFile("/a/b");
    QTest::newRow("file URL") << QVariantMap{{"startFolder", QUrl("file:///a/b")}} << QUrl::fromLocalFile("/a/b");
    QTest::newRow("file URL text") << QVariantMap{{"startFolder", "file:///a/b"}} << QUrl::fromLocalFile("/a/b");
    QTest::newRow("relative") << QVariantMap{{"startFolder", "a/b"}} << QUrl();
    QTest::newRow("remote") << QVariantMap{{"startFolder", QUrl("https://example.com/a")}} << QUrl();
    QTest::newRow("none") << QVariantMap{} << QUrl();
}

void TestSystemDialogs::requestFromQml()
{
    QFETCH(QVariantMap, map);
    QFETCH(QUrl, startFolder);
    // Title and filters are the same for every row, so they must come through even where the start
    // folder is dropped.
    map.insert("title", "T");
    map.insert("nameFilters", QStringList{"JSON (*.json)"});
    const SystemDialogRequest request = SystemDialogRequest::fromVariantMap(map);
    QCOMPARE(request.startFolder, startFolder);
    QCOMPARE(request.title, "T");
    QCOMPARE(request.nameFilters, QStringList{"JSON (*.json)"});
}

void TestSystemDialogs::qmlCallbackRunsOnlyOnAccept()
{
    FakeSystemDialogs dialogs;
    // The fake lives on this function's stack, so the pointer has to be cleared before the
    // function ends.
    SystemDialogsSingleton::setInstance(&dialogs);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Zavik.Ui
        Item {
            property string chosen: "unchanged"
            function ask() {
                SystemDialogs.chooseFolder({ title: "Pick", acceptLabel: "OK", startFolder: "/start" },
                                           function(path) { chosen = path })
            }
        }
    )", QUrl());
    // The caller owns what create() returns. Declared after the engine, the item is destroyed
    // before it.
    std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));

    // The call runs directly on this thread, so the request is already recorded when it returns.
    QMetaObject::invokeMethod(item.get(), "ask");
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0].kind, SystemDialogs::Kind::chooseFolder);
    QCOMPARE(dialogs.asked[0].request.acceptLabel, "OK");
    QCOMPARE(dialogs.asked[0].request.startFolder, QUrl::fromLocalFile("/start"));
    dialogs.cancel();
    // Gives a callback that was wrongly queued the chance to run before the check. The text
    // "unchanged" also tells no call apart from a call with an empty path.
    QCoreApplication::processEvents();
    QCOMPARE(item->property("chosen").toString(), "unchanged");

    QMetaObject::invokeMethod(item.get(), "ask");
    // Differs from the start folder "/start", so the value that reaches QML can only be the
    // answer.
    dialogs.answer("/a/c");
    QTRY_COMPARE(item->property("chosen").toString(), "/a/c");
    SystemDialogsSingleton::setInstance(nullptr);
}

void TestSystemDialogs::quickDialogAnswers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QUrl>("chosen");
    QTest::addColumn<QString>("answered");
    QTest::newRow("accepted") << true << QUrl::fromLocalFile(QDir::tempPath()) << QDir::tempPath();
    // The dialog names a folder right under the root with a doubled slash.
    QTest::newRow("under the root") << true << QUrl(QStringLiteral("file:////srv")) << QStringLiteral("/srv");
    QTest::newRow("rejected") << false << QUrl() << QString();
}

// The real dialogs: whatever QtQuick.Dialogs shows here, accepting reads the chosen folder and rejecting
// answers as cancelled, and the dialog goes away either way.
void TestSystemDialogs::quickDialogAnswers()
{
    QFETCH(bool, accept);
    QFETCH(QUrl, chosen);
    QFETCH(QString, answered);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    QuickSystemDialogs dialogs(engine);
    QFuture<std::optional<QString>> answer =
        dialogs.chooseFolder({QStringLiteral("Pick"), {}, QUrl::fromLocalFile(QDir::tempPath()), {}, {}, {}});
    // The dialog is looked up without waiting: chooseFolder must have made it as a direct child by
    // the time it returns.
    const QList<QObject *> made = dialogs.findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(made.size(), 1);
    // Turns null when the dialog is destroyed, which the last check relies on.
    QPointer<QObject> dialog = made.first();
    QCOMPARE(dialog->property("title").toString(), "Pick");
    if (accept) {
        dialog->setProperty("selectedFolder", chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    } else {
        QMetaObject::invokeMethod(dialog, "reject");
    }
    QTRY_VERIFY(answer.isFinished());
    QCOMPARE(answer.result(), accept ? std::optional(answered) : std::nullopt);
    QTRY_VERIFY(dialog.isNull());
}

void TestSystemDialogs::startFolder_data()
{
    QTest::addColumn<QUrl>("requested");
    QTest::addColumn<QString>("lastChosen");
    QTest::addColumn<QUrl>("expected");
    const QUrl home = QUrl::fromLocalFile(QDir::homePath());
    const QUrl temp = QUrl::fromLocalFile(QDir::tempPath());
    QTest::newRow("nothing: home") << QUrl() << QString() << home;
    QTest::newRow("the last folder chosen") << QUrl() << QDir::tempPath() << temp;
    QTest::newRow("a last folder since removed: home") << QUrl() << QDir::tempPath() + "/zavik-gone-" << home;
    QTest::newRow("the request's own") << QUrl::fromLocalFile("/a/b") << QDir::tempPath()
                                       << QUrl::fromLocalFile("/a/b");
    QTest::newRow("a remote request: the last folder") << QUrl("https://example.com/a") << QDir::tempPath() << temp;
}

void TestSystemDialogs::startFolder()
{
    QFETCH(QUrl, requested);
    QFETCH(QString, lastChosen);
    QFETCH(QUrl, expected);
    QCOMPARE(dialogStartFolder(requested, lastChosen), expected);
}

// Started from another working folder, the first dialog opens at home and the next where the user
// chose last.
void TestSystemDialogs::quickDialogsOpenWhereTheLastAnswerWas()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The new working folder is neither home nor the temp folder itself, so a dialog that fell
    // back to it would fail the checks below.
    QDir::setCurrent(work.path());
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    QuickSystemDialogs dialogs(engine);
    // Returns the first direct child, or null if there is none. An earlier dialog must be gone
    // before the next call, or it would be returned instead of the new one.
    const auto ask = [&dialogs] {
        (void)dialogs.chooseFolder({QStringLiteral("Pick"), {}, {}, {}, {}, {}});
        return dialogs.findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).value(0);
    };
    QPointer<QObject> first = ask();
    QVERIFY(first);
    QCOMPARE(first->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
    first->setProperty("selectedFolder", QUrl::fromLocalFile(QDir::tempPath()));
    QMetaObject::invokeMethod(first, "accept");
    QTRY_VERIFY(first.isNull());
    QPointer<QObject> second = ask();
    QVERIFY(second);
    QCOMPARE(second->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::tempPath()));
    QMetaObject::invokeMethod(second, "reject");
    // Moves out of the temporary folder before it is removed at the end of the scope.
    QDir::setCurrent(previous);
}

void TestSystemDialogs::savingTakesANewTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answered"); // relative to the folder; empty: cancelled
    QTest::newRow("a new name takes the suffix") << "reexport" << true << "reexport.json";
    QTest::newRow("a name with its suffix") << "reexport.json" << true << "reexport.json";
    QTest::newRow("cancelled") << "reexport.json" << false << QString();
}

// Saving asks in save mode, in the folder the request names, offering its file name: a name that does not
// exist yet, typed into the dialog, is the answer, with the request's suffix added when it has none.
void TestSystemDialogs::savingTakesANewTypedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, answered);
    QTemporaryDir folder;
    QQmlEngine engine;
    QuickSystemDialogs dialogs(engine);
    SystemDialogRequest request;
    request.title = QStringLiteral("Export Rules");
    request.startFolder = QUrl::fromLocalFile(folder.path());
    request.nameFilters = {QStringLiteral("JSON (*.json)")};
    request.defaultSuffix = QStringLiteral("json");
    request.proposedName = QStringLiteral("Zavik Rules.json");
    QFuture<std::optional<QString>> answer = dialogs.saveFile(request);
    QFileDialog *dialog = nullptr;
    // Polls because the dialog may appear only once events are processed. The assignment inside
    // the condition keeps the pointer from the successful try.
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->windowTitle(), request.title);
    // The folder is new and empty, so the proposed name is offered although no such file exists.
    QCOMPARE(dialog->selectedFiles().value(0), folder.filePath(request.proposedName));
    QPointer<QFileDialog> open = dialog;
    dialog->selectFile(typed);
    // QFileDialog declares accept() protected, so the call goes by name through the meta-object.
    QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
    QTRY_VERIFY(answer.isFinished());
    QCOMPARE(answer.result(), answered.isEmpty() ? std::nullopt : std::optional(folder.filePath(answered)));
    QTRY_VERIFY(open.isNull());
}

// The save dialog lists the folder's files with their dates and sizes as Zavik's language writes them, not
// as the system's locale does ("05.03.26 12:00", not "5 Mar 2026 12:00:00").
void TestSystemDialogs::savingShowsDatesInZaviksLanguage()
{
    // Runs on every way out, including the early return of a failed check.
    const auto restore = qScopeGuard([] { ToolkitTranslations::apply(ZavikLanguage::english); });
    ToolkitTranslations::apply(ZavikLanguage::german);
    QTemporaryDir folder;
    const QDateTime modified(QDate(2026, 3, 5), QTime(12, 0));
    {
        // The block closes the file before the dialog lists it.
        QFile file(folder.filePath(QStringLiteral("March rules.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
        // Written out before the time is set, since a later write of buffered data would change
        // the modification time again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QQmlEngine engine;
    QuickSystemDialogs dialogs(engine);
    SystemDialogRequest request;
    request.startFolder = QUrl::fromLocalFile(folder.path());
    request.nameFilters = {QStringLiteral("JSON (*.json)")};
    QFuture<std::optional<QString>> answer = dialogs.saveFile(request);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(list);
    dialog->setViewMode(QFileDialog::Detail);
    // The folder may be listed only after a delay, so each call searches afresh from the first
    // row. With no match, value(0) gives an invalid index and the wait below goes on.
    const auto row = [list] {
        const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
        return list->model()
            ->match(first, Qt::DisplayRole, QStringLiteral("March rules.json"), 1, Qt::MatchExactly)
            .value(0);
    };
    QTRY_VERIFY(row().isValid());
    const QModelIndex name = row();
    // Column 3 holds the modification date and column 1 the size.
    const QString date = name.siblingAtColumn(3).data().toString();
    QCOMPARE(date, QLocale(QStringLiteral("de")).toString(modified, QLocale::ShortFormat));
    QVERIFY2(!date.contains(QStringLiteral("Mar")), qPrintable(date));
    // 1536 bytes are 1.5 times 1024, written with the German decimal comma.
    QCOMPARE(name.siblingAtColumn(1).data().toString(), QStringLiteral("1,50 KiB"));
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(answer.isFinished());
}

// The widget dialogs need a QApplication, which this macro creates when Qt Widgets is linked. The
// moc output is included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSystemDialogs)
#include "tst_system_dialogs.moc"

/*
 * Checks the desktop entry named by the ZAVIK_DESKTOP_ENTRY environment variable, first with the
 * external validator, then against the action list compiled into the application. Adding, renaming
 * or reordering an action in the code fails here until the entry is changed to match. The tests
 * share only that path, so neither depends on the other.
 */
#include "app/zavik_shortcut_actions.h"
#include "support/desktop_entry_groups.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TestDesktopEntry : public QObject {
    Q_OBJECT

    const QString m_path = qEnvironmentVariable("ZAVIK_DESKTOP_ENTRY");

private Q_SLOTS:
    void validates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QProcess process;
        process.start(validator, {m_path});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray complaints = process.readAllStandardOutput() + process.readAllStandardError();
        // Output alone fails the test, even with exit code 0, so warnings count as errors too.
        QVERIFY2(process.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
    }

    void handlesTheSchemeAndOffersTheNineActions()
    {
        const auto entry = readDesktopEntryGroups(m_path);
        const auto main = entry.value(QStringLiteral("Desktop Entry"));
        QCOMPARE(main.value(QStringLiteral("Exec")), QStringLiteral("zavik %u"));
        // Splitting first demands a whole list item; a longer type that merely contains this text
        // does not pass.
        QVERIFY(main.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains("x-scheme-handler/zavik"));

        QStringList names;
        for (ZavikShortcutActions::Action action : ZavikShortcutActions::allActions())
            names.append(ZavikShortcutActions::name(action));
        // Order counts, and so does the closing semicolon: actions a and b must read "a;b;".
        QCOMPARE(main.value(QStringLiteral("Actions")), names.join(QLatin1Char(';')) + QLatin1Char(';'));
        for (ZavikShortcutActions::Action action : ZavikShortcutActions::allActions()) {
            const auto group = entry.value(QStringLiteral("Desktop Action ") + ZavikShortcutActions::name(action));
            QCOMPARE(group.value(QStringLiteral("Exec")), "zavik --action " + ZavikShortcutActions::name(action));
            QCOMPARE(group.value(QStringLiteral("Name[zh_CN]")), ZavikShortcutActions::titleSourcePhrase(action));
            QVERIFY(!group.value(QStringLiteral("Name")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"

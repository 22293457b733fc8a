#include "platform/desktop_entry.h"

#include <QTest>

using namespace zavik;

class DesktopEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesItGoesBy()
    {
        const auto entry = readDesktopEntry("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Editor\n"
                                            "Exec=/usr/bin/editor %F\n"
                                            "TryExec=editor\n"
                                            "Icon=org.example.Editor\n"
                                            "StartupWMClass=ExampleEditor\n"
                                            "[Desktop Action new]\n"
                                            "Exec=/usr/bin/other --new\n"
                                            "Icon=other\n",
                                            u"de_DE");
        QVERIFY(entry);
        QCOMPARE(entry->exec, QString("/usr/bin/editor %F"));
        QCOMPARE(entry->execProgram(), QString("/usr/bin/editor"));
        QCOMPARE(entry->tryExec, QString("editor"));
        QCOMPARE(entry->icon, QString("org.example.Editor"));
        QCOMPARE(entry->startupWMClass, QString("ExampleEditor"));
    }

    void execProgram_data()
    {
        // Exec values as the file writes them.
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "gimp-2.10 %U"
                               << "gimp-2.10";
        QTest::newRow("quoted with a space") << "\"/opt/My App/run\" --flag %u"
                                             << "/opt/My App/run";
        QTest::newRow("an escaped quote inside quotes") << "\"/opt/say \\\"hi\\\"/run\""
                                                        << "/opt/say \"hi\"/run";
        QTest::newRow("the quote escaped twice, as the string rules ask") << "\"/opt/a\\\\\"b\""
                                                                          << "/opt/a\"b";
        QTest::newRow("a backslash written four times") << "\"/opt/a\\\\\\\\b\""
                                                        << "/opt/a\\b";
        QTest::newRow("a dollar sign escaped") << "\"/opt/\\$HOME/run\""
                                               << "/opt/$HOME/run";
        QTest::newRow("a field code first") << "%U /usr/bin/viewer"
                                            << "/usr/bin/viewer";
        QTest::newRow("a field code inside the name") << "/usr/bin/app%i"
                                                      << "/usr/bin/app";
        QTest::newRow("a percent sign") << "/usr/bin/100%% %f"
                                        << "/usr/bin/100%";
        QTest::newRow("a string escape") << "/opt/My\\sApp %U"
                                         << "/opt/My";
        QTest::newRow("an empty quoted program") << "\"\" run"
                                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces only") << "   "
                                     << "";
    }

    void execProgram()
    {
        QFETCH(QString, exec);
        QFETCH(QString, program);
        const auto entry = readDesktopEntry("[Desktop Entry]\nExec=" + exec.toUtf8() + "\n", u"en_US");
        QVERIFY(entry);
        QCOMPARE(entry->execProgram(), program);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_desktop_entry.moc"

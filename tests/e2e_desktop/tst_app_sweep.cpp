// App Sweep in a new account, whose home has no Trash folder until the first item is trashed: the user turns
// the sweep on, then trashes an application's launcher as a file manager does. The sweep notices the Trash
// being made, offers the application's leftovers, moves the chosen ones to the desktop's Trash (those in
// folders made today stay, held by the new-folder guard) and puts them back on undo.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QRandomGenerator>
#include <QtTest>

class TestAppSweep : public DesktopJourney {
    Q_OBJECT

    // Unique per run: the temporary folder the leftover lies in is the machine's, shared with other runs.
    const QString m_id = QStringLiteral("io.example.Quill") +
                         QString::number(QRandomGenerator::global()->generate(), 36);
    std::optional<AccessibleNode> m_mainWindow;
    bool m_cleaned = false;

    QString launcher() const { return homePath(QStringLiteral(".local/share/applications/") + m_id + ".desktop"); }
    QString trashPath(const QString &relative) const { return homePath(QStringLiteral(".local/share/Trash/") + relative); }
    // A leftover in the machine's temporary folder, which is older than a day: the guard lets it go.
    QString temporaryLeftover() const { return QStringLiteral("/tmp/") + m_id + QStringLiteral(".tmp"); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        m_program->setEnvironmentValue(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        QVERIFY(writeHomeFile(QStringLiteral(".local/share/applications/") + m_id + ".desktop",
                              "[Desktop Entry]\nType=Application\nName=Quillpad\nExec=quillpad %F\n"));
        QVERIFY(writeHomeFile(QStringLiteral(".config/") + m_id + "/settings.ini", "[main]\nzoom=2\n"));
        QVERIFY(writeHomeFile(QStringLiteral(".cache/") + m_id + "/thumbnails.db", QByteArray(4'000, 't')));
        QFile temporary(temporaryLeftover());
        QVERIFY(temporary.open(QIODevice::WriteOnly) && temporary.write(QByteArray(2'000, 'q')) == 2'000);
        temporary.close();
        QVERIFY(!QFileInfo::exists(trashPath(QString())));
    }

    void cleanupTestCase()
    {
        leaveDesktop();
        QFile::remove(temporaryLeftover());
    }

    void firstStart()
    {
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
    }

    // Rules › More Actions › Trash Cleanup › Enable App Sweep.
    void turnTheSweepOn()
    {
        QVERIFY(click(phrase(QStringLiteral("更多操作"))));
        QVERIFY(click(phrase(QStringLiteral("倒垃圾"))));
        QVERIFY2(click(phrase(QStringLiteral("启用应用清扫")), QStringLiteral("check box")), qPrintable(seen().dump()));
        QTest::qWait(500);
        screenshot(*m_mainWindow, QStringLiteral("sweep-on"));
        QVERIFY(XDisplay::key(QStringLiteral("Escape")));
        QVERIFY(waitForGone(phrase(QStringLiteral("启用应用清扫"))));
    }

    // The launcher goes to the Trash as a file manager puts it there, making the Trash on the way; the panel
    // offers its leftovers, the one in the temporary folder among them.
    void trashTheLauncher()
    {
        QVERIFY(QDir().mkpath(trashPath(QStringLiteral("files"))) && QDir().mkpath(trashPath(QStringLiteral("info"))));
        QFile info(trashPath(QStringLiteral("info/") + m_id + QStringLiteral(".desktop.trashinfo")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=" + QFile::encodeName(launcher()).toPercentEncoding("/") + "\nDeletionDate=" +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n");
        info.close();
        QVERIFY(QFile::rename(launcher(), trashPath(QStringLiteral("files/") + m_id + QStringLiteral(".desktop"))));

        const std::optional<AccessibleEntry> row = waitFor(m_id + QStringLiteral(".tmp"));
        QVERIFY2(row, qPrintable(seen().dump()));
        QVERIFY(clickAt(row->node));
        QTest::qWait(300);
        screenshot(*waitForWindow(), QStringLiteral("panel"));
    }

    // Clean: the chosen leftover in the temporary folder lies in the desktop's Trash with its info file; those
    // in folders made today stay where they are.
    void clean()
    {
        QVERIFY(click(phrase(QStringLiteral("清理")), QStringLiteral("push button")));
        const QString trashed = trashPath(QStringLiteral("files/") + m_id + QStringLiteral(".tmp"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trashed), patienceMs);
        QVERIFY(!QFile::exists(temporaryLeftover()));
        QFile info(trashPath(QStringLiteral("info/") + m_id + QStringLiteral(".tmp.trashinfo")));
        QVERIFY(info.open(QIODevice::ReadOnly));
        QVERIFY(info.readAll().contains("Path=" + QFile::encodeName(temporaryLeftover()).toPercentEncoding("/")));
        QVERIFY(QFile::exists(homePath(QStringLiteral(".config/") + m_id + "/settings.ini")));
        QVERIFY(QFile::exists(homePath(QStringLiteral(".cache/") + m_id + "/thumbnails.db")));
        m_cleaned = true;
        const std::optional<AccessibleEntry> status = waitFor(phrase(QStringLiteral("已清理 %d 个应用支持文件"), {1}));
        screenshot(*m_mainWindow, QStringLiteral("cleaned"));
        QVERIFY2(status, qPrintable(seen().dump()));
    }

    // "Undo Last Organization" on the history page, pressed as soon as it can be, puts the leftover back, and
    // the Trash no longer holds it.
    void undo()
    {
        QVERIFY2(m_cleaned, "the clean-up moved nothing to undo");
        QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::statusHistory, m_journey.language)));
        const std::optional<AccessibleEntry> undo =
            waitFor(phrase(QStringLiteral("撤销上次整理")), QStringLiteral("push button"), patienceMs, Greyed::waitedOut);
        QVERIFY2(undo, qPrintable(seen().dump()));
        QVERIFY(clickAt(undo->node));
        const bool putBack = QTest::qWaitFor([&] { return QFile::exists(temporaryLeftover()); }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("undone"));
        QVERIFY2(putBack, qPrintable(seen().dump()));
        QVERIFY(!QFile::exists(trashPath(QStringLiteral("files/") + m_id + QStringLiteral(".tmp"))));
    }

    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestAppSweep)
#include "tst_app_sweep.moc"

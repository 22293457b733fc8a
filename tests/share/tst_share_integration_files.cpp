/*
 * Checks the desktop entry, the service menu and the Nemo action through which file managers offer
 * the helper. The tests read these files from the source folder and compare single keys with the
 * values the menus depend on, and one passes the desktop entry to an external validator. The
 * helper itself is not started here.
 */
#include "model/zavik_localizer.h"
#include "support/desktop_entry_groups.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The folder comes from the environment. With the variable unset the name is looked up relative to
// the working directory.
QString sourceFile(const char *name)
{
    return QDir(qEnvironmentVariable("ZAVIK_SHARE_SOURCE")).filePath(QString::fromLatin1(name));
}

} // namespace

class TestShareIntegrationFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QProcess process;
        process.start(validator, {sourceFile("zavik-share.desktop")});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray complaints = process.readAllStandardOutput() + process.readAllStandardError();
        // Output fails the test even with exit code 0, so mere warnings and hints are caught too.
        QVERIFY2(process.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
    }

    // A type it registered for would make the helper a default opener: double-clicking a file of an unknown
    // type, or a folder where no file manager is the default, would organise it.
    void desktopEntryOpensNoFileType()
    {
        const auto entry = readDesktopEntryGroups(sourceFile("zavik-share.desktop")).value("Desktop Entry");
        // Also guards the next check: an unreadable file or a missing group has no NoDisplay value
        // and fails here, instead of passing because MimeType is absent.
        QCOMPARE(entry.value("NoDisplay"), QStringLiteral("true"));
        QVERIFY(!entry.contains("MimeType"));
    }

    void serviceMenuOffersFilesAndFolders()
    {
        const auto entry =
            readDesktopEntryGroups(sourceFile("zavik-share-service-menu.desktop")).value("Desktop Entry");
        QCOMPARE(entry.value("Type"), QStringLiteral("Service"));
        QCOMPARE(entry.value("MimeType"), QStringLiteral("all/all;"));
        // Remote files would otherwise be copied to a temporary file, whose path is not the shared one.
        QCOMPARE(entry.value("X-KDE-Protocols"), QStringLiteral("file"));
        // The name listed here has to match the "Desktop Action organize" group, which holds the
        // Exec and Name keys tested below.
        QCOMPARE(entry.value("Actions"), QStringLiteral("organize;"));
    }

    void nemoActionOffersAnySelection()
    {
        const auto action = readDesktopEntryGroups(sourceFile("zavik-share.nemo_action")).value("Nemo Action");
        // "notnone" stands for one or more items, so the action is offered for a single file as
        // well as for a larger selection.
        QCOMPARE(action.value("Selection"), QStringLiteral("notnone"));
        QCOMPARE(action.value("Extensions"), QStringLiteral("any;"));
        QCOMPARE(action.value("EscapeSpaces"), QStringLiteral("true"));
        QVERIFY(!action.contains("Quote"));
    }

    // Every entry starts the helper with the chosen paths as arguments and is labelled in the eight languages.
    void entriesStartTheHelperUnderTheirLabel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::newRow("freedesktop") << sourceFile("zavik-share.desktop") << "Desktop Entry";
        // In a service menu the command and label belong to the group of the action, not to
        // "Desktop Entry".
        QTest::newRow("KDE") << sourceFile("zavik-share-service-menu.desktop") << "Desktop Action organize";
        QTest::newRow("Nemo") << sourceFile("zavik-share.nemo_action") << "Nemo Action";
    }

    void entriesStartTheHelperUnderTheirLabel()
    {
        QFETCH(QString, file);
        QFETCH(QString, group);
        const auto keys = readDesktopEntryGroups(file).value(group);
        // %F expands to all chosen files as separate arguments, so one start of the helper covers
        // the whole selection.
        QCOMPARE(keys.value("Exec"), QStringLiteral("zavik-share %F"));
        // The Chinese text is also the key by which phrase() finds the translations. The plain
        // Name key holds the English one, which desktops show when no Name[...] key fits the
        // locale.
        const QString label = QStringLiteral("用 Zavik 整理");
        const std::pair<const char *, ZavikLanguage> names[] = {
            {"Name", ZavikLanguage::english},      {"Name[zh_CN]", ZavikLanguage::simplifiedChinese},
            {"Name[ja]", ZavikLanguage::japanese}, {"Name[ko]", ZavikLanguage::korean},
            {"Name[fr]", ZavikLanguage::french},   {"Name[de]", ZavikLanguage::german},
            {"Name[it]", ZavikLanguage::italian},  {"Name[es]", ZavikLanguage::spanish},
        };
        for (const auto &[key, language] : names)
            QCOMPARE(keys.value(QString::fromLatin1(key)), ZavikLocalizer::phrase(label, language));
        QVERIFY(ZavikLocalizer::phrase(label, ZavikLanguage::english) != label); // the row exists
    }
};

QTEST_GUILESS_MAIN(TestShareIntegrationFiles)
#include "tst_share_integration_files.moc"
